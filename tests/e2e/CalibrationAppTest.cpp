// The audio offset calibration in the whole app: the settings tab and its offset row tapped by their
// paths, Space pressed on a steady grid and Save; a grid 50 ms later saves an offset 50 ms larger.
// The back key closes the calibration and leaves the menu running.
#include "AppRun.h"

#include <gtest/gtest.h>

#include <string>

using e2e::runApp;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const std::string kOpen =
    R"({"t": 2.5, "tap": "Canvas/Tabs/TabBar/3"},
       {"t": 3.0, "tap": "Canvas/Tabs/TabContent/settings/SettingsTableView/Viewport/Content/Row 4"})";

// Sixteen presses of Space a beat (0.6 s) apart from `first` on, then Save.
std::string tapAndSave(double first)
{
    std::string script = "[" + kOpen;
    for (int k = 0; k < 16; ++k)
        script += R"(, {"t": )" + std::to_string(first + 0.6 * k) + R"(, "key": "Space"})";
    script += R"(, {"t": 14.5, "tap": "Canvas/UIBoxCalibration/Panel/Save"}])";
    return script;
}

int savedOffset(const std::string& name, const std::string& script)
{
    int offset = 1000;
    const auto run = runApp(name, "--quit-after 15.5", script, false, [&](const std::filesystem::path& data) {
        const platform::JSONNode save = e2e::showSave(data);
        const platform::JSONNode value = save.Get("settings").Get("content").Get("audioOffsetMs");
        EXPECT_FALSE(value.IsNone()) << save.ToString();
        offset = value.AsInt();
    });
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.report.Get("screen").Value(), "settings") << run.log;
    return offset;
}

} // namespace

TEST(CalibrationApp, SpaceOnASteadyGridSavesItsLatenessAndALaterGridSavesMore)
{
    // Off the 60 Hz frame grid, so every press of a run falls the same way between two frames.
    const int onTime = savedOffset("calibration-a", tapAndSave(4.008));
    const int later = savedOffset("calibration-b", tapAndSave(4.058));
    ASSERT_GE(onTime, -300);
    ASSERT_LE(onTime, 300);
    EXPECT_EQ(((later - onTime) % 600 + 600) % 600, 50) << onTime << " then " << later;
}

TEST(CalibrationApp, TheOffsetRowOpensTheCalibrationAndTheBackKeyClosesIt)
{
    struct Case {
        std::string script;
        double quitAfter;
        std::string screen;
    };
    for (const Case& c : std::vector<Case>{{"[" + kOpen + "]", 4, "calibration"},
                                           {"[" + kOpen + R"(, {"t": 4, "key": "back"}])", 5, "settings"}}) {
        const auto run = runApp("calibration-back", "--quit-after " + std::to_string(c.quitAfter), c.script);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(run.report.Get("scene").Value(), "Menu") << run.log;
        EXPECT_EQ(run.report.Get("screen").Value(), c.screen) << run.log;
        // The back key went to the calibration; the menu did not quit.
        EXPECT_NEAR(run.report.Get("seconds").AsDouble(), c.quitAfter, kFrame) << c.screen;
    }
}
