// Scene dressing: the theme from the song record, the light's palette, the hold instruction, the
// background cubes and the scenery chunk templates.
#include "GameSceneFixture.h"
#include "support/FrameLoop.h"

#include "game/fx/BackgroundController.h"
#include "game/fx/ChangeLightColor.h"
#include "game/fx/CubeMovement.h"
#include "game/fx/Instruction.h"
#include "game/run/ColorGame.h"
#include "game/run/SceneSpawn.h"
#include "game/scene/DressingBuilder.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"

#include <set>

using namespace gametest;
using namespace platform;

namespace {

// The song cache only hands out files inside the data folder, so the recording is copied there.
inline void openWithSong(GameScene& scene, const std::vector<ChartBeat>& beats)
{
    const auto mp3 = scene.dir / "song.mp3";
    // The copy may replace an older song.mp3 in the folder; without overwrite_existing, copy_file
    // throws when the target is already there.
    std::filesystem::copy_file(std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/copper-road.mp3", mp3,
                               std::filesystem::copy_options::overwrite_existing);
    scene.openFile(scene.writeChart(beats, "chart.mid"), {}, mp3.string());
}

// Builds pieces of the dressing on their own, with no run behind them. The world, tweens, physics
// and song record are shared statics that outlive a test, so TearDown empties them; a record left
// behind would choose the next test's theme.
class Dressing : public ::testing::Test {
protected:
    void SetUp() override
    {
        Time::Reset();
        Log::SetQuiet(true);
    }
    void TearDown() override
    {
        World::Clear();
        Tween::Clear();
        Physics::Clear();
        GameManager::dataSong = {};
    }
};

// The index is stored as text, as in "3". With withColor false the key is left out altogether and
// color is ignored, which is the case that leads to a random theme.
JSONNode record(bool withColor, int color = 0)
{
    JSONNode song = JSONNode::NewObject();
    song.Add("Name", JSONNode("Song"));
    if (withColor)
        song.Add("indexColor", JSONNode(std::to_string(color)));
    return song;
}

} // namespace

TEST_F(Dressing, IndexColorPicksTheThemeAndNoKeyPicksAtRandom)
{
    // The record has to be set before BuildColorGame runs, because the theme is chosen from it
    // while building.
    GameManager::dataSong = record(true, 3);
    const GameMaterials m = CreateGameMaterials();
    ColorGame* theme = BuildColorGame(nullptr, m);
    EXPECT_EQ(theme->colorNum, 3);
    EXPECT_EQ(m.tiles->color(), theme->TilesColor[3]);
    EXPECT_EQ(m.player->color(), theme->PlayerColor[3]);
    EXPECT_EQ(m.sky->GetColor("Color_Top"), theme->bgColors[3].colors[0]);
    EXPECT_EQ(m.backdrop->GetColor("Color_Bottom"), theme->bgColors[3].colors[1]);
    EXPECT_EQ(theme->lightRay->startColor, theme->PentagonColor[3]);
    // The theme pointer is not used past this point: the clear takes away the objects built for
    // the first half.
    World::Clear();

    GameManager::dataSong = record(false);
    std::set<int> seen;
    // Forty draws make the check on variety dependable without a fixed seed: with four equally
    // likely themes, fewer than three different ones would turn up about five times in a million
    // million.
    for (int run = 0; run < 40; ++run) {
        ColorGame* t = BuildColorGame(nullptr, CreateGameMaterials());
        EXPECT_GE(t->colorNum, 0);
        EXPECT_LT(t->colorNum, ColorGame::sizeColor);
        seen.insert(t->colorNum);
        World::Clear();
    }
    EXPECT_GE(seen.size(), 3u);
}

TEST_F(Dressing, EveryThemeHasTwoChunksWithTheirFarEndAnchors)
{
    GameManager::dataSong = record(true, 0);
    ColorGame* theme = BuildColorGame(nullptr, CreateGameMaterials());
    for (int k = 0; k < ColorGame::sizeColor; ++k)
        for (int i = 0; i < 2; ++i) {
            GameObject* chunk = Instantiate(theme->bgColors[k].scenes[i], nullptr);
            // Children 2 and 3 are the anchors read next, so a chunk with fewer than four children
            // has to stop the test here.
            ASSERT_GE(chunk->transform().childCount(), 4);
            const float next = chunk->transform().GetChild(2)->position().z;
            const float step = chunk->transform().GetChild(3)->position().z;
            EXPECT_GT(next, 100);
            EXPECT_EQ(next, step); // chunks leapfrog by two lengths
            auto* spawn = chunk->GetComponent<SceneSpawn>();
            ASSERT_NE(spawn, nullptr);
            EXPECT_EQ(spawn->lastChild, chunk->transform().childCount() - 1);
            EXPECT_FLOAT_EQ(spawn->objectChild.z, next);
        }
}

TEST_F(Dressing, GroundStepsThroughThePaletteWhileTheLightFollows)
{
    const std::vector<Color> palette{Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 0)};
    auto ground = std::make_shared<Material>("Ground");
    GameObject* host = GameObject::Create("Light");
    // The host stays inactive while its fields are filled in, so the components first run with the
    // palette, interval and material already in place.
    host->SetActive(false);
    auto* light = host->AddComponent<Light>();
    auto* drift = host->AddComponent<ChangeLightColor>();
    drift->listColor = palette;
    drift->_nextTime = 5;
    drift->_fillTime = 0.05f;
    drift->_groundMaterial = ground;
    host->SetActive(true);

    // Steps frames until the game clock reaches the given second, then reads the ground colour. It
    // only goes forward, so the calls below must come in rising order; the light read after a call
    // belongs to the same moment.
    auto groundAt = [&](double seconds) {
        while (Time::time < seconds)
            testing_support::StepFrame();
        return ground->GetColor("Color_40147E0F");
    };
    EXPECT_EQ(groundAt(1), palette[0]);
    EXPECT_EQ(light->color, palette[0]);
    EXPECT_EQ(groundAt(4.9), palette[0]);
    EXPECT_EQ(groundAt(5.2), palette[1]);
    // The light is on its way, not there.
    EXPECT_NE(light->color, palette[1]);
    // Green goes from 0 to 1 between the first two colours, so at 5.2 s a value above 0.2 shows
    // the light has left red, and by 9.9 s it has all but arrived.
    EXPECT_GT(light->color.g, 0.2f);
    EXPECT_EQ(groundAt(9.9), palette[1]);
    EXPECT_NEAR(light->color.g, 1, 1e-3);
    EXPECT_EQ(groundAt(10.2), palette[2]);
    EXPECT_EQ(groundAt(15.2), palette[3]);
    EXPECT_EQ(groundAt(19.9), palette[3]);
    EXPECT_EQ(groundAt(20.2), palette[0]);
    // With four colours at 5 s apiece the palette wraps at 20 s, so the index is back at 0 rather
    // than 4.
    EXPECT_EQ(drift->numColor, 0);
}

TEST_F(Dressing, BackgroundCubesFormAChainThatNeverOpens)
{
    GameObject* follower = GameObject::Create("Follower");
    GameObject* host = BuildBackgroundCubes(&follower->transform(), CreateGameMaterials());
    testing_support::StepFrame();
    testing_support::StepFrame();
    auto* controller = host->GetComponent<BackgroundController>();
    ASSERT_EQ(host->transform().childCount(), controller->cubeSize);
    // Sorted by depth, because after a jump the order of the children no longer tells which cubes
    // are neighbours.
    auto zs = [&] {
        std::vector<float> out;
        for (Transform* c : host->transform().Children())
            out.push_back(c->localPosition.z);
        std::sort(out.begin(), out.end());
        return out;
    };
    std::vector<float> start = zs();
    for (size_t i = 1; i < start.size(); ++i)
        EXPECT_NEAR(start[i] - start[i - 1], 20, 0.2f);
    // The chain moves with its follower and keeps its spacing as cubes jump back to its end.
    follower->transform().localPosition = Vector3(0, 0, 500);
    testing_support::StepSeconds(40);
    std::vector<float> later = zs();
    for (size_t i = 1; i < later.size(); ++i)
        EXPECT_NEAR(later[i] - later[i - 1], 20, 0.5f);
    // Without this a chain that never moved would pass the spacing check too.
    EXPECT_NE(later.front(), start.front());
}

class InstructionRun : public GameScene {};

TEST_F(InstructionRun, ShownOnceAndGoneFiveSecondsLaterAlsoWhenPaused)
{
    openWithSong(*this,
                 landings({0, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000, 7500}));
    startRun();
    Instruction* hint = Instruction::Instance;
    ASSERT_NE(hint, nullptr);
    // The Ref can still be tested once the overlay is destroyed, when the plain hint pointer must
    // no longer be followed.
    Ref<GameObject> overlay(&hint->gameObject());
    // Show refuses and leaves the picture hidden until Location has given it a place.
    EXPECT_FALSE(hint->Show());
    EXPECT_FALSE(hint->transform().GetChild(0)->gameObject().activeSelf());

    hint->Location(Vector3(-1, 0, 42));
    EXPECT_TRUE(hint->Show());
    EXPECT_TRUE(hint->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_EQ(hint->transform().position().x, -5.5f);
    EXPECT_EQ(hint->transform().position().z, 42);

    // The 120 frames stepped while paused are 2 s at 60 a second, and they count towards the five.
    GameManager::Instance->PauseGame();
    step(120);
    // A second hold tile does not move it or restart its time.
    hint->Location(Vector3(1, 0, 80));
    EXPECT_EQ(hint->transform().position().x, -5.5f);
    step(175); // 4.92 s in all
    EXPECT_TRUE(overlay);
    // That makes 305 frames, or 5.08 s since the hint was shown, just past its time.
    step(10);
    EXPECT_FALSE(overlay);
    EXPECT_EQ(Instruction::Instance, nullptr);
}
