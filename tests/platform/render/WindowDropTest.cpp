// A file dropped onto a real window (hidden) reaches the drop listener with its path, once, and the
// window keeps running. Skipped when no display opens (run it under xvfb-run to have one).
#include "platform/render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

TEST(WindowDrop, ADroppedFileReachesTheListenerWithItsPath)
{
    RendererOptions options;
    options.width = 160;
    options.height = 240;
    options.hidden = true;
    options.targetFrameRate = 0;
    if (!Renderer::Open(options))
        GTEST_SKIP() << "no display to open a window on";
    std::vector<std::string> dropped;
    Renderer::SetDropListener([&](const std::string& path) { dropped.push_back(path); });

    SDL_Event drop{};
    drop.type = SDL_DROPFILE;
    drop.drop.file = SDL_strdup("/home/player/Music/My Favourite Song.mp3");
    ASSERT_EQ(SDL_PushEvent(&drop), 1);
    EXPECT_TRUE(Renderer::PumpEvents());
    EXPECT_TRUE(Renderer::PumpEvents());

    Renderer::SetDropListener({});
    Renderer::Close();
    EXPECT_EQ(dropped, (std::vector<std::string>{"/home/player/Music/My Favourite Song.mp3"}));
}
