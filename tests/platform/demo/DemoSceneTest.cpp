// The showcase scene: what it is made of, and (with a display) what its picture looks like.
#include "platform/demo/DemoScene.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace platform;

namespace {

// Runs frames by hand at a fixed 1/60 s each, whatever the wall clock says, so step(30) is half a
// second of scene time. Destroyed objects are flushed before the drawing, which keeps them out of
// the picture, and drawing is skipped without an open renderer, so the tests that open none need
// no display.
void step(int frames)
{
    for (int i = 0; i < frames; ++i) {
        Time::Advance(1.0 / 60.0);
        World::RunStart();
        World::RunUpdate();
        Routines::RunFrame();
        World::RunLateUpdate();
        Routines::RunEndOfFrame();
        World::FlushDestroyed();
        if (Renderer::IsOpen())
            Renderer::RenderFrame();
    }
}

// Collects the components in the order of World::Objects. The pointers are raw and hold only as
// long as their objects live, so ask again after a step that may destroy some.
template <typename T> std::vector<T*> everywhere()
{
    std::vector<T*> out;
    for (GameObject* g : World::Objects())
        for (T* c : g->GetComponents<T>())
            out.push_back(c);
    return out;
}

bool hasText(const std::string& s)
{
    // The whole string must match, so looking for "Row 1" is not satisfied by "Row 10" or "Row
    // 100".
    auto texts = everywhere<Text>();
    return std::any_of(texts.begin(), texts.end(), [&](Text* t) { return t->text == s; });
}

} // namespace

class DemoScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        Time::Reset();
        RegisterDemoScene();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test tries to load a
        // scene that was not registered.
        ASSERT_TRUE(World::HasScene("Demo"));
    }
    void TearDown() override
    {
        // The objects go first, while the renderer they may have been drawn with is still open.
        World::Clear();
        Renderer::Close();
    }
};

TEST_F(DemoScene, HoldsShapesParticlesAndTheControls)
{
    World::LoadSceneNow("Demo");
    step(3);
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(everywhere<MeshRenderer>().size(), 4u);
    EXPECT_EQ(everywhere<ParticleSystem>().size(), 2u);
    EXPECT_EQ(everywhere<ScrollRect>().size(), 1u);
    EXPECT_EQ(everywhere<Slider>().size(), 1u);
    EXPECT_EQ(everywhere<Toggle>().size(), 1u);
    EXPECT_EQ(everywhere<InputField>().size(), 1u);
    EXPECT_TRUE(hasText("Row 1"));
    EXPECT_TRUE(hasText("Row 100"));
    for (const char* name :
         {"English", "Español", "Français", "Русский", "Tiếng Việt", "한국어", "日本語", "Čeština", "Deutsch",
          "Hrvatski", "Bahasa Indonesia", "Italiano", "中文", "ภาษาไทย", "ພາສາລາວ"})
        EXPECT_TRUE(hasText(name)) << name;
}

TEST_F(DemoScene, ControlsDriveTheScene)
{
    World::LoadSceneNow("Demo");
    step(2);
    // Index 0 needs at least one such control in the scene; the test above checks that there is
    // exactly one of each kind.
    Toggle* toggle = everywhere<Toggle>()[0];
    GameObject* smoke = GameObject::Find("Smoke");
    ASSERT_NE(smoke, nullptr);
    toggle->SetIsOn(false);
    EXPECT_FALSE(smoke->activeSelf());
    toggle->SetIsOn(true);
    EXPECT_TRUE(smoke->activeSelf());

    // No frame is stepped between setting a control and reading the result, so the change has to
    // reach the scene within the call itself.
    everywhere<InputField>()[0]->SetText("Ana");
    EXPECT_TRUE(hasText("Hello, Ana"));
    everywhere<Slider>()[0]->SetValue(2);
    EXPECT_TRUE(hasText("2.0x"));
}

TEST_F(DemoScene, ScreenshotShowsSkyPanelAndTitle)
{
    RendererOptions options;
    options.hidden = true;
    options.vsync = false;
    options.targetFrameRate = 0;
    if (!Renderer::Open(options))
        GTEST_SKIP() << "no display to open a window on";
    Canvas::DrawOnRenderer();
    World::LoadSceneNow("Demo");
    step(30);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Renderer::ReadPixels(px, w, h));
    ASSERT_EQ(w, 720);
    ASSERT_EQ(h, 1280);
    // The buffer has four bytes a pixel with the top row first, while callers count y from the
    // bottom, hence the flip. For x = 4, y = 0 in 720 by 1280 the row is 1279 and the index (1279
    // * 720 + 4) * 4 = 3683536. Colours run from 0 to 1 and are scaled to bytes; the fourth byte
    // is not compared.
    auto expectAt = [&](int x, int yFromBottom, Color c, int tolerance) {
        const size_t i =
            (static_cast<size_t>(h - 1 - yFromBottom) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        EXPECT_NEAR(px[i], c.r * 255, tolerance) << x << "," << yFromBottom;
        EXPECT_NEAR(px[i + 1], c.g * 255, tolerance) << x << "," << yFromBottom;
        EXPECT_NEAR(px[i + 2], c.b * 255, tolerance) << x << "," << yFromBottom;
    };
    expectAt(4, h - 1, DemoLayout::skyTop, 4);
    expectAt(4, 0, DemoLayout::skyBottom, 4);
    const int panelTop = static_cast<int>(DemoLayout::panelY + DemoLayout::panelHeight);
    // The title strip is sampled 10 pixels below the panel's top edge and the panel itself 6 above
    // its bottom edge, both 6 in from the left.
    expectAt(static_cast<int>(DemoLayout::panelX) + 6, panelTop - 10, DemoLayout::titleColor, 3);
    expectAt(static_cast<int>(DemoLayout::panelX) + 6, static_cast<int>(DemoLayout::panelY) + 6,
             DemoLayout::panelColor, 3);
    const std::string shot = std::string(TAMBREL_BINARY_DIR) + "/demo-screenshot.png";
    EXPECT_TRUE(Renderer::SaveScreenshot(shot));
    EXPECT_TRUE(std::filesystem::exists(shot));
}
