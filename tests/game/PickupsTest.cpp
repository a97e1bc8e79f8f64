// Pickups and hazards: the star taken by the camera's approach and counted once per collection,
// the bomb, the landing smoke and the no-hold trail.
#include "GameSceneFixture.h"

#include "game/run/LineWithoutHold.h"
#include "game/run/SmokeEffect.h"
#include "game/run/StarDiamondActive.h"
#include "game/scene/DressingBuilder.h"
#include "game/screens/UIManager.h"
#include "platform/render/Camera.h"

using namespace gametest;
using namespace platform;

namespace {

class Pickups : public GameScene {
public:
    void SetUp() override
    {
        GameScene::SetUp();
        open(steadyLandings());
        ASSERT_TRUE(stepUntil(courseReady, 600));
        step(45); // past the star's first second, after which it waits hidden
    }
    static float cameraZ() { return Camera::main()->transform().position().z; }
    // Puts the course's star at `z` (on the left) and shows it, as the layout does.
    static GameObject* placeStar(float z)
    {
        GameObject* star = PoolObject::Instance->star.get();
        star->transform().SetPosition({-1, 1.3f, z});
        star->SetActive(true);
        return star;
    }
};

} // namespace

TEST_F(Pickups, TheCameraTakesANearStarAndItCountsOnce)
{
    GameObject* star = PoolObject::Instance->star.get();
    ASSERT_NE(star, nullptr);
    EXPECT_FALSE(star->activeSelf()); // hidden a second after it was made

    // Beyond 15 units ahead of the camera it stays.
    placeStar(cameraZ() + 16);
    step(3);
    EXPECT_EQ(StarDiamondActive::numStars, 0);
    EXPECT_TRUE(star->transform().GetChild(0)->gameObject().activeSelf());

    // Within 15 units it is taken, although the piece is nowhere near it.
    placeStar(cameraZ() + 14);
    step();
    EXPECT_EQ(StarDiamondActive::numStars, 1);
    EXPECT_EQ(UIManager::Instance->CurrentStar(), 1);
    EXPECT_FALSE(star->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(star->transform().GetChild(1)->gameObject().activeSelf());
    step(30);
    EXPECT_EQ(StarDiamondActive::numStars, 1);

    // A second later it is parked, ready to be placed again, and the next collection counts again.
    step(40);
    EXPECT_FALSE(star->activeSelf());
    EXPECT_TRUE(star->transform().GetChild(0)->gameObject().activeSelf());
    placeStar(cameraZ() + 12);
    step();
    EXPECT_EQ(StarDiamondActive::numStars, 2);
}

TEST_F(Pickups, TheThirdStarIsTheLast)
{
    for (int i = 1; i <= 3; ++i) {
        placeStar(cameraZ() + 12);
        step(70);
        EXPECT_EQ(StarDiamondActive::numStars, i);
    }
    EXPECT_FALSE(PoolObject::Instance->star);
    EXPECT_EQ(StarDiamondActive::_Instance, nullptr);
    EXPECT_EQ(UIManager::Instance->CurrentStar(), 3);
}

TEST_F(Pickups, ABombBlowsUpThePieceAndIsGoneForGood)
{
    startRun();
    GameObject* piece = &PlayerJump::Instance->gameObject();
    GameObject* holder = GameObject::Create("Holder");
    GameObject* bomb = BuildBomb(&holder->transform(), CreateGameMaterials(), true);
    const Vector3 at = piece->transform().position();
    bomb->transform().SetPosition({at.x, at.y, at.z + 0.3f});
    step();
    EXPECT_TRUE(PlayerJump::Instance->isDead);
    EXPECT_TRUE(PlayerJump::Instance->IsBoom());
    EXPECT_FALSE(bomb->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(bomb->transform().GetChild(1)->gameObject().activeSelf());
    step(35);
    EXPECT_FALSE(bomb->activeSelf());
    EXPECT_TRUE(bomb->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_FALSE(bomb->transform().GetChild(1)->gameObject().activeSelf());
    // Before the third star the bomb's death offers the continue.
    EXPECT_TRUE(UIManager::Instance->uiContinue->activeInHierarchy());
    EXPECT_FALSE(GameManager::Instance->isGameOver);
}

TEST_F(Pickups, OnePuffPerLandingAndTheTrailGoesAfterTheHold)
{
    startRun();
    SmokeEffect* smoke = SmokeEffect::_Instance;
    ASSERT_NE(smoke, nullptr);
    smoke->OnEffect(true);
    EXPECT_TRUE(smoke->playOnce);
    const Vector3 first = smoke->transform().position();
    step(10);
    smoke->OnEffect(true); // a second landing in the same hop: no second puff, no move
    EXPECT_EQ(smoke->transform().position(), first);
    PlayerJump::Instance->isJumping = true;
    step();
    EXPECT_FALSE(smoke->playOnce);

    PlayerJump::Instance->holdScreen = true;
    GameObject* trail = Instantiate(PlayerJump::Instance->linePre, nullptr);
    Ref<GameObject> trailRef(trail);
    step(30);
    EXPECT_TRUE(trailRef);
    PlayerJump::Instance->holdScreen = false;
    step(115);
    EXPECT_TRUE(trailRef);
    step(10);
    EXPECT_FALSE(trailRef);
}
