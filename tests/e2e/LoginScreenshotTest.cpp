// The login box as a player sees it, under a virtual display, in English and Vietnamese: the game
// starts, the header's player button is tapped by its path, and the screenshot shows the box with
// its sign-in and Facebook buttons over the menu. The pictures stay in the build folder
// (screenshots/login-en.png, login-vi.png) for a look.
#include "platform/core/Math.h"
#include "platform/ui/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Color;

namespace {

// Canvas units on the 720×1280 reference, origin bottom left; texture rows run top to bottom.
Color pixel(const platform::Texture2D& t, float canvasX, float canvasY)
{
    const int x = static_cast<int>(canvasX / 720.0f * t.width);
    const int y = t.height - 1 - static_cast<int>(canvasY / 1280.0f * t.height);
    const size_t i = (static_cast<size_t>(y) * t.width + x) * 4;
    return {t.rgba[i] / 255.0f, t.rgba[i + 1] / 255.0f, t.rgba[i + 2] / 255.0f, 1};
}

bool near(const Color& a, const Color& b)
{
    return std::abs(a.r - b.r) < 0.06f && std::abs(a.g - b.g) < 0.06f && std::abs(a.b - b.b) < 0.06f;
}

std::shared_ptr<platform::Texture2D> shoot(const std::string& code, const std::string& locale)
{
    const fs::path dir =
        fs::temp_directory_path() / ("tambrel-login-shot-" + std::to_string(getpid()) + code);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.json") << R"([{"t": 2.5, "tap": "Canvas/Header/Player"}])";
    const fs::path shots = fs::path(TAMBREL_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    const fs::path shot = shots / ("login-" + code + ".png");
    fs::remove(shot);
    const std::string command = "LANG=" + locale + " LC_ALL=" + locale +
                                " LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 720x1280x24' " +
                                TAMBREL_BINARY_DIR + "/bin/tambrel --data-dir " + (dir / "data").string() +
                                " --script " + (dir / "script.json").string() + " --screenshot " +
                                shot.string() + " --at 3 > " + (dir / "log.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    fs::remove_all(dir);
    return platform::Texture2D::LoadFile(shot.string());
}

} // namespace

TEST(LoginScreenshot, TheBoxShowsItsButtonsInEnglishAndVietnamese)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const Color signIn = Color::FromHex(0xFF5C8A), facebook = Color::FromHex(0x1877F2);
    auto english = shoot("en", "en_US.UTF-8");
    auto vietnamese = shoot("vi", "vi_VN.UTF-8");
    for (const auto& shot : {english, vietnamese}) {
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->width, 720);
        ASSERT_EQ(shot->height, 1280);
        // The left ends of the two wide buttons, clear of their labels.
        EXPECT_TRUE(near(pixel(*shot, 110, 1280 - 660), signIn));
        EXPECT_TRUE(near(pixel(*shot, 110, 1280 - 878), facebook));
    }
    // The labels differ between the languages: somewhere along the sign-in button's middle row.
    int differing = 0;
    for (float x = 160; x < 560; x += 2)
        differing += near(pixel(*english, x, 1280 - 660), pixel(*vietnamese, x, 1280 - 660)) ? 0 : 1;
    EXPECT_GT(differing, 0);
}
