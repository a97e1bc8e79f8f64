// Course layout: landing positions, tile sizes and sides, the star's three places, the middle
// third rising, and charts the course cannot be laid from.
#include "GameSceneFixture.h"

#include "game/run/StarDiamondActive.h"
#include "platform/render/Camera.h"

#include <set>

using namespace gametest;
using namespace platform;

namespace {

std::vector<int> evenlySpaced(int count, int first, int gap)
{
    std::vector<int> ms { 0 };
    for (int i = 1; i < count; ++i)
        ms.push_back(first + (i - 1) * gap);
    return ms;
}

float barOf(GameObject* tile)
{
    return PoolObject::Instance->TilesScale(tile->transform().GetChild(0))->localScale.z;
}

} // namespace

TEST_F(GameScene, LandingsAtZeroOneSecondAndOneAndAHalf)
{
    std::vector<int> ms { 0, 1000, 1500 };
    for (int t = 2000; ms.size() < 14; t += 500)
        ms.push_back(t);
    open(landings(ms));
    ASSERT_TRUE(stepUntil(courseReady, 600));
    PoolObject* pool = PoolObject::Instance;
    ASSERT_GE(pool->location.size(), 3u);
    EXPECT_DOUBLE_EQ(pool->location[0], 0);
    EXPECT_DOUBLE_EQ(pool->location[1], 20);
    EXPECT_DOUBLE_EQ(pool->location[2], 30);
    EXPECT_DOUBLE_EQ(pool->objectScaleList[0], 2000);
    EXPECT_DOUBLE_EQ(pool->objectScaleList[1], 1000);

    GameObject* start = pool->tiles[0].get();
    EXPECT_FLOAT_EQ(start->transform().position().z, -12);
    EXPECT_FLOAT_EQ(barOf(start), 35);
    GameObject* first = pool->tiles[1].get();
    EXPECT_FLOAT_EQ(first->transform().position().z, 21);
    EXPECT_FLOAT_EQ(barOf(first), 11);
    EXPECT_FLOAT_EQ(first->transform().GetChild(1)->position().z, 30);
    // The cap closes the bar at its far end.
    EXPECT_FLOAT_EQ(first->transform().GetChild(0)->GetChild(0)->position().z, 32);

    // Sides by parity of the landing index; the start tile on the left.
    const float x = static_cast<float>(pool->valuePosX);
    EXPECT_FLOAT_EQ(start->transform().position().x, -x);
    EXPECT_FLOAT_EQ(pool->tiles[3]->transform().position().x, x);
    EXPECT_FLOAT_EQ(pool->tiles[4]->transform().position().x, -x);
    EXPECT_EQ(pool->duration, 14 / 3);
    EXPECT_DOUBLE_EQ(pool->lastPosition, pool->location.back());
    EXPECT_DOUBLE_EQ(pool->lastTime, ms.back());
}

TEST_F(GameScene, CameraMarkersAndBeatZero)
{
    // Beat 0 holds no key-45 note and is a landing all the same; one beat carries both markers,
    // another two camera markers.
    std::vector<ChartBeat> beats { { 0, { 60 } }, { 1000, { 45, 39 } }, { 1500, { 39, 39 } } };
    for (int t = 2000; beats.size() < 16; t += 500)
        beats.push_back({ t, { 45 } });
    open(beats);
    ASSERT_TRUE(stepUntil(courseReady, 600));
    PoolObject* pool = PoolObject::Instance;
    EXPECT_DOUBLE_EQ(pool->location[0], 0);
    EXPECT_DOUBLE_EQ(pool->location[1], 20);
    EXPECT_DOUBLE_EQ(pool->location[2], 40); // the 1500 ms beat is no landing
    ASSERT_EQ(pool->locationSpecial.size(), 3u);
    EXPECT_DOUBLE_EQ(pool->locationSpecial[0], 20);
    EXPECT_DOUBLE_EQ(pool->locationSpecial[1], 30);
    EXPECT_DOUBLE_EQ(pool->locationSpecial[2], 30);
    // The gap to landing 2 is measured from landing 1 (1000 ms), not from the 1500 ms beat.
    EXPECT_DOUBLE_EQ(pool->objectScaleList[1], 1000 * 2);
    EXPECT_EQ(pool->LocaSpecLenght(), 3);
}

TEST_F(GameScene, AChartThatStepsBackInTimeLaysNoNegativeGap)
{
    // Two tracks at 1 ms a tick: the 1000 ms landing merges into the second track's 1050 ms one,
    // so the chart's next beat (1020 ms) is 30 ms earlier than the beat before it.
    smf::TrackBody lead;
    lead.tempoBpm(0, 60).noteOn(0, 45).noteOn(1000, 45).noteOn(1020, 45);
    for (uint32_t t = 2000; t <= 8000; t += 500)
        lead.noteOn(t, 45);
    const smf::Bytes midi = smf::file({ lead, smf::TrackBody().noteOn(1050, 45) }, 1000);
    const auto file = cache() / "backwards.mid";
    const smf::Bytes bytes = *Library::Crypto::EncryptFromBytes(midi);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    openFile(file.string());
    ASSERT_TRUE(stepUntil(courseReady, 600));
    PoolObject* pool = PoolObject::Instance;
    ASSERT_GE(pool->location.size(), 4u);
    EXPECT_DOUBLE_EQ(pool->location[1], 21); // 1050 ms at speed 20
    EXPECT_DOUBLE_EQ(pool->location[2], 21); // the 1020 ms beat is laid at 1050 ms
    EXPECT_DOUBLE_EQ(pool->objectScaleList[1], 0);
    for (size_t i = 0; i < pool->objectScaleList.size(); ++i)
        EXPECT_GE(pool->objectScaleList[i], 0) << "gap " << i;
    for (size_t i = 1; i < pool->location.size(); ++i)
        EXPECT_GE(pool->location[i], pool->location[i - 1]) << "landing " << i;
}

TEST_F(GameScene, NextPosTwiceGivesTheSameAndMarksTheLast)
{
    open(landings(evenlySpaced(14, 2000, 500)));
    ASSERT_TRUE(stepUntil(courseReady, 600));
    PoolObject* pool = PoolObject::Instance;
    pool->index = 3;
    EXPECT_FLOAT_EQ(pool->NextPos(), static_cast<float>(pool->location[4]));
    EXPECT_FLOAT_EQ(pool->NextPos(), static_cast<float>(pool->location[4]));
    EXPECT_FALSE(pool->lastPos);
    pool->index = static_cast<int>(pool->location.size()) - 2;
    EXPECT_FLOAT_EQ(pool->NextPos(), static_cast<float>(pool->location[pool->index]));
    EXPECT_TRUE(pool->lastPos);
    // CurrentIndex compares with the tile positions: landing z + 1, or 0 for the first.
    pool->CurrentIndex(static_cast<float>(pool->location[5]) + 1);
    EXPECT_EQ(pool->index, 5);
}

TEST_F(GameScene, HoldLineFromTheLimitLengthOn)
{
    // Gaps of 1000 ms (bar 21, exactly limitLength) and 900 ms (bar 19).
    std::vector<int> ms { 0, 2000, 3000, 3900 };
    for (int t = 4400; ms.size() < 14; t += 500)
        ms.push_back(t);
    open(landings(ms));
    ASSERT_TRUE(stepUntil(courseReady, 600));
    step(2);
    PoolObject* pool = PoolObject::Instance;
    GameObject* exact = pool->tiles[1].get();
    ASSERT_FLOAT_EQ(barOf(exact), pool->limitLength);
    Transform* line = exact->transform().GetChild(3);
    EXPECT_TRUE(line->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(line->position().z, static_cast<float>(pool->location[2]) - 0.6f);
    EXPECT_FLOAT_EQ(line->localScale.z, pool->limitLength - 4.5f);
    EXPECT_FALSE(pool->tiles[2]->transform().GetChild(3)->gameObject().activeSelf());
}

TEST_F(GameScene, StarsFinishAndTheRisingMiddleThird)
{
    // 36 landings: duration 12, so stars at landings 12, 24 and 35; landings 12 to 23 lie low.
    open(landings(evenlySpaced(36, 2000, 500)));
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    PoolObject* pool = PoolObject::Instance;
    ASSERT_EQ(pool->duration, 12);
    const int n = static_cast<int>(pool->location.size());

    bool starAtFirst = false, starOnTile = false, sawLow = false, roseEarly = false, lowUnderPiece = false;
    std::set<GameObject*> low;
    for (int frame = 0; frame < 60 * 60 && pool->changeTransform; ++frame) {
        step();
        if (pool->currentColumn == 12 && pool->star && pool->star->activeSelf() && !starAtFirst)
            starAtFirst = pool->star->transform().position().z == static_cast<float>(pool->location[12]);
        if (pool->currentColumn == 24 && pool->star && pool->star->transform().parent())
            starOnTile = pool->star->transform().position().z == static_cast<float>(pool->location[24]);
        const float camZ = Camera::main()->transform().position().z;
        for (auto& ref : pool->tiles) {
            GameObject* tile = ref.get();
            if (!tile)
                continue;
            const Vector3 p = tile->transform().position();
            if (p.y == -6.0f) {
                sawLow = true;
                // Low tiles only rise once the camera is within 35 units (slack: a frame of the
                // rig and of a camera move, as the rise starts on the frame after the check).
                if (camZ >= p.z - 35 + 1.0f)
                    roseEarly = true;
                low.insert(tile);
            }
            // A low tile has risen by the time the piece reaches it.
            if (low.count(tile) && rigZ() >= p.z && rigZ() < p.z + 0.34f && p.y < -1) {
                lowUnderPiece = true;
                ADD_FAILURE() << "tile at z " << p.z << " y " << p.y << " piece " << rigZ() << " column " << pool->currentColumn;
            }
        }
        if (GameManager::Instance->isGameOver)
            break;
    }
    EXPECT_TRUE(starAtFirst);
    EXPECT_TRUE(starOnTile);
    EXPECT_TRUE(sawLow);
    EXPECT_FALSE(roseEarly);
    EXPECT_FALSE(lowUnderPiece);
    ASSERT_FALSE(pool->changeTransform);
    // The finish stands opposite the last tile at the last landing, without the +1.
    const Vector3 finish = pool->lasttiles->transform().position();
    EXPECT_FLOAT_EQ(finish.z, static_cast<float>(pool->location[n - 1]));
    EXPECT_FLOAT_EQ(finish.x, ((n - 2 + 1) % 2 != 0) ? pool->valuePosX : -pool->valuePosX);
    EXPECT_TRUE(pool->lasttiles->activeSelf());
    // The third star stands beside the last tile once the second has been taken.
    ASSERT_TRUE(stepUntil([&] { return pool->star && pool->star->activeSelf() && !pool->star->transform().parent(); }, 600));
    EXPECT_FLOAT_EQ(pool->star->transform().position().z, static_cast<float>(pool->lastPosition));
    EXPECT_FLOAT_EQ(pool->star->transform().position().x, -pool->lastTilesPosition.x);
    EXPECT_FLOAT_EQ(pool->star->transform().position().y, 1.3f);
}

TEST_F(GameScene, ChartsThatCannotBeLaidOutGoBackToTheMenu)
{
    struct Case {
        const char* name;
        std::function<std::string(GameScene&)> file;
    };
    const std::vector<Case> cases {
        { "too short", [](GameScene& s) { return s.writeChart(landings({ 0, 1000, 1500, 2000 }), "short.mid"); } },
        { "not enciphered", [](GameScene& s) { return s.writeChart(landings({ 0, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000, 7500, 8000 }), "plain.mid", false); } },
        { "garbage",
          [](GameScene& s) {
              const auto path = s.cache() / "garbage.mid";
              auto bytes = *Library::Crypto::EncryptFromBytes(std::vector<uint8_t> { 'n', 'o', 'p', 'e' });
              std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
              return path.string();
          } },
    };
    World::RegisterScene("Menu", [] {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::StopCapture();
        Log::StartCapture();
        const std::string file = c.file(*this);
        openFile(file);
        ASSERT_TRUE(stepUntil([] { return World::ActiveSceneName() == "Menu"; }, 120));
        EXPECT_TRUE(Log::Contains("Toast: Download error!"));
        EXPECT_TRUE(Log::Contains("Error: "));
        EXPECT_EQ(PoolObject::Instance, nullptr);
        // The cache keeps no chart that makes no course, so the next try downloads it again.
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(std::filesystem::exists(cache() / "song-copper-road.mp3"));
    }
}

TEST_F(GameScene, AnMp3ThatCannotBeLoadedGoesBackToTheMenu)
{
    World::RegisterScene("Menu", [] {});
    const auto bad = cache() / "bad.mp3";
    std::ofstream(bad, std::ios::binary) << "not a sound at all";
    openFile(writeChart(landings(evenlySpaced(14, 2000, 500)), "ok.mid"), {}, bad.string());
    ASSERT_TRUE(stepUntil([] { return World::ActiveSceneName() == "Menu"; }, 120));
    EXPECT_TRUE(Log::Contains("Toast: Download error!"));
    // The cached copy goes, so the next try downloads it again; the chart beside it stays.
    EXPECT_FALSE(std::filesystem::exists(cache() / "song-bad.mp3"));
    EXPECT_TRUE(std::filesystem::exists(cache() / "ok.mid"));
}
