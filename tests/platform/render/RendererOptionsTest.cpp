// The renderer without a window: the --window size text, the size assumed while closed, and
// calls that must be harmless before anything is open.
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(RendererOptions, WindowSizeText)
{
    struct Case {
        const char* text;
        bool ok;
        int width, height;
    };
    for (const Case& c : std::vector<Case>{{"720x1280", true, 720, 1280},
                                           {"1080X1920", true, 1080, 1920},
                                           {"x1280", false, 0, 0},
                                           {"720x", false, 0, 0},
                                           {"720", false, 0, 0},
                                           {"0x1280", false, 0, 0},
                                           {"-5x10", false, 0, 0},
                                           {"720x1280px", false, 0, 0},
                                           {"", false, 0, 0}}) {
        SCOPED_TRACE(c.text);
        int w = -1, h = -1;
        EXPECT_EQ(Renderer::ParseSize(c.text, w, h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        } else {
            EXPECT_EQ(w, -1); // left alone on failure
        }
    }
}

TEST(RendererOptions, ClosedRendererKeepsTheConfiguredSize)
{
    EXPECT_FALSE(Renderer::IsOpen());
    EXPECT_EQ(Renderer::width(), 720);
    EXPECT_EQ(Renderer::height(), 1280);
    Renderer::SetDefaultSize(1080, 1920);
    EXPECT_EQ(Renderer::width(), 1080);
    EXPECT_EQ(Renderer::height(), 1920);
    Renderer::SetDefaultSize(0, 100); // ignored
    EXPECT_EQ(Renderer::width(), 1080);

    // Nothing to draw on, nothing to save; no crash either.
    Renderer::RenderFrame();
    EXPECT_FALSE(Renderer::SaveScreenshot("never.png"));
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_FALSE(Renderer::ReadPixels(px, w, h));
    Renderer::Close();
    EXPECT_FALSE(Renderer::IsOpen());
}
