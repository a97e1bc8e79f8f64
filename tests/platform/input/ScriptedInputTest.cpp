// Scripted input: timed events read from JSON and fed on the frame their game time is reached.
#include "platform/input/ScriptedInput.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/json/JSONNode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A script becomes Input's source and the game is stepped one sixtieth of a second at a time, with
// touches, keys and text read back after each step. Input, Time and Log are shared static state,
// so SetUp resets the first two and starts a log capture. A test that needs a tap resolver or a
// failure callback sets it before handing the script to Input, which takes ownership; afterwards
// the script is reached through Input::Source().
class Scripted : public ::testing::Test {
protected:
    void SetUp() override
    {
        Input::Reset();
        Time::Reset();
        Log::SetQuiet(true);
        Log::StartCapture();
    }
    void TearDown() override
    {
        Log::StopCapture();
        Input::Reset();
    }
    // One frame as the main loop runs it: input first, with the clock's time before it advances.
    void frame()
    {
        // Frame f, counted from 0, therefore sees the time f/60 s. Advancing first would deliver
        // each event one frame early.
        Input::BeginFrame(Time::timeAsDouble);
        Time::Advance(1.0 / 60.0);
    }
};

TEST_F(Scripted, EventsArriveOnTheFrameTheirTimeIsReached)
{
    // The release at 1.6 s is listed before the press at 1.5 s, so the entries have to be put in
    // time order before they are played.
    Input::SetSource(ScriptedInput::FromText(R"([
        {"t": 1.6, "finger": 0, "x": 360, "y": 200, "down": false},
        {"t": 1.5, "finger": 0, "x": 360, "y": 200, "down": true},
        {"t": 2, "key": "Escape", "down": true},
        {"t": 2, "key": "Escape", "down": false}
    ])"));
    // -1 stands for never seen. Each variable keeps the last frame on which its condition held.
    int began = -1, ended = -1, backDown = -1, backUp = -1;
    for (int f = 0; f < 180; ++f) {
        frame();
        if (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began)
            began = f;
        if (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Ended)
            ended = f;
        if (Input::GetKeyDown(Key::Escape))
            backDown = f;
        if (Input::GetKeyUp(Key::Escape))
            backUp = f;
    }
    EXPECT_EQ(began, 90);              // the frame that starts at 1.5 s
    EXPECT_EQ(Input::touchCount(), 0); // nothing left on screen
    // 1.6 s times 60 frames.
    EXPECT_EQ(ended, 96);
    EXPECT_EQ(backDown, 120);
    // Press and release share the time of 2 s, but the release waits one frame so that the game
    // can see the key down first.
    EXPECT_EQ(backUp, 121);
    // The script was moved into Input, so it has to be fetched back and cast to its own type.
    auto* script = dynamic_cast<ScriptedInput*>(Input::Source());
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->finished());
}

TEST_F(Scripted, ATapInsideOneFrameStillShowsBothPhasesAndEqualTimesKeepTheirOrder)
{
    Input::SetSource(ScriptedInput::FromText(R"([
        {"t": 0.5, "x": 100, "y": 100, "down": true},
        {"t": 0.5, "x": 100, "y": 100, "down": false},
        {"t": 0.51, "x": 100, "y": 100, "down": true},
        {"t": 0.56, "x": 130, "y": 100},
        {"t": 0.6, "text": "hi"},
        {"t": 0.7, "key": "Space"},
        {"t": 0.8, "cancel": true}
    ])"));
    // Thirty frames reach 29/60 s, just short of the first event at 0.5 s.
    for (int f = 0; f < 30; ++f)
        frame();
    frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    frame();
    // The release is also due at 0.5 s but is held back one frame, or the tap would begin and end
    // unseen.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began); // 0.51 waited behind the up
    frame();
    // This frame starts at 0.55 s, before the move at 0.56 s is due.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    frame();
    // An entry with a position and no "down" moves the finger that is already on the screen.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(130, 100));
    bool sawText = false, sawSpace = false, sawCancel = false;
    // These frames run from about 0.58 s to 1.07 s and so take in the text, the key and the
    // cancel.
    for (int f = 0; f < 30; ++f) {
        frame();
        sawText |= Input::inputString() == "hi";
        sawSpace |= Input::GetKeyDown(Key::Space);
        for (const Touch& t : Input::touches())
            sawCancel |= t.phase == TouchPhase::Canceled;
    }
    EXPECT_TRUE(sawText);
    EXPECT_TRUE(sawSpace);
    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Scripted, SpaceHoldsAFingerLowOnTheScreenWhenTheGameSaysItIsATap)
{
    // Elsewhere (a menu) Space is only the key.
    Input::SetSource(ScriptedInput::FromText(R"([
        {"t": 0, "key": "Space", "down": true},
        {"t": 0.05, "key": "Space", "down": false}
    ])"));
    frame();
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_EQ(Input::touchCount(), 0);
    for (int f = 0; f < 6; ++f)
        frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // The second script counts from 0 again, so the clock goes back as well. Otherwise both its
    // entries would be overdue on the first frame.
    Input::Reset();
    Time::Reset();
    Input::SetSpaceIsTap(true);
    Input::SetSource(ScriptedInput::FromText(R"([
        {"t": 0, "key": "Space", "down": true},
        {"t": 0.1, "key": "Space", "down": false}
    ])"));
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    const Touch t = Input::GetTouch(0);
    // Space uses a finger id of its own, which lets it be told from a real touch.
    EXPECT_EQ(t.fingerId, Input::SpaceFingerId);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Input::SpaceTouchPosition());
    // y grows upwards from the bottom edge, so the lowest quarter holds the smallest values.
    EXPECT_LT(t.position.y, Input::screenSize().y * 0.25f);
    EXPECT_TRUE(Input::GetKey(Key::Space));
    frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // Two frames have run already, so the last of these five is frame 6, at 6/60 s.
    for (int f = 0; f < 5; ++f) // the frame that starts at 0.1 s
        frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
}

TEST_F(Scripted, BadEntriesAreSkippedWithALogLine)
{
    // The log numbers entries by their place in the array, counted from 0. Entry 0 has no time,
    // entry 2 has a time but nothing to do, and entry 3 is not an object.
    ScriptedInput script(JSONNode::Parse(R"([
        {"finger": 0, "down": true},
        {"t": 1, "key": "Hyper", "down": true},
        {"t": 1},
        "tap",
        {"t": 2, "key": "Escape"}
    ])"));
    ASSERT_EQ(script.entries().size(), 1u);
    EXPECT_EQ(script.entries()[0].key, Key::Escape);
    EXPECT_TRUE(Log::Contains("entry 0 skipped"));
    EXPECT_TRUE(Log::Contains("unknown key \"Hyper\""));
    EXPECT_TRUE(Log::Contains("entry 2 skipped"));
    EXPECT_TRUE(Log::Contains("entry 3 skipped"));
}

TEST_F(Scripted, FilesThatCannotBeUsedGiveNoSource)
{
    EXPECT_EQ(ScriptedInput::FromFile("/nonexistent/touches.json"), nullptr);
    EXPECT_TRUE(Log::Contains("Input script couldn't be read"));
    const std::string path = ::testing::TempDir() + "script-not-array.json";
    {
        // The inner block closes the stream, so the text is on disk before FromFile opens it.
        std::ofstream out(path);
        // Valid JSON, but an object where a list of entries is needed.
        out << R"({"t": 1})";
    }
    EXPECT_EQ(ScriptedInput::FromFile(path), nullptr);
    EXPECT_TRUE(Log::Contains("Input script is not a JSON array"));
    {
        std::ofstream out(path);
        out << R"([{"t": 0, "finger": 2, "x": 5, "y": 6, "down": true}])";
    }
    auto script = ScriptedInput::FromFile(path);
    ASSERT_NE(script, nullptr);
    // Counts the entries not yet played; nothing has been fed, so the only one is left.
    EXPECT_EQ(script->remaining(), 1);
    std::remove(path.c_str());
}

TEST_F(Scripted, TapEntriesNameAPathAndMixWithTheOtherKinds)
{
    using Kind = ScriptedInput::Entry::Kind;
    // Written out of time order. The two taps at 3.2 s must keep their order from the text after
    // sorting.
    ScriptedInput script(JSONNode::Parse(R"([
        {"t": 3.2, "tap": "Canvas/Tabs/TabBar/1"},
        {"t": 1, "x": 10, "y": 20, "down": true},
        {"t": 3.2, "tap": "Canvas/Play", "finger": 2},
        {"t": 2, "key": "back"},
        {"t": 2.5, "key": "back", "down": true}
    ])"));
    struct Expected {
        double t;
        Kind kind;
        std::string path;
        int finger;
    };
    // A key without "down" is a full press and release, while one with "down" is a single edge.
    // The finger is 0 where none is named.
    const std::vector<Expected> expected{{1, Kind::Pointer, "", 0},
                                         {2, Kind::KeyPress, "", 0},
                                         {2.5, Kind::Key, "", 0},
                                         {3.2, Kind::Tap, "Canvas/Tabs/TabBar/1", 0},
                                         {3.2, Kind::Tap, "Canvas/Play", 2}};
    ASSERT_EQ(script.entries().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& e = script.entries()[i];
        EXPECT_DOUBLE_EQ(e.t, expected[i].t) << i;
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        EXPECT_EQ(e.path, expected[i].path) << i;
        EXPECT_EQ(e.finger, expected[i].finger) << i;
    }
    // "back" is a phone's back button.
    EXPECT_EQ(script.entries()[1].key, Key::Back);
    EXPECT_EQ(script.entries()[2].key, Key::Back);
}

TEST_F(Scripted, MalformedTapEntriesAreSkippedWithALogLine)
{
    ScriptedInput script(JSONNode::Parse(R"([
        {"t": 1, "tap": ""},
        {"t": 1, "tap": 3},
        {"t": 1, "tap": {"path": "Canvas"}},
        {"tap": "Canvas/Play"},
        {"t": 2, "tap": "Canvas/Play"}
    ])"));
    ASSERT_EQ(script.entries().size(), 1u);
    EXPECT_EQ(script.entries()[0].path, "Canvas/Play");
    // Each line must carry the reason too, so a bad path and a missing time stay distinguishable
    // to whoever wrote the script.
    for (const char* line :
         {"entry 0 skipped (\"tap\" is not a path)", "entry 1 skipped (\"tap\" is not a path)",
          "entry 2 skipped (\"tap\" is not a path)", "entry 3 skipped (no time \"t\")"})
        EXPECT_TRUE(Log::Contains(line)) << line;
}

TEST_F(Scripted, ATapIsResolvedWhenItsTimeComesAndPlaysADownAndAnUp)
{
    auto script = ScriptedInput::FromText(R"([{"t": 0.5, "tap": "Canvas/Play"}])");
    std::vector<double> askedAt;
    // Called with the path when the tap is due. It fills in the screen position and returns
    // whether the object was found.
    script->SetTapResolver([&](const std::string& path, Vector2& screen, std::string&) {
        askedAt.push_back(Time::timeAsDouble);
        // Where the object stands at that moment.
        screen = Vector2(100 + static_cast<float>(Time::timeAsDouble) * 10, 300);
        return path == "Canvas/Play";
    });
    Input::SetSource(std::move(script));
    for (int f = 0; f < 30; ++f)
        frame();
    // Loading the script and waiting for its time must not ask for the position, since the object
    // may still move or not exist yet.
    EXPECT_TRUE(askedAt.empty());
    frame();
    ASSERT_EQ(askedAt.size(), 1u);
    EXPECT_NEAR(askedAt[0], 0.5, 1e-9);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // 100 + 0.5 * 10 = 105, the position at the moment of the tap.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(105, 300));
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The release reuses the position of the press. Asking again one frame later would have given
    // about 105.17.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(105, 300));
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(askedAt.size(), 1u);
    auto* played = dynamic_cast<ScriptedInput*>(Input::Source());
    EXPECT_TRUE(played->finished());
    EXPECT_TRUE(played->failure().empty());
}

TEST_F(Scripted, AnUnknownTapPathStopsTheScriptWithAnErrorNamingThePath)
{
    auto script = ScriptedInput::FromText(R"([
        {"t": 0.1, "key": "Escape"},
        {"t": 0.2, "tap": "Canvas/Tabs/TabBar/9"},
        {"t": 0.3, "key": "Space"}
    ])");
    // The text written to problem becomes the end of the failure message checked below.
    script->SetTapResolver([](const std::string&, Vector2&, std::string& problem) {
        problem = "nothing in the scene has that path";
        return false;
    });
    std::vector<std::string> failures;
    script->onFailure = [&](const std::string& why) { failures.push_back(why); };
    Input::SetSource(std::move(script));
    bool sawBack = false, sawSpace = false;
    // Sixty frames cover a full second, well past the key at 0.3 s, so its absence isn't for lack
    // of time.
    for (int f = 0; f < 60; ++f) {
        frame();
        sawBack |= Input::GetKeyDown(Key::Escape);
        sawSpace |= Input::GetKeyDown(Key::Space);
        EXPECT_EQ(Input::touchCount(), 0);
    }
    EXPECT_TRUE(sawBack);
    EXPECT_FALSE(sawSpace); // nothing after the failed tap is played
    // The callback fires once, although the script stays in place and is asked again on the frames
    // that follow.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0],
              "cannot tap \"Canvas/Tabs/TabBar/9\" at 0.2 s: nothing in the scene has that path");
    auto* played = dynamic_cast<ScriptedInput*>(Input::Source());
    EXPECT_EQ(played->failure(), failures[0]);
    // A script that failed doesn't count as finished, so a run waiting for the end has to look at
    // failure() as well.
    EXPECT_FALSE(played->finished());
    EXPECT_TRUE(Log::Contains("Input script: cannot tap \"Canvas/Tabs/TabBar/9\""));
}

TEST_F(Scripted, WithoutAResolverATapFails)
{
    auto script = ScriptedInput::FromText(R"([{"t": 0, "tap": "Canvas/Play"}])");
    Input::SetSource(std::move(script));
    frame();
    auto* played = dynamic_cast<ScriptedInput*>(Input::Source());
    // Only the path is looked for, as the message must tell which tap could not be played.
    EXPECT_NE(played->failure().find("\"Canvas/Play\""), std::string::npos) << played->failure();
    EXPECT_EQ(Input::touchCount(), 0);
}

} // namespace

TEST_F(Scripted, AWaitHoldsTheScriptWhileItsPathIsOnScreenAndLaterEntriesMoveOn)
{
    auto script = ScriptedInput::FromText(
        R"([{"t": 0.1, "waitWhile": "Canvas/Busy"}, {"t": 0.2, "text": "after"}, {"t": 0, "waitWhile": ""}])");
    double busyUntil = 1.0;
    // The resolver used for taps also answers for waits: true means the path is still on screen,
    // and the script stays held.
    script->SetTapResolver([&](const std::string& path, Vector2& screen, std::string&) {
        screen = Vector2(0, 0);
        return path == "Canvas/Busy" && Time::timeAsDouble < busyUntil;
    });
    EXPECT_EQ(script->entries().size(), 2u); // the empty path is skipped
    Input::SetSource(std::move(script));
    std::vector<double> typedAt;
    for (int f = 0; f < 120; ++f) {
        // The frame helper advances the clock after feeding input, so the time noted below is one
        // frame later than the time the text was delivered at.
        frame();
        if (!Input::inputString().empty())
            typedAt.push_back(Time::timeAsDouble);
    }
    // Held from 0.1 s until the path went at 1 s, the text comes 0.1 s after the wait ended.
    ASSERT_EQ(typedAt.size(), 1u);
    // The text was due 0.1 s after the wait's own time, and that gap is kept: 1.0 + 0.1 = 1.1 s,
    // plus the frame already advanced. The tolerance is one and a half frames.
    EXPECT_NEAR(typedAt[0], 1.1 + 1.0 / 60.0, 1.5 / 60.0);
}
