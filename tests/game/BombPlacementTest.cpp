// Where the course lets a tile design show its bomb: never where a hop on the beat cannot clear it
// (the start tile and the two tiles after it, the tile after a hold tile's end, the tile rebuilt for
// a continue); elsewhere the drawn design shows its bomb as it was made.
#include "GameSceneFixture.h"

#include "game/rules/RunRandom.h"
#include "game/run/ActiveObject.h"

#include <map>
#include <set>

using namespace gametest;
using namespace platform;

namespace {

// Beat 0, a first landing at 1 s, then three 500 ms gaps and a 1200 ms one (a hold tile) over and over.
std::vector<int> chartWithHolds()
{
    std::vector<int> ms{0, 1000};
    const int gaps[] = {500, 500, 500, 1200};
    for (int i = 0; i < 28; ++i)
        ms.push_back(ms.back() + gaps[i % 4]);
    return ms;
}

// Tile i runs from landing i to landing i + 1; from 1 on it is a hold tile when that gap is 1 s or more.
bool bombForbidden(const std::vector<int>& ms, int landing)
{
    return landing <= 2 || ms[landing] - ms[landing - 1] >= 1000;
}

bool showsBomb(GameObject* tile)
{
    return tile->transform().GetChild(4)->gameObject().activeSelf();
}

bool runOver()
{
    GameManager* game = GameManager::Instance;
    return game && (game->isComplete || game->isGameOver || game->isPause);
}

} // namespace

TEST_F(GameScene, NoBombHangsWhereAHopOnTheBeatCannotClearIt)
{
    const std::vector<int> ms = chartWithHolds();
    int designsWithBomb = 0, tilesPlaced = 0, allowedWithBomb = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RunRandom::SetFixedSeed(seed);
        open(landings(ms));
        Input::SetSource(std::make_unique<automation::Autoplay>());
        ASSERT_TRUE(
            stepUntil([] { return PoolObject::Instance && !PoolObject::Instance->tiles.empty(); }, 600));
        PoolObject* pool = PoolObject::Instance;
        for (auto& tile : pool->tiles)
            designsWithBomb += tile->GetComponent<ActiveObject>()->liveBomb;
        // Every place each tile takes, checked on the frame it is there.
        std::map<const GameObject*, int> seenAt;
        bool ok = true;
        auto check = [&] {
            for (auto& tile : pool->tiles) {
                if (!tile)
                    continue;
                const float z = tile->transform().position().z;
                for (int c = 0; c < static_cast<int>(pool->location.size()); ++c) {
                    const float start = c == 0 ? -12.0f : static_cast<float>(pool->location[c]) + 1;
                    if (z != start || seenAt[tile.get()] == c + 1)
                        continue;
                    seenAt[tile.get()] = c + 1;
                    ++tilesPlaced;
                    if (bombForbidden(ms, c) && showsBomb(tile.get())) {
                        ADD_FAILURE() << "a live bomb on the tile of landing " << c;
                        ok = false;
                    } else if (!bombForbidden(ms, c) && showsBomb(tile.get())) {
                        ++allowedWithBomb;
                    }
                }
            }
        };
        ASSERT_TRUE(stepUntil(
            [&] {
                check();
                return !ok || runOver();
            },
            60 * 40));
        ASSERT_TRUE(ok);
        // A course with no unfair bomb can be won by hopping on the beat, whatever the draw.
        EXPECT_TRUE(GameManager::Instance->isComplete);
        Input::SetSource(nullptr);
    }
    RunRandom::SetFixedSeed(std::nullopt);
    // The draw is still uniform over the four designs (one with a bomb): about 500 of 2000 tiles.
    EXPECT_GT(designsWithBomb, 400);
    EXPECT_LT(designsWithBomb, 600);
    // And the bombs still hang where they may.
    EXPECT_GT(allowedWithBomb, tilesPlaced / 10);
}

TEST_F(GameScene, TheTileRebuiltForAContinueCarriesNoBomb)
{
    open(landings(chartWithHolds()));
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    PoolObject* pool = PoolObject::Instance;
    GameManager* game = GameManager::Instance;
    PlayerJump* piece = PlayerJump::Instance;
    // Half way along the tile of landing 4; the tile of landing 5 is the one rebuilt under the piece.
    ASSERT_TRUE(stepUntil([&] { return rigZ() >= pool->location[4] + 5; }, 60 * 10));
    Input::SetSource(nullptr);
    GameObject* next = nullptr;
    for (auto& t : pool->tiles)
        if (t && t->transform().position().z == static_cast<float>(pool->location[5]) + 1)
            next = t.get();
    ASSERT_NE(next, nullptr);
    auto* active = next->GetComponent<ActiveObject>();
    Transform* bomb = next->transform().GetChild(4);
    const Vector3 home = bomb->localPosition;
    // Give the tile a design with a bomb, shown where it may hang.
    active->liveBomb = true;
    active->ArmBomb(true);
    ASSERT_TRUE(showsBomb(next));
    game->PauseGame();
    piece->isDead = true;
    step();
    game->SaveMe();
    step();
    ASSERT_FLOAT_EQ(next->transform().position().z, rigZ() - 8);
    EXPECT_FALSE(showsBomb(next));
    // The piece rides the rebuilt tile past where the bomb hung, and on its next visit elsewhere the
    // tile shows the bomb in its place again.
    const float bombZ = static_cast<float>(pool->location[5]) + 1 + home.z;
    game->StartGame();
    ASSERT_TRUE(stepUntil([&] { return rigZ() > bombZ + 1; }, 60 * 5));
    EXPECT_FALSE(piece->isDead);
    active->ArmBomb(true);
    EXPECT_TRUE(showsBomb(next));
    EXPECT_EQ(bomb->localPosition, home);
}
