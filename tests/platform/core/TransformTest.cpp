// Transform: world and local poses through parents, reparenting, Euler angles.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Checks poses against values worked out by hand, comparing vectors part by part within a small
// tolerance because rotations leave rounding errors. The tests build small hierarchies, set local
// values and read back the world pose, or set the world pose and read the local one. Between them
// they fix the conventions other code relies on: angles in degrees, forward along +z, and a yaw of
// 90 degrees turning +z to +x. No frame is stepped, so changes have to show at once.
void expectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    void TearDown() override { World::Clear(); }
};

} // namespace

TEST_F(TransformTest, WorldPositionThroughScaledRotatedParent)
{
    auto* parent = GameObject::Create("p");
    parent->transform().localPosition = { 10, 0, 0 };
    parent->transform().localScale = { 2, 2, 2 };
    parent->transform().SetLocalEulerAngles({ 0, 90, 0 });
    auto* child = GameObject::Create("c", &parent->transform());
    child->transform().localPosition = { 0, 0, 1 };
    // The scale makes (0, 0, 1) into (0, 0, 2), the yaw turns that to (2, 0, 0), and the parent's
    // offset brings it to 12.
    expectNear(child->transform().position(), { 12, 0, 0 });
    child->transform().SetPosition({ 10, 0, -4 });
    // The way back: minus the parent's position leaves (0, 0, -4), undoing the yaw gives (4, 0,
    // 0), and dividing by the scale gives 2.
    expectNear(child->transform().localPosition, { 2, 0, 0 });
}

TEST_F(TransformTest, SetParentKeepsOrDropsTheWorldPose)
{
    auto* parent = GameObject::Create("p");
    parent->transform().localPosition = { 0, 5, 0 };
    auto* a = GameObject::Create("a");
    a->transform().localPosition = { 1, 1, 1 };
    a->transform().SetParent(&parent->transform(), true);
    // With true the world position stays, so the local one has to become (1, -4, 1).
    expectNear(a->transform().position(), { 1, 1, 1 });
    auto* b = GameObject::Create("b");
    b->transform().localPosition = { 1, 1, 1 };
    b->transform().SetParent(&parent->transform(), false);
    // With false the local values stay and are now read from the parent: 1 + 5 = 6 in y.
    expectNear(b->transform().position(), { 1, 6, 1 });
}

TEST_F(TransformTest, EulerAnglesRoundTrip)
{
    struct Case {
        Vector3 euler;
    };
    for (const Case& c : std::vector<Case> { { { 0, 0, 0 } }, { { 30, 45, 60 } }, { { 350, 10, 0 } }, { { 0, 180, 0 } },
             { { 10, 200, 300 } } }) {
        const Vector3 back = QuaternionToEuler(EulerToQuaternion(c.euler));
        const Quaternion q1 = EulerToQuaternion(c.euler), q2 = EulerToQuaternion(back);
        // Different angle triples can describe one rotation, so the rotations are compared and not
        // the angles. q and -q are the same rotation too, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-4f) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
    // For this triple the angles themselves have to come back, with a wider tolerance for the two
    // conversions.
    expectNear(QuaternionToEuler(EulerToQuaternion({ 30, 45, 60 })), { 30, 45, 60 }, 1e-3f);
}

TEST_F(TransformTest, ForwardIsPlusZAndLookAtFacesTheTarget)
{
    auto* a = GameObject::Create("a");
    expectNear(a->transform().forward(), { 0, 0, 1 });
    a->transform().SetLocalEulerAngles({ 0, 90, 0 });
    expectNear(a->transform().forward(), { 1, 0, 0 });
    a->transform().localPosition = { 0, 0, 0 };
    a->transform().LookAt({ 0, 0, -10 });
    expectNear(a->transform().forward(), { 0, 0, -1 });
}

TEST_F(TransformTest, SiblingOrderAndCyclesRefused)
{
    auto* p = GameObject::Create("p");
    auto* a = GameObject::Create("a", &p->transform());
    auto* b = GameObject::Create("b", &p->transform());
    b->transform().SetAsFirstSibling();
    EXPECT_EQ(p->transform().GetChild(0), &b->transform());
    // Moving b to the front pushes a from index 0 to 1.
    EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
    // a is a child of p, so this would close a loop; the call changes nothing and p stays a root.
    p->transform().SetParent(&a->transform());
    EXPECT_EQ(p->transform().parent(), nullptr);
}
