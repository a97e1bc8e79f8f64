// The run on phone, landscape and desktop windows: the HUD placed for each size class, the result
// panel's two columns inside the window, and live resizes during play and on the result that keep
// every placing and the run itself.
#include "GameSceneFixture.h"
#include "support/CanvasBox.h"

#include "game/automation/Autoplay.h"
#include "game/run/GameManager.h"
#include "game/screens/UIManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenLayout.h"

#include <map>

using namespace gametest;
using namespace platform;

namespace {

using Box = testing_support::CanvasBox;
using Window = testing_support::WindowShape;

Box boxOf(GameObject& object)
{
    return Box::Of(object);
}

class WideGame : public GameScene {
protected:
    void TearDown() override
    {
        Canvas::SetScreenSize(720, 1280);
        Input::SetScreenSize({720, 1280});
        GameScene::TearDown();
    }

    static void resize(Window w)
    {
        Canvas::SetScreenSize(w.w, w.h);
        Input::SetScreenSize({float(w.w), float(w.h)});
        step();
        Canvas::UpdateLayout();
    }

    static Box canvasBox()
    {
        const Vector2 size = Canvas::ScreenSize() / ScreenLayout::Current().scale;
        return {0, 0, size.x, size.y};
    }

    static GameObject* hud(const std::string& path)
    {
        Transform* t = UIManager::Instance->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }

    // The result panel's parts: each inside the panel, the panel inside the window, and on a wide
    // window the ranking to the right of everything else.
    static void expectResultLaidOut(const std::string& what)
    {
        GameObject* panel = hud("UIPanel/Result");
        ASSERT_TRUE(panel && panel->activeInHierarchy()) << what;
        const Box card = boxOf(*panel);
        EXPECT_TRUE(card.inside(canvasBox())) << what << " panel " << card;
        const Box ranking = boxOf(*hud("UIPanel/Result/Ranking"));
        const bool wide = ScreenLayout::Current().wide();
        for (const char* part : {"TextNameSong", "TextScore", "TextBest", "TextJudgements", "Star2",
                                 "Buttons", "Buttons/Next", "Buttons/Replay", "Buttons/Home"}) {
            GameObject* object =
                panel->transform().Find(part) ? &panel->transform().Find(part)->gameObject() : nullptr;
            ASSERT_NE(object, nullptr) << part;
            const Box box = boxOf(*object);
            EXPECT_TRUE(box.inside(card)) << what << " " << part << " " << box << " outside " << card;
            if (wide)
                EXPECT_LE(box.x1, ranking.x0 + 0.5f)
                    << what << " " << part << " " << box << " ranking " << ranking;
        }
        EXPECT_TRUE(ranking.inside(card)) << what;
        if (wide)
            EXPECT_GT(ranking.y1 - ranking.y0, 600) << what; // the whole column's height
    }
};

} // namespace

TEST_F(WideGame, TheHudFollowsTheSizeClassDuringPlayBackAndForthAndTheRunGoesOn)
{
    open(steadyLandings(80));
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    step(120);
    struct Placed {
        Vector2 anchorMin, anchorMax, position, size;
        bool operator==(const Placed&) const = default;
    };
    std::map<std::string, Placed> first;
    const std::vector<Window> turns{{720, 1280}, {1280, 720}, {1920, 1080}, {720, 1280}, {1280, 720}};
    int objects = 0;
    for (int round = 0; round < 6; ++round) {
        if (round == 1)
            objects = World::ObjectCount();
        for (const Window w : turns) {
            resize(w);
            const Box area = canvasBox();
            const std::string shape = w.name();
            for (const char* part :
                 {"DisplayGame/Score", "DisplayGame/Judgement/Word", "DisplayGame/HitErrorMeter",
                  "DisplayGame/ComboText", "DisplayGame/HoldScreenText", "DisplayGame/Progress",
                  "DisplayGame/BtnPause", "Countdown", "PlayGame/TapToStart"}) {
                GameObject* object = hud(part);
                ASSERT_NE(object, nullptr) << part;
                // The combo banner pops past its box for a moment, by the phone's own design.
                const Box box = boxOf(*object);
                if (std::string(part) != "DisplayGame/ComboText")
                    EXPECT_TRUE(box.inside(area)) << shape << " " << part << " " << box;
                const RectTransform& rect = *RectTransform::Of(*object);
                const Placed placed{rect.anchorMin(), rect.anchorMax(), rect.anchoredPosition(),
                                    rect.sizeDelta()};
                auto [it, fresh] = first.emplace(shape + part, placed);
                if (!fresh)
                    EXPECT_EQ(placed, it->second) << shape << " " << part;
            }
            // The star slots sit on the progress bar whatever the window.
            const Box bar = boxOf(*hud("DisplayGame/Progress"));
            const Box slot = boxOf(*hud("DisplayGame/Stars/StarSlot3"));
            EXPECT_NEAR((slot.y0 + slot.y1) / 2, (bar.y0 + bar.y1) / 2, 1) << shape;
            step(20);
        }
    }
    // The run went on through every turn, the built-in player's taps landing as before: the piece
    // kept moving and nothing piled up.
    Input::SetSource(nullptr);
    EXPECT_FALSE(GameManager::Instance->isGameOver);
    EXPECT_GT(rigZ(), 5);
    // The course recycles its pool as it goes, so a few effects come and go between two counts.
    EXPECT_NEAR(World::ObjectCount(), objects, 10);
}

TEST_F(WideGame, TheResultPanelLaysItsRankingBesideTheScoreAndFollowsAResize)
{
    open(steadyLandings(12));
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    ASSERT_TRUE(stepUntil(
        [] {
            return UIManager::Instance->uiComplete && UIManager::Instance->uiComplete->activeInHierarchy();
        },
        60 * 60));
    Input::SetSource(nullptr);
    step(120);
    for (const Window w : {Window{1280, 720}, Window{720, 1280}, Window{1920, 1080}, Window{2560, 1080},
                           Window{1080, 2400}, Window{1280, 720}, Window{720, 1280}}) {
        resize(w);
        expectResultLaidOut(w.name());
    }
}
