// Ray casts: the nearest collider along the ray within the distance, as the piece's ground probe uses.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// Objects register in a world shared by the whole process, so it is cleared after each test; a
// leftover collider could otherwise be the nearest hit in the next one.
class Raycasts : public ::testing::Test {
protected:
    void TearDown() override { World::Clear(); }
    // The object has no parent, so its local position is its world position. size is the full edge
    // length: a height of 1 at y = -1 puts the top face at -0.5.
    BoxCollider* box(const char* tag, Vector3 position, Vector3 size, bool trigger = false)
    {
        GameObject* g = GameObject::Create(tag);
        g->tag = tag;
        g->transform().localPosition = position;
        auto* b = g->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return b;
    }
};

TEST_F(Raycasts, TheNearestHitWinsWithPointNormalAndDistance)
{
    box("Ground", Vector3(0, -10, 0), Vector3(100, 1, 100));
    box("Tiles", Vector3(0, -1, 0), Vector3(2, 1, 10), true);
    RaycastHit hit;
    // From y = 1 straight down, the top of the tiles at -0.5 is 1.5 away and the ground's at -9.5
    // is 10.5 away. Both are within 50, so only nearness decides.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, 0), Vector3(0, -1, 0), 50, hit));
    EXPECT_EQ(hit.gameObject()->tag, "Tiles");
    EXPECT_NEAR(hit.distance, 1.5f, 1e-5);
    EXPECT_NEAR(hit.point.y, -0.5f, 1e-5);
    EXPECT_EQ(hit.normal, Vector3(0, 1, 0));
    // Triggers can be left out.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, 0), Vector3(0, -1, 0), 50, hit, false));
    EXPECT_EQ(hit.gameObject()->tag, "Ground");
}

TEST_F(Raycasts, MaxDistanceIsMeasuredAlongTheNormalisedDirection)
{
    box("Tiles", Vector3(0, -3, 0), Vector3(2, 2, 20)); // top face at y = -2
    // The ground probe's slanted ray (0, -1, -0.5): the top is reached after 2 * sqrt(1.25) units.
    const Vector3 probe(0, -1, -0.5f);
    const float reach = 2 * std::sqrt(1.25f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), probe, reach + 0.01f, hit));
    EXPECT_NEAR(hit.distance, reach, 1e-4);
    EXPECT_NEAR(hit.point.z, -1.f, 1e-4);
    // Without normalising, 2.226 would count in steps of the raw direction and reach below y = -2,
    // giving a hit. Measured in units it stops just short. A zero direction has no length to
    // normalise and hits nothing.
    EXPECT_FALSE(Physics::Raycast(Vector3(0), probe, reach - 0.01f));
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0), 100));
}

TEST_F(Raycasts, ThePieceDoesNotHitItsOwnColliderAndHiddenOnesAreSkipped)
{
    GameObject* piece = GameObject::Create("Player");
    piece->tag = "Player";
    piece->AddComponent<SphereCollider>()->radius = 0.5f;
    BoxCollider* tile = box("Tiles", Vector3(0, -1, 0), Vector3(2, 1, 2));
    RaycastHit hit;
    // The cast is not told who is asking; it starts inside the player's sphere, and a collider
    // around the origin is not reported.
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, -1, 0), 5, hit));
    EXPECT_EQ(hit.gameObject()->tag, "Tiles");
    tile->gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, -1, 0), 5));
    // Activated again first, so the next miss can come only from the disabled collider.
    tile->gameObject().SetActive(true);
    tile->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, -1, 0), 5));
}

TEST_F(Raycasts, SpheresAreHitOnTheirSurface)
{
    GameObject* star = GameObject::Create("Star");
    star->tag = "Star";
    star->transform().localPosition = Vector3(0, 0, 10);
    star->transform().localScale = Vector3(2); // radius 0.5 scaled to 1
    star->AddComponent<SphereCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0), Vector3(0, 0, 1), 20, hit));
    EXPECT_NEAR(hit.distance, 9.f, 1e-4);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-4);
    // Passes at 1.5 from the centre, outside the scaled radius of 1. The unscaled surface would
    // have been at 9.5, not 9.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 1.5f, 0), Vector3(0, 0, 1), 20));
    EXPECT_FALSE(Physics::Raycast(Vector3(0), Vector3(0, 0, -1), 20)); // behind the origin
}

TEST_F(Raycasts, BoxesFollowParentScaleAndOffsetCentre)
{
    GameObject* parent = GameObject::Create("Course");
    parent->transform().localScale = Vector3(1, 1, 3);
    GameObject* child = GameObject::Create("Line", &parent->transform());
    child->tag = "Hold";
    auto* b = child->AddComponent<BoxCollider>();
    // The parent's scale of 3 along z applies to offset and size alike: 2 * 3 = 6 for the centre,
    // and 2 * 3 = 6 for the length, 3 to either side. From z = -1 the near face is 4 away.
    b->center = Vector3(0, 0, 2); // world z 6
    b->size = Vector3(1, 1, 2);   // world z from 3 to 9
    const Bounds w = b->bounds();
    EXPECT_NEAR(w.min.z, 3.f, 1e-5);
    EXPECT_NEAR(w.max.z, 9.f, 1e-5);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, -1), Vector3(0, 0, 1), 10, hit));
    EXPECT_NEAR(hit.distance, 4.f, 1e-4);
    EXPECT_EQ(hit.gameObject()->tag, "Hold");
}

TEST_F(Raycasts, ARotatedBoxIsTestedByTheWorldBoxAroundIt)
{
    BoxCollider* b = box("Tiles", Vector3(0), Vector3(1, 1, 4));
    b->transform().SetLocalEulerAngles(Vector3(0, 90, 0)); // now long along x
    const Bounds w = b->bounds();
    EXPECT_NEAR(w.size().x, 4.f, 1e-4);
    EXPECT_NEAR(w.size().z, 1.f, 1e-4);
    b->transform().SetLocalEulerAngles(Vector3(0, 45, 0)); // a diagonal: the generous case
    // The world box must hold both edges turned by 45 degrees: (4 + 1) * sqrt(0.5), about 3.54
    // along x. It is larger than the box itself, so its corners include empty space.
    EXPECT_NEAR(b->bounds().size().x, 5 * std::sqrt(0.5f), 1e-4);
}

} // namespace
