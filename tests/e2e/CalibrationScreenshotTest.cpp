// The audio offset calibration as a player sees it, under a virtual display, in English and Korean:
// the settings tab and its offset row are tapped by their paths and the screenshot shows the box with
// its pad and its Cancel and Save buttons. The pictures stay in the build folder
// (screenshots/calibration-en.png, calibration-ko.png) for a look.
#include "Screenshot.h"

#include <gtest/gtest.h>

using e2e::Near;
using e2e::Pixel;
using platform::Color;

namespace {

std::shared_ptr<platform::Texture2D> shoot(const std::string& code, const std::string& locale)
{
    return e2e::Shoot("calibration", code, locale, R"([{"t": 2.5, "tap": "Canvas/Tabs/TabBar/3"},
        {"t": 3, "tap": "Canvas/Tabs/TabContent/settings/SettingsTableView/Viewport/Content/Row 4"}])",
                      3.8);
}

} // namespace

TEST(CalibrationScreenshot, TheBoxShowsItsPadAndButtonsInEnglishAndKorean)
{
    if (!e2e::HasVirtualDisplay())
        FAIL() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    const Color save = Color::FromHex(0xFFC857), button = Color::FromHex(0x3A3F73),
                pad = Color::FromHex(0x2A2D5A);
    auto english = shoot("en", "en_US.UTF-8");
    auto korean = shoot("ko", "ko_KR.UTF-8");
    for (const auto& shot : {english, korean}) {
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->width, 720);
        ASSERT_EQ(shot->height, 1280);
        // The left ends of Cancel and Save, clear of their labels, and the pad beside its label.
        EXPECT_TRUE(Near(Pixel(*shot, 60, 96), button));
        EXPECT_TRUE(Near(Pixel(*shot, 400, 96), save));
        EXPECT_TRUE(Near(Pixel(*shot, 240, 405), pad));
    }
    // The labels differ between the languages: somewhere along the Save button's middle row.
    int differing = 0;
    for (float x = 420; x < 640; x += 2)
        differing += Near(Pixel(*english, x, 96), Pixel(*korean, x, 96)) ? 0 : 1;
    EXPECT_GT(differing, 0);
}
