// Trigger contacts: a moving body crossing tiles, and the contact ending when a side is disabled,
// deactivated or destroyed; both objects' behaviours hear each change exactly once.
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Drives the physics world frame by frame and compares what two listeners recorded with the
// expected sequence. A fixture puts a ball with a body at the origin and a trigger box further
// along z. Tests move, disable or destroy one of them, call frame(), and read the strings that
// Listener collected. World and Physics are static and shared between tests, so the fixture clears
// both afterwards. Calls that change state between frames are checked at once where the exit must
// not wait for the next step.
struct Listener : Behaviour {
    std::vector<std::string> heard; // "enter:<tag>" / "exit:<tag>"
    std::function<void(Collider&)> onEnter;
    void OnTriggerEnter(Collider& other) override
    {
        heard.push_back("enter:" + other.gameObject().tag);
        // The event is recorded before the callback runs, so an exit caused by the callback lands
        // after its enter in the list.
        if (onEnter)
            onEnter(other);
    }
    void OnTriggerExit(Collider& other) override { heard.push_back("exit:" + other.gameObject().tag); }
    int count(const std::string& what) const
    {
        return static_cast<int>(std::count(heard.begin(), heard.end(), what));
    }
};

// Runs one frame by hand at 1/60 s. Physics steps after the updates, so it sees positions set
// before the call, and destroyed objects are flushed last, which means an object marked for
// destruction earlier is still present when the step runs.
void frame()
{
    Time::Advance(1.0 / 60.0);
    World::RunStart();
    World::RunUpdate();
    Routines::RunFrame();
    Physics::Step();
    World::RunLateUpdate();
    World::FlushDestroyed();
}

class Triggers : public ::testing::Test {
protected:
    void SetUp() override
    {
        player = GameObject::Create("Player");
        player->tag = "Player";
        auto* ball = player->AddComponent<SphereCollider>();
        ball->radius = 0.5f;
        // Only the player carries a body. Without it the ball and the tile would be a pair with no
        // body, which reports nothing.
        player->AddComponent<Rigidbody>();
        playerEars = player->AddComponent<Listener>();

        tile = GameObject::Create("Tile");
        tile->tag = "Tiles";
        tile->transform().localPosition = Vector3(0, 0, 10);
        box = tile->AddComponent<BoxCollider>();
        box->isTrigger = true;
        // The centre is an offset in the tile's own space: position 10 plus centre 5 gives 15, and
        // half the size of 10 reaches 5 to either side.
        box->center = Vector3(0, 0, 5);
        box->size = Vector3(2, 1, 10); // z from 10 to 20
        tileEars = tile->AddComponent<Listener>();
    }
    void TearDown() override
    {
        World::Clear();
        Physics::Clear();
    }
    void placePlayer(float z) { player->transform().localPosition = Vector3(0, 0, z); }
    // Common starting point with one enter already counted on the player, so later expectations of
    // 2 mean one new contact. A failed ASSERT here leaves only this helper, and the calling test
    // carries on.
    void moveInside()
    {
        placePlayer(15);
        frame();
        ASSERT_EQ(playerEars->heard, std::vector<std::string>{"enter:Tiles"});
    }

    GameObject* player = nullptr;
    GameObject* tile = nullptr;
    BoxCollider* box = nullptr;
    Listener* playerEars = nullptr;
    Listener* tileEars = nullptr;
};

TEST_F(Triggers, CrossingATileGivesOneEnterAndOneExitOnBothSides)
{
    // With radius 0.5 the ball overlaps from z 9.5 to 20.5. Steps of 0.25 are exact in binary, and
    // the many frames spent inside must add no further enters.
    for (float z = 0; z <= 30; z += 0.25f) {
        placePlayer(z);
        frame();
    }
    EXPECT_EQ(playerEars->heard, (std::vector<std::string>{"enter:Tiles", "exit:Tiles"}));
    EXPECT_EQ(tileEars->heard, (std::vector<std::string>{"enter:Player", "exit:Player"}));
    EXPECT_EQ(Physics::ContactCount(), 0);
}

TEST_F(Triggers, TouchingTheFaceCountsAndScaleGrowsTheBox)
{
    placePlayer(9.5f); // the ball's front just touches the tile's near face
    frame();
    EXPECT_EQ(playerEars->count("enter:Tiles"), 1);
    // The ball's back is at 24.5, beyond the box's end at 20, so the contact ends.
    placePlayer(25);
    frame();
    EXPECT_EQ(playerEars->count("exit:Tiles"), 1);
    // Scale stretches the centre offset as well as the size: the centre moves to 10 + 5 * 2 = 20
    // and the half length becomes 10, so the box spans 10 to 30 and holds the ball at 25 without
    // the player moving.
    tile->transform().localScale = Vector3(1, 1, 2); // the box now reaches z 30
    frame();
    EXPECT_EQ(playerEars->count("enter:Tiles"), 2);
}

TEST_F(Triggers, DisablingTheColliderEndsTheContactOnceAndEnablingStartsItAgain)
{
    moveInside();
    box->SetEnabled(false);
    // No frame has run since SetEnabled, so the exit has to be sent from inside that call. The two
    // frames below check that the step does not send it again.
    EXPECT_EQ(playerEars->count("exit:Tiles"), 1);
    EXPECT_EQ(tileEars->count("exit:Player"), 1);
    frame();
    frame();
    EXPECT_EQ(playerEars->count("exit:Tiles"), 1);
    EXPECT_EQ(playerEars->count("enter:Tiles"), 1);
    box->SetEnabled(true);
    frame();
    EXPECT_EQ(playerEars->count("enter:Tiles"), 2);
    EXPECT_EQ(tileEars->count("enter:Player"), 2);
}

TEST_F(Triggers, DeactivatingEitherSideEndsTheContactOnce)
{
    moveInside();
    tile->SetActive(false);
    frame();
    EXPECT_EQ(playerEars->count("exit:Tiles"), 1);
    // The tile's listener hears the exit although its own object is the one that was switched off.
    EXPECT_EQ(tileEars->count("exit:Player"), 1);
    tile->SetActive(true);
    frame();
    EXPECT_EQ(playerEars->count("enter:Tiles"), 2);

    player->SetActive(false);
    frame();
    EXPECT_EQ(tileEars->count("exit:Player"), 2);
    EXPECT_EQ(playerEars->count("exit:Tiles"), 2);
    // One more frame with the player inactive: the overlap in space is still there but must not
    // start a third contact.
    frame();
    EXPECT_EQ(tileEars->count("enter:Player"), 2);
}

TEST_F(Triggers, InactiveObjectsTakeNoPart)
{
    tile->SetActive(false);
    placePlayer(15);
    frame();
    frame();
    EXPECT_TRUE(playerEars->heard.empty());
    EXPECT_TRUE(tileEars->heard.empty());
}

TEST_F(Triggers, DestroyingTheTileTellsThePlayerOnce)
{
    moveInside();
    GameObject::Destroy(tile); // asked before the physics step of the frame
    frame();
    frame();
    EXPECT_EQ(playerEars->count("exit:Tiles"), 1);
    EXPECT_EQ(Physics::ContactCount(), 0);
}

TEST_F(Triggers, DestroyingAfterTheStepStillEndsTheContact)
{
    moveInside();
    GameObject::Destroy(tile);
    // Flushing without another physics step shows that removal itself ends the contact. The frame
    // that follows must not report it twice, and only the player's ball is left registered.
    World::FlushDestroyed(); // the end of this frame, after physics has run
    EXPECT_EQ(playerEars->count("exit:Tiles"), 1);
    frame();
    EXPECT_EQ(playerEars->count("exit:Tiles"), 1);
    EXPECT_EQ(Physics::ColliderCount(), 1);
}

TEST_F(Triggers, DestroyingOnlyTheColliderTellsBothSides)
{
    moveInside();
    // Only the component goes. The tile and its listener survive, so both sides can still be told.
    GameObject::Destroy(box);
    frame();
    EXPECT_EQ(playerEars->count("exit:Tiles"), 1);
    EXPECT_EQ(tileEars->count("exit:Player"), 1);
}

TEST_F(Triggers, SolidPairsAndPairsWithoutABodyReportNothing)
{
    box->isTrigger = false;
    GameObject* marker = GameObject::Create("Marker");
    marker->tag = "Pentagon";
    marker->transform().localPosition = Vector3(0, 0, 12);
    marker->AddComponent<BoxCollider>()->isTrigger = true; // overlaps the tile, neither is a body
    auto* markerEars = marker->AddComponent<Listener>();
    // The ball spans z 14.5 to 15.5, clear of the marker around 12, so the one pair it forms is
    // solid against solid.
    placePlayer(15); // the solid ball inside the solid tile
    frame();
    EXPECT_TRUE(playerEars->heard.empty());
    EXPECT_TRUE(tileEars->heard.empty());
    EXPECT_TRUE(markerEars->heard.empty());
    placePlayer(12); // into the marker trigger as well
    frame();
    // One trigger and one body in the pair are enough. The solid tile at the same place still adds
    // nothing.
    EXPECT_EQ(playerEars->heard, std::vector<std::string>{"enter:Pentagon"});
    EXPECT_TRUE(tileEars->heard.empty());
}

TEST_F(Triggers, ChildCollidersOfABodyTellTheBodyToo)
{
    GameObject* model = GameObject::Create("Model", &player->transform());
    model->tag = "Player";
    // This box also overlaps the player's own ball, but both belong to one body, so that pair is
    // missing from the count of 2 below.
    model->AddComponent<BoxCollider>()->isTrigger = true;
    auto* modelEars = model->AddComponent<Listener>();
    placePlayer(15);
    frame();
    // The child hears its own contact only, while the body's object hears the child's and the
    // ball's.
    EXPECT_EQ(modelEars->heard, std::vector<std::string>{"enter:Tiles"});
    // Two contacts with the tile (the ball and the model's box), each told to the body's object.
    EXPECT_EQ(playerEars->count("enter:Tiles"), 2);
    EXPECT_EQ(tileEars->count("enter:Player"), 2);
    EXPECT_EQ(Physics::ContactCount(), 2);
}

TEST_F(Triggers, TwoBodiesMeetOnceAndABodyNeverMeetsItself)
{
    GameObject* star = GameObject::Create("Star");
    star->tag = "Star";
    star->transform().localPosition = Vector3(0, 0, 30);
    star->AddComponent<SphereCollider>()->isTrigger = true;
    star->AddComponent<Rigidbody>();
    auto* starEars = star->AddComponent<Listener>();
    GameObject* part = GameObject::Create("Part", &star->transform());
    part->AddComponent<SphereCollider>(); // inside the star's own sphere: same body, no contact
    placePlayer(30.5f);
    frame();
    // Exact equality rules out a second report for the pair of bodies and an enter from the star's
    // own part.
    EXPECT_EQ(starEars->heard, std::vector<std::string>{"enter:Player"});
    EXPECT_EQ(playerEars->heard, std::vector<std::string>{"enter:Star"});
}

TEST_F(Triggers, AListenerDisablingTheOtherSideDuringEnterKeepsTheCountsBalanced)
{
    // Deactivates the tile while its enter is still being delivered. The player must get enter
    // then exit. The tile may hear both or neither, so only the balance of its counts is checked.
    playerEars->onEnter = [&](Collider& other) { other.gameObject().SetActive(false); };
    placePlayer(15);
    frame();
    frame();
    EXPECT_EQ(playerEars->heard, (std::vector<std::string>{"enter:Tiles", "exit:Tiles"}));
    EXPECT_EQ(tileEars->count("enter:Player"), tileEars->count("exit:Player"));
    EXPECT_EQ(Physics::ContactCount(), 0);
}

TEST_F(Triggers, TheSweepFindsWhatATestOfEveryPairFinds)
{
    // A fixed seed repeats the same layout from run to run, so a failure at some z can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> zs(0, 400), xs(-3, 3), lens(0.5f, 30);
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 150; ++i) {
        GameObject* g = GameObject::Create("Box");
        g->tag = "Tiles";
        g->transform().localPosition = Vector3(xs(rng), 0, zs(rng));
        auto* b = g->AddComponent<BoxCollider>();
        b->isTrigger = true;
        b->size = Vector3(1, 1, lens(rng));
        boxes.push_back(b);
    }
    auto* ball = player->GetComponent<SphereCollider>();
    for (float z = -5; z < 420; z += 1.5f) {
        placePlayer(z);
        player->transform().localPosition.x = std::sin(z * 0.1f) * 3;
        frame();
        // The expected count comes from testing the ball directly against the fixture's tile and
        // the 150 random boxes, using the positions the step has just seen.
        int expected = box->Overlaps(*ball) ? 1 : 0;
        for (BoxCollider* b : boxes)
            expected += b->Overlaps(*ball) ? 1 : 0;
        ASSERT_EQ(Physics::ContactCount(), expected) << "at z " << z;
    }
    // Boxes end at 415 at the latest (centre 400 plus half of 30), and the last ball position is
    // 419.5, so contacts have all ended and the counts must match.
    EXPECT_EQ(playerEars->count("enter:Tiles"), playerEars->count("exit:Tiles"));
    EXPECT_GT(playerEars->count("enter:Tiles"), 10);
}

} // namespace
