// The login box as a player sees it, under a virtual display, in English and Vietnamese: the game
// starts, the header's player button is tapped by its path, and the screenshot shows the box with
// its sign-in and Facebook buttons over the menu. The pictures stay in the build folder
// (screenshots/login-en.png, login-vi.png) for a look.
#include "Screenshot.h"

#include <gtest/gtest.h>

using e2e::Near;
using e2e::Pixel;
using platform::Color;

namespace {

std::shared_ptr<platform::Texture2D> shoot(const std::string& code, const std::string& locale)
{
    return e2e::Shoot("login", code, locale, R"([{"t": 2.5, "tap": "Canvas/Header/Player"}])", 3);
}

} // namespace

TEST(LoginScreenshot, TheBoxShowsItsButtonsInEnglishAndVietnamese)
{
    if (!e2e::HasVirtualDisplay())
        FAIL() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    const Color signIn = Color::FromHex(0xFF5C8A), facebook = Color::FromHex(0x1877F2);
    auto english = shoot("en", "en_US.UTF-8");
    auto vietnamese = shoot("vi", "vi_VN.UTF-8");
    for (const auto& shot : {english, vietnamese}) {
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->width, 720);
        ASSERT_EQ(shot->height, 1280);
        // The left ends of the two wide buttons, clear of their labels.
        EXPECT_TRUE(Near(Pixel(*shot, 110, 1280 - 660), signIn));
        EXPECT_TRUE(Near(Pixel(*shot, 110, 1280 - 878), facebook));
    }
    // The labels differ between the languages: somewhere along the sign-in button's middle row.
    int differing = 0;
    for (float x = 160; x < 560; x += 2)
        differing += Near(Pixel(*english, x, 1280 - 660), Pixel(*vietnamese, x, 1280 - 660)) ? 0 : 1;
    EXPECT_GT(differing, 0);
}
