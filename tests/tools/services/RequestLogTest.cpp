// The admin request log's ring: what it keeps, in which order, and that writers at once leave it whole.
#include "tools/services/RequestLog.h"
#include "tools/services/Json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <thread>
#include <vector>

using namespace services;

namespace {

// Text that does not parse becomes a null Json, which differs from an empty array, so broken
// output cannot pass for an empty log.
Json entries(const RequestLog& log)
{
    std::optional<Json> parsed = parseJson(log.toJsonText());
    return parsed ? *parsed : Json();
}

} // namespace

TEST(ServicesRequestLog, TheRingKeepsTheLastRequestsOldestFirstUntilCleared)
{
    // Ten records go into four places, so a0 to a5 are overwritten and a6 to a9 stay, with a6
    // first.
    RequestLog log(4);
    EXPECT_EQ(entries(log), Json::array());
    for (int i = 0; i < 10; ++i) {
        const std::string action = "a" + std::to_string(i);
        Fields query{{"n", std::to_string(i)}};
        log.record({"sv2", "GET", "/sv2/index.php", action, KeyState::Valid, &query, nullptr});
    }
    Json kept = entries(log);
    ASSERT_EQ(kept.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(kept[i]["action"], "a" + std::to_string(6 + i));
        // A query is shown as an array of key and value pairs, so [0][1] is the first pair's
        // value.
        EXPECT_EQ(kept[i]["query"][0][1], std::to_string(6 + i));
    }
    log.clear();
    EXPECT_EQ(entries(log), Json::array());
    // With no query and a wrong key, the two form fields appear only as a count, and the submitted
    // value must not turn up anywhere in the log's text.
    Fields form{{"Pwd", "hunter22"}, {"pwd", "x"}};
    log.record({"sv1", "POST", "/p", "insert_user", KeyState::Wrong, nullptr, &form});
    kept = entries(log);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["apiKey"], "wrong");
    EXPECT_EQ(kept[0]["fields"], 2);
    EXPECT_EQ(log.toJsonText().find("hunter22"), std::string::npos);
}

TEST(ServicesRequestLog, LongValuesAndManyFieldsAreCutAndAnInvalidKeyHidesTheQuery)
{
    RequestLog log(2);
    Fields query;
    for (int i = 0; i < 100; ++i)
        query.push_back({"k" + std::to_string(i), std::string(1000, 'v')});
    log.record({std::string(1000, 's'), "GET", std::string(1000, 'p'), std::string(1000, 'a'),
                KeyState::Valid, &query, nullptr});
    log.record({"sv2", "GET", "/x", "get_data_state", KeyState::Missing, &query, nullptr});
    Json kept = entries(log);
    ASSERT_EQ(kept.size(), 2u);
    // The list stops at 32 pairs while the count beside it still reports all 100.
    EXPECT_EQ(kept[0]["query"].size(), 32u);
    EXPECT_EQ(kept[0]["fields"], 100);
    EXPECT_EQ(kept[0]["query"][0][1].get<std::string>(), std::string(256, 'v') + "...");
    // 256 characters are kept and three dots added, which makes 259.
    EXPECT_EQ(kept[0]["server"].get<std::string>().size(), 259u);
    EXPECT_EQ(kept[1]["query"], Json::array()) << "a request without the key keeps only its count";
    EXPECT_EQ(kept[1]["fields"], 100);
}

TEST(ServicesRequestLog, WritersAtOnceLeaveWholeRecordsInOrder)
{
    // Eight writers add 16,000 records to 64 places, so the ring is overwritten 250 times while it
    // is being read.
    RequestLog log(64);
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 2000; ++i) {
                // The same text goes into the action and the query, so a record mixed from two
                // writers would show as a mismatch.
                const std::string value = std::to_string(t) + ":" + std::to_string(i);
                Fields query{{"at", value}};
                log.record({"sv2", "GET", "/p", value, KeyState::Valid, &query, nullptr});
            }
        });
    // Read while they write: every record shown is whole.
    for (int r = 0; r < 20; ++r)
        for (const Json& entry : entries(log))
            EXPECT_EQ(entry["action"], entry["query"][0][1]);
    // The final read waits for every writer, so the ring no longer changes while its order is
    // checked.
    for (std::thread& writer : writers)
        writer.join();
    Json kept = entries(log);
    ASSERT_EQ(kept.size(), 64u);
    // Each writer's own records stay in the order it wrote them.
    std::vector<int> last(8, -1);
    for (const Json& entry : kept) {
        const std::string action = entry["action"];
        // An action such as "3:1999" splits into writer 3 and its record 1999.
        const int t = std::stoi(action.substr(0, action.find(':')));
        const int i = std::stoi(action.substr(action.find(':') + 1));
        // Starting from -1 lets a writer's record 0 pass. Gaps are allowed, since only growth is
        // checked, and a writer with nothing left in the ring is not checked.
        EXPECT_GT(i, last[t]) << action;
        last[t] = i;
    }
}
