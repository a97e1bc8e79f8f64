// The course framed for the window's shape: a phone's upright window keeps the scene's angle of
// view, a wider one narrows it so the course keeps its share of the width, never below the angle
// that still shows the horizon; the real camera follows a window resized while the run goes on.
#include "GameSceneFixture.h"

#include "game/camera/CourseFraming.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

#include <cmath>

using namespace platform;

namespace {

// Share of the window's width between the outer edges of the two tile columns beside the piece.
float courseShare(const Camera& camera, int width, int height)
{
    const Vector3 piece = MovePlayer::Instance->transform().position();
    const Vector3 left = camera.WorldToScreenPoint(piece + Vector3(-1.65f, 0, 0), width, height);
    const Vector3 right = camera.WorldToScreenPoint(piece + Vector3(1.65f, 0, 0), width, height);
    return (right.x - left.x) / static_cast<float>(width);
}

float horizontalDegrees(float verticalDegrees, float aspect)
{
    const float half = verticalDegrees * 3.14159265f / 360.0f;
    return std::atan(std::tan(half) * aspect) * 360.0f / 3.14159265f;
}

} // namespace

TEST(CourseFramingRule, PortraitKeepsItsAngleWiderKeepsThePortraitWidthDownToTheFloor)
{
    struct Case {
        int width, height;
        float expected;
    };
    const float portraitWidth = horizontalDegrees(60, 720.0f / 1280.0f);
    for (const Case& c : std::vector<Case>{{720, 1280, 60},
                                           {1080, 1920, 60},
                                           {600, 1280, 60}, // narrower than a phone: as a phone
                                           {1280, 720, 44},
                                           {1920, 1080, 44},
                                           {3440, 1440, 44},
                                           {1000, 1000, 44}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        EXPECT_NEAR(CourseFraming::FieldOfViewFor(aspect, 60, 44), c.expected, 1e-3f);
    }
    // Between a phone and a square window the horizontal angle stays the phone's, with no jump.
    for (float aspect : {0.6f, 0.7f, 0.8f}) {
        SCOPED_TRACE(aspect);
        const float v = CourseFraming::FieldOfViewFor(aspect, 60, 44);
        EXPECT_LT(v, 60);
        EXPECT_GT(v, 44);
        EXPECT_NEAR(horizontalDegrees(v, aspect), portraitWidth, 1e-2f);
    }
    // A floor above the scene's own angle never widens the view.
    EXPECT_FLOAT_EQ(CourseFraming::FieldOfViewFor(2.0f, 30, 44), 30);
}

class CourseFramingRun : public gametest::GameScene {
protected:
    void TearDown() override
    {
        Renderer::SetDefaultSize(720, 1280);
        GameScene::TearDown();
    }
};

TEST_F(CourseFramingRun, AWideWindowShowsTheCourseLargerAndAPhoneAsBefore)
{
    std::vector<int> ms;
    for (int i = 0; i < 40; ++i)
        ms.push_back(2000 + i * 500);
    open(gametest::landings(ms));
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    step(120);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    const float phone = courseShare(*camera, 720, 1280);

    // The window turns wide in the middle of the run: the next step frames it.
    Renderer::SetDefaultSize(1920, 1080);
    step();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 44);
    const float wide = courseShare(*camera, 1920, 1080);
    // At 16:9 drawn at the phone's angle the course would take under a third of the phone's share
    // of the width (0.32); framed, close to half (0.45), and it stands 1.4 times taller on screen.
    EXPECT_GT(wide, phone * 0.42f);
    EXPECT_LT(wide, phone);

    Renderer::SetDefaultSize(720, 1280);
    step();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
    EXPECT_NEAR(courseShare(*camera, 720, 1280), phone, 0.02f);
}
