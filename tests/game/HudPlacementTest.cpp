// The HUD keeps off the field: through each demo song, played in a portrait 720×1280 and a landscape
// 1280×720 window, no text of the HUD that is showing covers the course ahead of the piece (the rest
// of its tile and the next three tiles), seen through the camera of that moment.
#include "GameSceneFixture.h"

#include "game/rules/RunRandom.h"
#include "game/screens/UIManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <fstream>
#include <iterator>

using namespace gametest;
using namespace platform;

namespace {

struct Box {
    float x0, y0, x1, y1; // screen pixels
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct Window {
    int width, height;
};

// The screen box of the part of tile `tile` that lies ahead of `fromZ`, or false when none shows.
bool tileBox(const Camera& camera, GameObject& tile, float fromZ, Window w, Box& out)
{
    PoolObject& pool = *PoolObject::Instance;
    Transform& t = tile.transform();
    const float length = pool.TilesScale(t.GetChild(0))->localScale.z;
    const Vector3 at = t.position();
    const float z0 = std::max(at.z, fromZ), z1 = at.z + length;
    if (z1 <= z0 || at.y < -3)
        return false;
    bool any = false;
    out = {1e9f, 1e9f, -1e9f, -1e9f};
    for (float x : {at.x - 0.65f, at.x + 0.65f})
        for (float y : {at.y - 0.5f, at.y})
            for (float z : {z0, z1}) {
                const Vector3 s = camera.WorldToScreenPoint({x, y, z}, w.width, w.height);
                if (s.z <= 0.1f)
                    continue;
                any = true;
                out = {std::min(out.x0, s.x), std::min(out.y0, s.y), std::max(out.x1, s.x),
                       std::max(out.y1, s.y)};
            }
    return any;
}

// The screen box of the ink of a shown HUD text: its glyphs' extent inside its rectangle.
bool textBox(const Text& text, Box& out)
{
    if (!text.gameObject().activeInHierarchy() || text.text.empty() || text.color.a < 0.05f)
        return false;
    const auto corners = text.rectTransform().GetWorldCorners();
    Canvas* canvas = Canvas::RootOf(text.gameObject());
    if (!canvas)
        return false;
    const Vector2 a = canvas->CanvasToScreen({corners[0].x, corners[0].y});
    const Vector2 b = canvas->CanvasToScreen({corners[2].x, corners[2].y});
    // The ink is centred in the box for the HUD's centred texts; narrow the box to it.
    const float scale = canvas->scaleFactor() * text.transform().localScale.x;
    const float inkW = std::min(b.x - a.x, text.preferredWidth() * scale);
    const float inkH = std::min(b.y - a.y, text.preferredHeight() * scale);
    const float cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    out = {cx - inkW / 2, cy - inkH / 2, cx + inkW / 2, cy + inkH / 2};
    return true;
}

std::string songChart(const std::string& name)
{
    return std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/" + name;
}

class HudPlacement : public GameScene, public ::testing::WithParamInterface<Window> {
protected:
    void TearDown() override
    {
        RunRandom::SetFixedSeed(std::nullopt);
        Canvas::SetScreenSize(720, 1280);
        Input::SetScreenSize({720, 1280});
        GameScene::TearDown();
    }

    // Plays the song with autoplay, checking every tenth of a second; returns the overlaps seen.
    int play(const std::string& song, uint32_t seed, std::vector<std::string>& seen)
    {
        // The seed picks the order of the camera's poses.
        RunRandom::SetFixedSeed(seed);
        const Window w = GetParam();
        Canvas::SetScreenSize(w.width, w.height);
        Input::SetScreenSize({float(w.width), float(w.height)});
        std::ifstream in(songChart(song + ".mid"), std::ios::binary);
        const std::vector<uint8_t> midi((std::istreambuf_iterator<char>(in)), {});
        const auto path = dir / "demo.mid";
        const std::vector<uint8_t> sealed = *Library::Crypto::EncryptFromBytes(midi);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(sealed.data()), sealed.size());
        openFile(path.string(), {}, songChart(song + ".mp3"));
        Input::SetSource(std::make_unique<automation::Autoplay>());
        int overlaps = 0;
        for (int frame = 0; frame < 60 * 200; ++frame) {
            step();
            GameManager* game = GameManager::Instance;
            if (!game || game->isComplete || game->isGameOver)
                break;
            if (frame % 6 != 0 || !MovePlayer::Instance->playgame)
                continue;
            Canvas::UpdateLayout();
            overlaps += check(w, seen);
        }
        Input::SetSource(nullptr);
        EXPECT_TRUE(GameManager::Instance && GameManager::Instance->isComplete) << song;
        return overlaps;
    }

    int check(Window w, std::vector<std::string>& seen)
    {
        Camera* camera = Camera::main();
        PlayerJump* piece = PlayerJump::Instance;
        PoolObject* pool = PoolObject::Instance;
        if (!camera || !piece || !pool)
            return 0;
        const float pieceZ = piece->transform().position().z;
        // The landing ahead of the piece and the three after it.
        const auto ahead = std::upper_bound(pool->location.begin(), pool->location.end(), double(pieceZ));
        const int first = static_cast<int>(ahead - pool->location.begin());
        std::vector<Box> course;
        for (GameObject* tile : GameObject::FindGameObjectsWithTag("Tiles")) {
            if (tile->transform().childCount() < 2)
                continue;
            const int landing = pool->LandingAt(tile->transform().GetChild(1)->position().z);
            if (landing < first || landing > first + 3)
                continue;
            Box b;
            if (tileBox(*camera, *tile, pieceZ, w, b))
                course.push_back(b);
        }
        int found = 0;
        for (Text* text : UIManager::Instance->_displayGame->GetComponentsInChildren<Text>()) {
            Box t;
            if (!textBox(*text, t))
                continue;
            for (const Box& b : course)
                if (t.overlaps(b)) {
                    ++found;
                    if (seen.size() < 10)
                        seen.push_back(text->gameObject().name + " \"" + text->text + "\" at z " +
                                       std::to_string(pieceZ));
                    break;
                }
        }
        return found;
    }
};

} // namespace

TEST_P(HudPlacement, NoHudTextCoversTheCourseAhead)
{
    for (const char* song :
         {"morning-lanterns", "copper-road", "paper-kites", "neon-tide", "skyline-sprint", "ember-steps"}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            std::vector<std::string> seen;
            EXPECT_EQ(play(song, seed, seen), 0)
                << song << " seed " << seed << ": " << ::testing::PrintToString(seen);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, HudPlacement, ::testing::Values(Window{720, 1280}, Window{1280, 720}),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });
