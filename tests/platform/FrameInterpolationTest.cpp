// Drawing between the steps: an interpolated object moving at a steady pace is drawn the same
// distance further every frame at any frame rate, exactly at a step's pose when frames hold whole
// steps, at once at its new place after a teleport, a reparent or a first showing, and the game
// reads its step pose whatever was drawn.
#include "platform/App.h"

#include "platform/core/GameObject.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

namespace {

constexpr float speed = 20; // units a second, the rig's pace

// Moves forward and turns a little each step, as the rig and the piece do.
class Runner : public Behaviour {
public:
    float teleportAtZ = -1; // jumps this far ahead once it passes it (a jump of the song clock)
    void Update() override
    {
        transform().localPosition.z += speed * Time::deltaTime;
        transform().SetLocalEulerAngles({0, 0, -180.0f * transform().localPosition.z / speed});
        if (teleportAtZ >= 0 && transform().localPosition.z >= teleportAtZ) {
            teleportAtZ = -1;
            transform().localPosition.z += 50;
            gameObject().GetComponent<InterpolatedTransform>()->Teleport();
        }
    }
};

class FrameInterpolation : public ::testing::Test {
protected:
    GameObject* object = nullptr;
    Runner* runner = nullptr;

    void SetUp() override
    {
        Time::Reset();
        Input::Reset();
        App::Frame(Time::fixedDeltaTime); // runs off what an earlier frame left over
        Time::Reset();
        object = GameObject::Create("Runner");
        object->AddComponent<InterpolatedTransform>();
        runner = object->AddComponent<Runner>();
    }
    void TearDown() override
    {
        World::Clear();
        Input::Reset();
    }

    Vector3 drawn() const
    {
        const InterpolatedTransform::DrawScope scope;
        return object->transform().position();
    }
};

} // namespace

TEST_F(FrameInterpolation, ASteadyRunIsDrawnEvenlyAtAnyFrameRate)
{
    for (int fps : {144, 50, 165, 75, 30}) {
        SCOPED_TRACE(fps);
        std::vector<float> z;
        for (int i = 0; i < fps; ++i) {
            App::Frame(1.0 / fps);
            z.push_back(drawn().z);
            // Never ahead of the step and at most a step behind it.
            EXPECT_LE(z.back(), object->transform().position().z + 1e-4f);
            EXPECT_GE(z.back(), object->transform().position().z - speed * Time::fixedDeltaTime - 1e-4f);
        }
        // The first two frames show the object's first step, which has nothing to blend from.
        for (size_t i = 3; i < z.size(); ++i)
            EXPECT_NEAR(z[i] - z[i - 1], speed / fps, 1e-3f) << "frame " << i;
    }
}

TEST_F(FrameInterpolation, FramesOfWholeStepsDrawAStepsOwnPose)
{
    for (int fps : {60, 120}) {
        SCOPED_TRACE(fps);
        for (int i = 0; i < fps / 2; ++i) {
            App::Frame(1.0 / fps);
            EXPECT_EQ(InterpolatedTransform::Fraction(), 0.0);
            // The pose the step before the frame's last one left, not a blend of two.
            const Quaternion stepRotation = object->transform().localRotation;
            const Vector3 d = drawn();
            EXPECT_FLOAT_EQ(d.z, object->transform().position().z -
                                     speed * static_cast<float>(Time::fixedDeltaTime));
            EXPECT_EQ(object->transform().localRotation, stepRotation);
        }
    }
}

TEST_F(FrameInterpolation, TheGameReadsTheStepPoseWhileAndAfterDrawing)
{
    for (int i = 0; i < 3; ++i)
        App::Frame(1.0 / 144);
    const Vector3 step = object->transform().localPosition;
    const Quaternion turn = object->transform().localRotation;
    {
        const InterpolatedTransform::DrawScope scope;
        EXPECT_NE(object->transform().localPosition, step);
    }
    EXPECT_EQ(object->transform().localPosition, step);
    EXPECT_EQ(object->transform().localRotation, turn);
}

TEST_F(FrameInterpolation, ATeleportIsDrawnAtOnceAtTheNewPlace)
{
    runner->teleportAtZ = 5;
    for (int i = 0; i < 3; ++i)
        App::Frame(1.0 / 144);
    float last = drawn().z;
    int jumpFrame = -1;
    for (int i = 0; i < 144; ++i) {
        App::Frame(1.0 / 144);
        const float z = drawn().z;
        if (jumpFrame < 0 && object->transform().position().z > 50) {
            jumpFrame = i;
            // No frame on the way: the first one after the jump stands where the step put it.
            EXPECT_FLOAT_EQ(z, object->transform().position().z);
        } else if (jumpFrame < 0 || i > jumpFrame + 1) {
            // The frame after it may show the same place (its blend starts there); then the run is even.
            EXPECT_NEAR(z - last, speed / 144, 1e-3f) << "frame " << i;
        }
        last = z;
    }
    EXPECT_GT(jumpFrame, 0);
}

TEST_F(FrameInterpolation, ANewParentOrAFirstShowingHasNothingToBlendFrom)
{
    for (int i = 0; i < 10; ++i)
        App::Frame(1.0 / 144);
    // Taken into a moved parent with its world pose kept: its local pose jumps, its place does not.
    GameObject* rig = GameObject::Create("Rig");
    rig->transform().localPosition = {0, 0, 100};
    App::Frame(1.0 / 144);
    const Vector3 before = object->transform().position();
    object->transform().SetParent(&rig->transform(), true);
    App::Frame(1.0 / 144);
    EXPECT_NEAR(drawn().z, before.z, speed * Time::fixedDeltaTime + 1e-3f);

    // Hidden, put elsewhere and shown again (a pooled object): drawn at once where it was put.
    object->SetActive(false);
    App::Frame(1.0 / 144);
    object->transform().localPosition = {3, 0, -40};
    object->SetActive(true);
    EXPECT_EQ(drawn(), object->transform().position());
    App::Frame(1.0 / 144);
    EXPECT_EQ(drawn(), object->transform().position());

    // Created between two frames, before any step has moved it.
    GameObject* fresh = GameObject::Create("Fresh");
    fresh->transform().localPosition = {7, 1, 2};
    fresh->AddComponent<InterpolatedTransform>();
    const InterpolatedTransform::DrawScope scope;
    EXPECT_EQ(fresh->transform().localPosition, Vector3(7, 1, 2));
}
