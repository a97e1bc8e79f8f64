// The replay file: what a recording writes reads back the same, and what cannot be played again is
// refused with why.
#include "game/replay/Replay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <functional>

using namespace platform;

namespace {

// One replay with all the parts the tests need: a pointer going down and up, a move, a key and a
// cancel, on three screens. The refusal test edits its written text by exact match, so a changed
// value here needs the same change there.
Replay sample()
{
    Replay r;
    // The largest seed that can be read; one more is refused below.
    r.seed = 4294967295u;
    r.songId = "3";
    r.song = JSONNode::Parse(R"({"IdMusic":"3","Name":"Neon Tide","Data":"songs/neon-tide.mid"})");
    r.chartMd5 = "0123456789abcdef0123456789abcdef";
    r.audioMd5 = "fedcba9876543210fedcba9876543210";
    r.completed = true;
    r.score = 4321;
    r.stars = 3;
    r.landings = 77;
    // `playing` follows from the screen: true for "game", false for "tap_to_start" and "pause".
    // The step is not given, so it keeps its default.
    auto event = [](double t, const char* screen, double wait, InputEvent in) {
        return ReplayEvent{t, screen, wait, std::string(screen) == "game", in};
    };
    r.events = {
        event(0, "tap_to_start", 1.35, {InputEvent::Type::Pointer, 0, {360, 192}, true, Key::Escape}),
        event(2.400000125169754, "game", 2.4,
              {InputEvent::Type::Move, 0, {361.5f, 190.25f}, false, Key::Escape}),
        event(2.5, "game", 2.5, {InputEvent::Type::Pointer, 1, {360, 192}, false, Key::Escape}),
        event(3.1, "game", 3.1, {InputEvent::Type::Key, 0, {0, 0}, true, Key::Escape}),
        event(3.1, "pause", 0.75, {InputEvent::Type::Cancel, 0, {0, 0}, false, Key::Escape}),
    };
    // The steps agree with the event times at 120 steps a second: 2.4 * 120 = 288 and 2.5 * 120 =
    // 300.
    r.events[1].step = 288;
    r.events[2].step = 300;
    // A device's uneven steps between runs of the game clock's own.
    r.clockStep = 1.0 / 120;
    // Written as runs of equal steps, this makes five: the first three together, then
    // 0.0071234567891234, 0, 0.0412 and the last 1/120 by itself. Counted from 0, the 0.0412 is
    // run 3, which the refusals below rely on. A step of 0 is valid.
    r.clock = {1.0 / 120, 1.0 / 120, 1.0 / 120, 0.0071234567891234, 0, 0.0412, 1.0 / 120};
    return r;
}

} // namespace

TEST(Replay, WhatIsWrittenReadsBackTheSame)
{
    const Replay original = sample();
    Replay back;
    std::string error;
    ASSERT_TRUE(Replay::Parse(original.ToJson(), back, error)) << error;
    // Comparing the written texts also covers the fields that are not checked one by one below,
    // such as the hashes and the result.
    EXPECT_EQ(back.ToJson(), original.ToJson());
    EXPECT_EQ(back.seed, original.seed);
    EXPECT_EQ(back.song.Get("Name").Value(), "Neon Tide");
    ASSERT_EQ(back.events.size(), original.events.size());
    for (size_t i = 0; i < back.events.size(); ++i) {
        SCOPED_TRACE(i);
        const ReplayEvent &a = back.events[i], &b = original.events[i];
        // Times to the last bit: a playback compares them with the song clock.
        EXPECT_EQ(a.t, b.t);
        EXPECT_EQ(a.wait, b.wait);
        EXPECT_EQ(a.screen, b.screen);
        EXPECT_EQ(a.playing, b.playing);
        EXPECT_EQ(a.step, b.step);
        EXPECT_EQ(a.input.type, b.input.type);
        EXPECT_EQ(a.input.fingerId, b.input.fingerId);
        EXPECT_EQ(a.input.position, b.input.position);
        EXPECT_EQ(a.input.down, b.input.down);
        EXPECT_EQ(a.input.key, b.input.key);
    }
    EXPECT_EQ(back.clock, original.clock);
    EXPECT_EQ(back.clockStep, original.clockStep);
    // Fixes the written form: three equal steps become one [advance, count] pair, with enough
    // digits to read back the same double.
    EXPECT_NE(original.ToJson().find(R"("clock":[[0.008333333333333333,3],)"), std::string::npos);
}

// A file of the first version has neither the clock's steps nor the events' steps: it plays on the
// game clock, its events going by their song time.
TEST(Replay, AFileOfTheFirstVersionReadsWithoutTheClocksSteps)
{
    Replay old = sample();
    old.version = 1;
    old.clock.clear();
    for (ReplayEvent& e : old.events)
        e.step = -1;
    const std::string text = old.ToJson();
    Replay back;
    std::string error;
    // Cuts the text off before its "clock" list and closes the object again. The closing quote in
    // the pattern keeps it from matching "clockStep".
    ASSERT_TRUE(Replay::Parse(text.substr(0, text.find(R"(,"clock")")) + "}", back, error)) << error;
    EXPECT_EQ(back.version, 1);
    EXPECT_TRUE(back.clock.empty());
    // -1 marks an event without a step of its own.
    for (const ReplayEvent& e : back.events)
        EXPECT_EQ(e.step, -1);
    EXPECT_EQ(back.events[1].t, 2.400000125169754);
}

TEST(Replay, WhatCannotBePlayedAgainIsRefusedWithWhy)
{
    const std::string good = sample().ToJson();
    // Replaces the first match only. If the text is not found the test fails there, so a change in
    // the written form cannot leave a case running on an unaltered replay.
    auto swap = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        std::string error;
    };
    // Each case breaks one thing in a replay that otherwise reads. Events and clock runs count
    // from 0 in the messages, and the first match decides which one is hit: "Escape" is first
    // written in event 3, the key press. In the 1e999 case the added "x" takes over the old seed
    // number, so the overflowing number is the only thing wrong.
    for (const Case& c : std::vector<Case>{
             {good.substr(0, good.size() - 1), "the replay file is cut short (truncated)"},
             {good.substr(0, 40), "the replay file is cut short (truncated)"},
             {swap(R"("seed":)", R"("seed":1e999,"x":)"),
              "the replay file is damaged (it does not read as JSON)"},
             {"", "the file is not a replay (no JSON object)"},
             {R"([{"t":1,"x":1,"y":2,"down":true}])", "the file is not a replay (no JSON object)"},
             {swap(R"("format":"tambrel-replay")", R"("format":"other")"),
              R"(the file is not a replay ("format" is not "tambrel-replay"))"},
             {swap(R"("version":3)", R"("version":4)"),
              "the replay is of format version 4, newer than this game reads (3)"},
             {swap(R"("version":3)", R"("version":"one")"), "the replay has no format version"},
             {swap(R"("step":288)", R"("step":-1)"),
              R"(the replay's event 1 has a "step" that is no whole number from 0 on)"},
             {swap(R"("step":300)", R"("step":3.5)"),
              R"(the replay's event 2 has a "step" that is no whole number from 0 on)"},
             {swap(R"("clockStep":0.008333333333333333)", R"("clockStep":-1)"),
              R"(the replay's "clockStep" is no length of a step)"},
             {swap(R"("clock":[[)", R"("clock":[7,[)"), "the replay's clock run 0 is not [advance, count]"},
             {swap(R"(0.0412,1])", R"(0.0412,0])"), "the replay's clock run 3 is not [advance, count]"},
             {swap(R"(0.0412,1])", R"(0.0412,1e12])"), "the replay's clock run 3 is not [advance, count]"},
             {swap(R"("clock":[[)", R"("clock":"steps","steps":[[)"),
              R"(the replay's "clock" is not a list)"},
             {swap(R"("seed":4294967295)", R"("seed":4294967296)"),
              "the replay has no seed from 0 to 4294967295"},
             {swap(R"("chartMd5":"0123456789abcdef0123456789abcdef")", R"("chartMd5":"")"),
              "the replay lacks its song record, content hashes or events"},
             {swap(R"("touch":"began")", R"("touch":"pressed")"),
              R"(the replay's event 0 has the touch phase "pressed" (began, moved or ended))"},
             {swap(R"("key":"Escape")", R"("key":"Meta")"),
              R"(the replay's event 3 is a key without a known "key" name and a bool "down")"},
             {swap(R"("screen":"game","wait":2.4,"playing":true,)", R"("wait":2.4,)"),
              R"(the replay's event 1 needs a number "t", a number "wait" and a "screen")"},
             {swap(R"("cancel":true)", R"("nothing":true)"),
              "the replay's event 4 is neither a touch, a key nor a cancel"},
         }) {
        SCOPED_TRACE(c.text.substr(0, 120));
        Replay out;
        std::string error;
        EXPECT_FALSE(Replay::Parse(c.text, out, error));
        // The whole message is compared, since it is how a player learns why the file was refused.
        EXPECT_EQ(error, c.error);
    }
}

// A replay file is read only when it is a regular file within the cap: a pipe is never waited on, a
// device never read without end, and a file far larger than any run records is refused unread, so
// a crafted replay cannot take the game's memory.
TEST(Replay, OnlyARegularFileWithinTheCapIsRead)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("tambrel-replay-files-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Opening a pipe to read normally blocks until someone opens it to write, and nobody does
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    // The link has an ordinary name but leads to a device that never reaches an end, so the check
    // has to look at what the link points to.
    fs::create_symlink("/dev/zero", dir / "zero.json");
    std::ofstream(dir / "huge.json") << "{";
    // The stream above was a temporary and is already closed. Growing the file fills it with zeros
    // up to 64 MiB, without the test writing them out.
    fs::resize_file(dir / "huge.json", 64u * 1024 * 1024);
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : {"pipe.json", "zero.json", "huge.json", "missing.json"}) {
        Replay replay;
        std::string error;
        EXPECT_FALSE(Replay::Load((dir / name).string(), replay, error)) << name;
        // A missing file gets the same kind of message as the three that exist but may not be
        // read.
        EXPECT_NE(error.find("cannot be read"), std::string::npos) << name << ": " << error;
    }
    // The limit covers all four loads together and catches one that reads on for long before it
    // gives up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    fs::remove_all(dir);
}
