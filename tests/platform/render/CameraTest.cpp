// Camera projection: world points to screen pixels and back, perspective and orthographic.
#include "platform/render/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// Projects known points through cameras built in the static World and compares pixels and depth.
// Screen points have their origin at the bottom left, with z holding the distance along the view
// direction. The cameras belong to the World, so tests end by clearing it; one left behind would
// be found by Camera::main() in a later test.
Camera* makeCamera(Vector3 position, Vector3 euler)
{
    GameObject* g = GameObject::Create("Main Camera");
    g->transform().localPosition = position;
    g->transform().SetLocalEulerAngles(euler);
    return g->AddComponent<Camera>();
}

void expectNear(Vector3 a, Vector3 b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace

TEST(Camera, PointsAheadLandWhereThePerspectivePutsThem)
{
    Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0});
    cam->fieldOfView = 60;
    const int w = 720, h = 1280;
    const float d = 10;
    // The field of view is the full vertical angle, so half of 60 degrees gives 10 * tan(30) =
    // 5.77 units from the centre to the top edge. The width follows from the aspect: 5.77 * 720 /
    // 1280 = 3.25. A point at minus half the width and plus half the height then lands at 360 -
    // 180 = 180 and 640 + 320 = 960.
    const float halfHeight = d * std::tan(glm::radians(30.0f));
    const float halfWidth = halfHeight * static_cast<float>(w) / static_cast<float>(h);
    struct Case {
        Vector3 world;
        Vector3 screen;
    };
    for (const Case& c : std::vector<Case>{
             {{0, 0, d}, {360, 640, d}},
             {{0, halfHeight, d}, {360, 1280, d}},
             {{0, -halfHeight, d}, {360, 0, d}},
             {{halfWidth, 0, d}, {720, 640, d}}, // +x is to the right
             {{-halfWidth / 2, halfHeight / 2, d}, {180, 960, d}},
         })
        expectNear(cam->WorldToScreenPoint(c.world, w, h), c.screen, 0.01f);
    // Behind the camera the distance is negative.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}, w, h).z, 0);
    World::Clear();
}

TEST(Camera, ATurnedCameraLooksWhereItsForwardPoints)
{
    Camera* cam = makeCamera({2, 3, 4}, {0, 90, 0}); // looking along +x
    // The point is 10 units along +x from the camera, so it falls in the centre of the screen at
    // depth 10.
    expectNear(cam->WorldToScreenPoint({12, 3, 4}, 720, 1280), {360, 640, 10}, 0.01f);
    // Its right is -z now.
    EXPECT_GT(cam->WorldToScreenPoint({12, 3, 2}, 720, 1280).x, 360);
    World::Clear();
}

TEST(Camera, ScreenToWorldUndoesWorldToScreen)
{
    // Tilting and turning together mixes the axes, so a swapped or missing rotation cannot cancel
    // out on the way back.
    Camera* cam = makeCamera({1, 8, -12}, {25, 10, 0});
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        for (Vector3 p : {Vector3(0, 0, 0), Vector3(3, -1, 20), Vector3(-4, 6, 5)}) {
            const Vector3 s = cam->WorldToScreenPoint(p, 720, 1280);
            // The depth in s.z goes back in with the pixel; in perspective a pixel alone names a
            // whole ray, not a point.
            expectNear(cam->ScreenToWorldPoint(s, 720, 1280), p, 1e-3f);
        }
    }
    World::Clear();
}

TEST(Camera, TheMainCameraIsTheFirstEnabledOneOrTheTaggedOne)
{
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = makeCamera({0, 0, 0}, {0, 0, 0});
    Camera* second = makeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->SetEnabled(true);
    // Both cameras are enabled now, and the tag outranks creation order. Once the tagged one is
    // inactive the choice falls back to the first.
    second->gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(), second);
    second->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    World::Clear();
    EXPECT_EQ(Camera::main(), nullptr);
}
