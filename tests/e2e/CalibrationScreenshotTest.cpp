// The audio offset calibration as a player sees it, under a virtual display, in English and Korean:
// the settings tab and its offset row are tapped by their paths and the screenshot shows the box with
// its pad and its Cancel and Save buttons. The pictures stay in the build folder
// (screenshots/calibration-en.png, calibration-ko.png) for a look.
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
        fs::temp_directory_path() / ("tambrel-calibration-shot-" + std::to_string(getpid()) + code);
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.json") << R"([{"t": 2.5, "tap": "Canvas/Tabs/TabBar/3"},
        {"t": 3, "tap": "Canvas/Tabs/TabContent/settings/SettingsTableView/Viewport/Content/Row 4"}])";
    const fs::path shots = fs::path(TAMBREL_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    const fs::path shot = shots / ("calibration-" + code + ".png");
    fs::remove(shot);
    const std::string command = "LANG=" + locale + " LC_ALL=" + locale +
                                " LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 720x1280x24' " +
                                TAMBREL_BINARY_DIR + "/bin/tambrel --data-dir " + (dir / "data").string() +
                                " --script " + (dir / "script.json").string() + " --screenshot " +
                                shot.string() + " --at 3.8 > " + (dir / "log.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    fs::remove_all(dir);
    return platform::Texture2D::LoadFile(shot.string());
}

} // namespace

TEST(CalibrationScreenshot, TheBoxShowsItsPadAndButtonsInEnglishAndKorean)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    const Color save = Color::FromHex(0xFFC857), button = Color::FromHex(0x3A3F73),
                pad = Color::FromHex(0x2A2D5A);
    auto english = shoot("en", "en_US.UTF-8");
    auto korean = shoot("ko", "ko_KR.UTF-8");
    for (const auto& shot : {english, korean}) {
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->width, 720);
        ASSERT_EQ(shot->height, 1280);
        // The left ends of Cancel and Save, clear of their labels, and the pad beside its label.
        EXPECT_TRUE(near(pixel(*shot, 60, 96), button));
        EXPECT_TRUE(near(pixel(*shot, 400, 96), save));
        EXPECT_TRUE(near(pixel(*shot, 240, 405), pad));
    }
    // The labels differ between the languages: somewhere along the Save button's middle row.
    int differing = 0;
    for (float x = 420; x < 640; x += 2)
        differing += near(pixel(*english, x, 96), pixel(*korean, x, 96)) ? 0 : 1;
    EXPECT_GT(differing, 0);
}
