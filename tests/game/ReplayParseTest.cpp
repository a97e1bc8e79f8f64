// The replay reader on files nobody here wrote (the faults the replay fuzzer in fuzz/replay found
// and the shapes it was seeded towards): every one is refused with why or read into events the
// game can feed back, never a crash or a touch at infinity.
#include "game/replay/Replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string replayWith(const std::string& events)
{
    return R"({"format":"tambrel-replay","version":1,"seed":7,"songId":"1","chartMd5":"ab","audioMd5":"cd",)"
           R"("song":{"IdMusic":"1"},"result":{"completed":false,"score":0,"stars":0,"landings":0},"events":[)" +
           events + "]}";
}

std::string touch(const std::string& finger, const std::string& x, const std::string& y)
{
    return R"({"t":1,"screen":"game","wait":1,"playing":true,"touch":"began","finger":)" + finger +
           R"(,"x":)" + x + R"(,"y":)" + y + "}";
}

TEST(ReplayParse, ATouchOutsideWhatTheGameCanHoldIsRefused)
{
    const std::string why =
        R"(the replay's event 0 is a touch without a whole number "finger" and a screen point "x", "y")";
    struct Case {
        std::string event;
        std::string error; // empty: read
    };
    for (const Case& c : std::vector<Case>{
             // Found by the fuzzer: a double that no float holds became a touch at infinity.
             {touch("0", "360", "1922222222222222222222222222222222222222222"), why},
             {touch("0", "-1e39", "190"), why},
             {touch("0", "3.4e38", "-3.4e38"), ""},
             {touch("1.5", "360", "190"), why},
             {touch("1e12", "360", "190"), why},
             {touch("\"0\"", "360", "190"), why},
             {touch("-1", "0", "0"), ""},
         }) {
        SCOPED_TRACE(c.event);
        Replay out;
        std::string error;
        EXPECT_EQ(Replay::Parse(replayWith(c.event), out, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        for (const ReplayEvent& e : out.events) {
            EXPECT_TRUE(std::isfinite(e.input.position.x));
            EXPECT_TRUE(std::isfinite(e.input.position.y));
        }
    }
}

TEST(ReplayParse, HostileShapesAreRefusedOrReadWhole)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += (i ? "," : "") + touch("0", std::to_string(i % 720), "190");
    const std::string hugeScreen = R"({"t":1,"screen":")" + std::string(4 << 20, 's') +
                                   R"(","wait":1,"touch":"ended","finger":0,"x":1,"y":2})";

    Replay out;
    std::string error;
    EXPECT_FALSE(Replay::Parse(deep, out, error));
    EXPECT_EQ(error, "the file is not a replay (no JSON object)");
    EXPECT_FALSE(Replay::Parse(replayWith(R"({"t":1,"screen":"game","wait":)" + deep + "}"), out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(
        Replay::Parse(replayWith(R"({"t":NaN,"screen":"game","wait":1,"cancel":true})"), out, error));
    EXPECT_FALSE(
        Replay::Parse(replayWith(R"({"t":1e999,"screen":"game","wait":1,"cancel":true})"), out, error));
    EXPECT_FALSE(error.empty());

    ASSERT_TRUE(Replay::Parse(replayWith(many), out, error)) << error;
    EXPECT_EQ(out.events.size(), 20000u);
    ASSERT_TRUE(Replay::Parse(replayWith(hugeScreen), out, error)) << error;
    EXPECT_EQ(out.events[0].screen.size(), size_t(4 << 20));
}

} // namespace
