// The API key check, both server roots, the action dispatch, and the request log line.
#include "tools/services/ServicesHarness.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace services;
using namespace services::test;

namespace {

// Runs the services as a process of their own and judges them from outside: by their HTTP replies,
// by the log the admin endpoint returns, and by the access log they leave behind. Ordinary
// requests go through the harness; malformed bytes, kept connections and unfinished bodies are
// written straight to a loopback socket. Each test starts its own harness, so log entries can be
// counted and read by index in the order the requests were made. Text written by the process is
// read after stop(). kIndex ends in "?", so a query is appended to it directly.
const std::string kIndex = "/sv2/api/zuzavaravud/index.php?";

// One raw exchange on a fresh connection: every request of texts goes out on it in turn, each
// answer read before the next is sent.
std::vector<std::string> rawExchange(int port, const std::vector<std::string>& texts)
{
    std::vector<std::string> answers;
    const int fd = connectLoopback(port);
    // A failed connect gives an empty list. Callers assert the number of answers before they index
    // into it.
    if (fd < 0)
        return answers;
    // A receive gives up after five seconds of silence, so services that stop answering fail the
    // test and do not hang it.
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    for (const std::string& text : texts) {
        // Writing to a connection the other side has closed would raise SIGPIPE and end the test
        // process; MSG_NOSIGNAL turns that into an error return. A failed or short send ends the
        // exchange, and the answers read so far are still returned.
        if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
            break;
        answers.push_back(readHttpReply(fd));
    }
    close(fd);
    return answers;
}

// Balanced empty arrays, one inside the other: nested(3) is "[[[]]]". The text is well formed from
// depth 1 up, so a parser that refuses it can do so only for its depth.
std::string nested(size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

TEST(ServicesAccess, EveryKeyedEndpointRefusesAMissingOrWrongKey)
{
    ServicesHarness services;
    const std::string index =
        "/sv2/api/zuzavaravud/index.php?" + ServicesHarness::deviceQuery() + "&action=get_data_state";
    for (const std::string& target :
         {index, std::string("/adsmanager/getdata?appid=x"), std::string("/zelvaneads/getdata?appid=x"),
          std::string("/zelvaneads/clickads?appid=x&adType=rewardedVideo&unit_id=9")}) {
        // An absent key, a wrong one and an empty one are separate cases: an empty header is
        // present, and must be refused like an absent one.
        for (const auto& headers : std::vector<std::vector<std::pair<std::string, std::string>>>{
                 {}, {{"x-api-key", "WRONGKEY0123456789ABCDEFGHIJKLMN"}}, {{"x-api-key", ""}}}) {
            HttpReply reply = services.get(target, headers);
            EXPECT_EQ(reply.status, 401) << target;
            EXPECT_EQ(reply.json()["error"], "invalid_api_key") << target;
        }
        // The same target answers 200 with the right key, so the 401s above came from the key and
        // not from the path or query. For the clickads target this is the one call of four that is
        // accepted, which is the single click counted at the end.
        EXPECT_EQ(services.get(target, {{"x-api-key", kTestApiKey}}).status, 200) << target;
    }
    // The header name is matched in any letter case, as HTTP wants.
    EXPECT_EQ(services.get(index, {{"X-API-KEY", kTestApiKey}}).status, 200);
    // Nothing of a refused call reached the click store.
    EXPECT_EQ(services.get("/__admin/clicks").json().size(), 1u);
}

TEST(ServicesAccess, BothServerRootsAnswerFromTheSameProcess)
{
    ServicesHarness services;
    // The order of this list matters: the first two log entries are checked against it below.
    for (const std::string server : {"sv2", "sv1"}) {
        HttpReply reply =
            services.api("get_data_state", {{"countPlayApp", "1"}, {"LanguageApp", "en"}}, server);
        ASSERT_EQ(reply.status, 200) << server;
        EXPECT_TRUE(reply.json()["data"].is_object()) << server;
    }
    // A base URL without the "api/" segment, or with none at all, reaches the same index.php.
    for (const std::string target : {"/sv2/zuzavaravud/index.php", "/zuzavaravud/index.php"})
        EXPECT_EQ(services.get(target + "?action=get_data_state", {{"x-api-key", kTestApiKey}}).status, 200)
            << target;
    // Another application's name under a known root is not routed, even with a valid key.
    EXPECT_EQ(services.get("/sv2/api/otherapp/index.php?action=get_data_state", {{"x-api-key", kTestApiKey}})
                  .status,
              404);

    Json log = services.get("/__admin/requests").json();
    // The path variants above may be logged too, so the size is a lower bound and just the two
    // oldest entries are read.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0]["server"], "sv2");
    EXPECT_EQ(log[1]["server"], "sv1");
}

TEST(ServicesAccess, UnknownOrMissingActionsGetAJsonError)
{
    ServicesHarness services;
    // Both replies are a 400, so the error text is what tells an unknown action from an absent
    // one.
    HttpReply unknown = services.api("drop_tables");
    EXPECT_EQ(unknown.status, 400);
    EXPECT_EQ(unknown.json()["error"], "unknown_action");
    // The key and the device fields are in place, which leaves the action as the one thing
    // missing.
    HttpReply missing = services.get("/sv2/api/zuzavaravud/index.php?" + ServicesHarness::deviceQuery(),
                                     {{"x-api-key", kTestApiKey}});
    EXPECT_EQ(missing.status, 400);
    EXPECT_EQ(missing.json()["error"], "missing_action");
}

TEST(ServicesAccess, TheRequestLogKeepsTheGamesKeyOrderAndHidesPasswords)
{
    ServicesHarness services;
    // The song-list request exactly as the game writes it, "+" for spaces included.
    std::string query =
        ServicesHarness::deviceQuery() +
        "&action=get_list_songs&limitStart=0&date_last=2025-06-01+12%3A00%3A00&countPlayApp=3&LanguageApp=en";
    ASSERT_EQ(services.get("/sv2/api/zuzavaravud/index.php?" + query, {{"x-api-key", kTestApiKey}}).status,
              200);
    // The password sits in a JSON text inside a form field, so hiding it by the names of form
    // fields alone would miss it.
    services.apiPost("insert_user", {{"jewels", "0"},
                                     {"data_user", R"({"UserName":"ann","Pwd":"hunter22","type":"signup"})"},
                                     {"LevelUnlockAdventure", "1"}});

    Json log = services.get("/__admin/requests").json();
    // The exact count also shows that the call reading the log does not list itself.
    ASSERT_EQ(log.size(), 2u);
    std::vector<std::string> keys;
    // The log gives the query as an array of name and value pairs, which keeps the order in which
    // they were sent; element 0 is the name.
    for (const Json& pair : log[0]["query"])
        keys.push_back(pair[0]);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"platform", "versionCode", "deviceid", "devicename", "resolution",
                                        "CountryCodeDevice", "LanguageDevice", "bundleID", "action",
                                        "limitStart", "date_last", "countPlayApp", "LanguageApp"}));
    // Index 10 is date_last: eight device fields, the action and limitStart come before it. The
    // value is logged decoded, with "+" turned into a space and "%3A" into a colon.
    EXPECT_EQ(log[0]["query"][10][1], "2025-06-01 12:00:00");
    // The log holds the verdict on the key in place of the key itself.
    EXPECT_EQ(log[0]["apiKey"], "valid");
    EXPECT_EQ(log[1]["method"], "POST");
    EXPECT_EQ(log[1]["action"], "insert_user");
    // The log is searched as one text, so a secret is found in whichever field it might turn up.
    const std::string logged = dumpJson(log);
    EXPECT_EQ(logged.find("hunter22"), std::string::npos);
    EXPECT_EQ(logged.find(kTestApiKey), std::string::npos);
}

TEST(ServicesAccess, TheAccessLogIsOneLineARequestWithoutSecretsWhereverItIsWritten)
{
    struct Case {
        std::vector<std::string> args;
        bool toFile;
        bool lines; // whether request lines are expected at all
    };
    // The cases are standard error, a file, and no access log. "{dir}" has to come out as the
    // harness's own directory, since the file is read back from there.
    for (const Case& c : std::vector<Case>{{{"--access-log", "-"}, false, true},
                                           {{"--access-log", "{dir}/access.log"}, true, true},
                                           {{}, false, false}}) {
        ServicesHarness services(c.args);
        services.api("get_list_songs", {{"limitStart", "0"}});
        services.apiPost(
            "insert_user",
            {{"jewels", "0"}, {"data_user", R"({"UserName":"bo","Pwd":"opensesame","type":"signup"})"}});
        services.get("/api/songs/one.mid");
        // The log is read once the process has ended, so no line can still be on its way.
        ASSERT_TRUE(services.stop());

        std::string log = services.stderrText();
        if (c.toFile) {
            // The file's text replaces what came from standard error, so the checks below look at
            // the place the case names.
            std::ifstream in(services.dir() / "access.log");
            log.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::string where = c.args.empty() ? "off" : c.args[1];
        // One comparison serves all three cases: a line must be found exactly when c.lines is
        // true, so with logging off its presence is the failure. The space after the status stops
        // a longer number from matching.
        for (const char* line :
             {"GET /sv2/api/zuzavaravud/index.php get_list_songs 200 ",
              "POST /sv2/api/zuzavaravud/index.php insert_user 200 ", "GET /api/songs/one.mid media 200 "})
            EXPECT_EQ(log.find(line) != std::string::npos, c.lines) << where << ": " << line << "\n" << log;
        EXPECT_EQ(log.find("opensesame"), std::string::npos) << where;
        EXPECT_EQ(log.find(kTestApiKey), std::string::npos) << where;
        EXPECT_EQ(log.find("deviceid"), std::string::npos) << where << ": query strings are not logged";
    }
}

TEST(ServicesAccess, DeeplyNestedValuesNeverBringTheServicesDown)
{
    ServicesHarness services;
    // The text is 200,000 characters long. Code that recurses once a level, whether it reads,
    // copies or writes the value, could run out of stack, and that ends the whole process and not
    // just one request.
    const std::string deep = nested(100000);
    // Without the key, as plain text past the form limit.
    EXPECT_EQ(services
                  .post(kIndex + ServicesHarness::deviceQuery() + "&action=insert_user", "data_user=" + deep,
                        "text/plain")
                  .status,
              401);
    // With the key: an account record and a signed-in player's progress record.
    EXPECT_EQ(services.apiPost("insert_user", {{"jewels", "0"}, {"data_user", deep}}).json()["result"], 0);
    // The progress call needs a live session, so an ordinary account is made first. Its success
    // also shows that the services outlived the two deep requests before it.
    Json user =
        services
            .apiPost("insert_user",
                     {{"jewels", "0"}, {"data_user", R"({"UserName":"gil","Pwd":"pw","type":"signup"})"}})
            .json()["user"];
    ASSERT_TRUE(user.is_object());
    // Here the depth is hidden inside an otherwise ordinary record in an array. The status alone
    // is checked, not what becomes of the record.
    HttpReply scores = services.apiPost("get_scores_by_music", {{"IdMusic", "1"},
                                                                {"Score", "10"},
                                                                {"UserId", textOf(user["UserId"])},
                                                                {"Pwd", textOf(user["Pwd"])},
                                                                {"dataMusic", "[{\"a\":" + deep + "}]"}});
    EXPECT_EQ(scores.status, 200);
    // A record within the depth bound is still read.
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth)).has_value());
    // One level more is refused, so the bound is inclusive: kMaxJsonDepth itself is the deepest
    // value accepted.
    EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1)).has_value());
    EXPECT_EQ(services.get("/__admin/health").status, 200);
    // Reading the log makes the services write out what they kept of the deep requests, one more
    // place where the nesting could be walked.
    EXPECT_EQ(services.get("/__admin/requests").status, 200);
}

TEST(ServicesAccess, TheRequestLogKeepsABoundedSummaryOfEachRequest)
{
    ServicesHarness services;
    std::string body;
    // Two hundred pairs with neither name nor value cost two bytes each, so the number of fields
    // grows while the body hardly does; the long value after them tests size in the other
    // direction.
    for (int i = 0; i < 200; ++i)
        body += "=&";
    body += "long=" + std::string(100000, 'v');
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(services
                      .post(kIndex + ServicesHarness::deviceQuery() + "&action=get_data_state", body,
                            "application/x-www-form-urlencoded", {{"x-api-key", kTestApiKey}})
                      .status,
                  200);
    HttpReply log = services.get("/__admin/requests");
    Json entries = log.json();
    ASSERT_EQ(entries.size(), 3u);
    // The count covers what was sent, not what was kept: 8 device fields, the action, 200 empty
    // pairs and the long one make 210.
    EXPECT_EQ(entries[0]["fields"], 210);
    EXPECT_LE(entries[0]["form"].size(), 32u);
    // Each of the three bodies is over 100,000 bytes, so keeping even one of them whole would pass
    // 64 KB.
    EXPECT_LT(log.body.size(), 64u * 1024) << "the log holds the requests whole";
}

TEST(ServicesAccess, PasswordsStayOutOfTheLogInAnySpelling)
{
    ServicesHarness services;
    // The closing brace is left out on purpose: this text does not parse, so hiding the password
    // cannot depend on reading the record first.
    services.apiPost("insert_user", {{"jewels", "0"}, {"data_user", R"({"UserName":"hal","Pwd":"secret1")"}});
    // This record parses, but spells the key in lower case.
    services.apiPost("insert_user",
                     {{"jewels", "0"}, {"data_user", R"({"UserName":"hal","pwd":"secret2"})"}});
    // Here the password is a form field of its own in capitals, and data_user is plain text with
    // no key to go by.
    services.apiPost("insert_user", {{"jewels", "0"}, {"PWD", "secret3"}, {"data_user", "secret4"}});
    const std::string log = services.get("/__admin/requests").body;
    for (const char* secret : {"secret1", "secret2", "secret3", "secret4"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    // A log that dropped everything would pass the checks above, so the user name must still be
    // there.
    EXPECT_NE(log.find("hal"), std::string::npos) << "the rest of a readable record is kept";
}

TEST(ServicesAccess, LogLinesNameOnlyTheirOwnRequest)
{
    ServicesHarness services({"--access-log", "-"});
    // "%0A" decodes to a line break. Written as it is, the rest of the action would start a line
    // of its own that reads like a request that succeeded.
    services.get(kIndex + ServicesHarness::deviceQuery() + "&action=x%0AGET%20/forged%20get_data_state%20200",
                 {{"x-api-key", kTestApiKey}});
    // A malformed request after an ordinary one on the same connection, so on the same worker.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(services.port()) + "\r\n";
    // The first request gives the worker an action to remember. The second has a control byte in
    // its path and an unknown HTTP version, so an action in its log line could only be left over
    // from the first.
    std::vector<std::string> answers =
        rawExchange(services.port(), {"GET " + kIndex + "action=get_top_leaderboard HTTP/1.1\r\n" + host +
                                          "x-api-key: " + kTestApiKey + "\r\n\r\n",
                                      "GET /\x01 HTTP/9\r\n\r\n"});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].rfind("HTTP/1.1 400 ", 0), 0u) << answers[1];
    ASSERT_TRUE(services.stop());

    const std::string log = services.stderrText();
    std::istringstream lines(log);
    int malformed = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("GET /forged", 0), 0u) << line;
        // The length is tested first because size() - 6 on a shorter line would wrap round to a
        // huge position, and compare() would throw.
        if (line.size() > 6 && line.compare(line.size() - 6, 6, " 400 -") == 0) {
            ++malformed;
            EXPECT_EQ(line.find("get_top_leaderboard"), std::string::npos) << line;
        }
    }
    // Exactly one such line must exist; with none, the leaderboard check inside the loop would
    // pass without having run.
    EXPECT_EQ(malformed, 1) << log;
    // The doubled backslash means the log holds the four characters \x0A in place of the line
    // break.
    EXPECT_NE(log.find("x\\x0AGET /forged"), std::string::npos) << log;
}

TEST(ServicesAccess, AdminEndpointsRefuseOtherOriginsAndHostNames)
{
    ServicesHarness services;
    const std::string own = "127.0.0.1:" + std::to_string(services.port());
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        int status;
    };
    // "null" is what browsers send for a page without an origin of its own. The origin that
    // continues the services' address with another name catches a comparison of beginnings alone.
    // The foreign Host stands for a name that resolves to this machine, where the page's requests
    // would look local by address.
    for (const Case& c : std::vector<Case>{
             {{}, 200},
             {{{"Origin", "http://" + own}}, 200},
             {{{"Host", "localhost:" + std::to_string(services.port())}}, 200},
             {{{"Origin", "http://evil.test"}}, 403},
             {{{"Origin", "null"}}, 403},
             {{{"Origin", "http://" + own + ".evil.test"}}, 403},
             {{{"Host", "evil.test:" + std::to_string(services.port())}}, 403},
         }) {
        EXPECT_EQ(services.get("/__admin/faults", c.headers).status, c.status)
            << (c.headers.empty() ? "" : c.headers[0].second);
    }
    // A page elsewhere cannot switch a fault on by a simple cross-site form post.
    HttpReply forged = services.post("/__admin/faults", R"({"action":"get_data_state","status":500})",
                                     "text/plain", {{"Origin", "http://evil.test"}});
    EXPECT_EQ(forged.status, 403);
    // A 200 here shows that the refused post left no fault behind; had it been stored, this action
    // would answer 500.
    EXPECT_EQ(services.api("get_data_state").status, 200);
}

TEST(ServicesAccess, RepliesOnAKeptAliveConnectionAreNotHeldBack)
{
    ServicesHarness services;
    const std::string host = "Host: 127.0.0.1:" + std::to_string(services.port()) + "\r\n";
    // Keep a connection open while the services' side of it is looked at.
    const int fd = connectLoopback(services.port());
    ASSERT_GE(fd, 0);
    // HTTP/1.1 keeps the connection open unless told otherwise, so the services' socket is still
    // there to be inspected.
    const std::string request = "GET /__admin/health HTTP/1.1\r\n" + host + "\r\n";
    ASSERT_EQ(send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    char buffer[4096];
    // Connecting can succeed before the services accept the connection. Bytes of a reply prove
    // that they hold a socket for it.
    ASSERT_GT(recv(fd, buffer, sizeof buffer, 0), 0);

    // Every connected socket of the services process, borrowed through its pidfd.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, services.pid(), 0));
    ASSERT_GE(pidfd, 0);
    int connected = 0;
    DIR* fds = opendir(("/proc/" + std::to_string(services.pid()) + "/fd").c_str());
    ASSERT_NE(fds, nullptr);
    while (dirent* entry = readdir(fds)) {
        const int target = std::atoi(entry->d_name);
        // "." and ".." are skipped because atoi reads them as 0, which is a real descriptor
        // number.
        if (entry->d_name[0] == '.')
            continue;
        // The call puts a duplicate of the services' descriptor into this process. One that was
        // closed since the listing, or that the kernel refuses to hand over, is skipped.
        const int borrowed = static_cast<int>(syscall(SYS_pidfd_getfd, pidfd, target, 0));
        if (borrowed < 0)
            continue;
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int noDelay = 0;
        socklen_t size = sizeof noDelay;
        // getpeername fails on files and on the listening socket, and the TCP option fails on
        // sockets of other kinds, so what passes both is a TCP connection.
        if (getpeername(borrowed, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            getsockopt(borrowed, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size) == 0) {
            ++connected;
            EXPECT_EQ(noDelay, 1) << "Nagle holds the body back until the client's delayed acknowledgement";
        }
        // This closes the duplicate; the services keep their own descriptor.
        close(borrowed);
    }
    closedir(fds);
    close(pidfd);
    close(fd);
    // If no descriptor could be borrowed, the loop would check nothing, so at least one connection
    // must have been seen.
    EXPECT_GE(connected, 1);
}

TEST(ServicesAccess, ABodyThatCannotBeReadWholeIsRefusedAndNotAnswered)
{
    ServicesHarness services;
    // The header block is left open, without its blank line, so that each case can add its own
    // framing of the body. Key and action are valid, which leaves the body as the reason for a
    // refusal.
    const std::string head =
        "POST " + kIndex + ServicesHarness::deviceQuery() +
        "&action=get_data_state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(services.port()) +
        "\r\nx-api-key: " + kTestApiKey +
        "\r\nContent-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n";
    const size_t overLimit = 9 * 1024 * 1024;
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    // The first body is as long as it claims, so its size is what is refused. "zz" is not
    // hexadecimal, and the last chunk size has too many digits for 64 bits; any 4xx status will do
    // for that one.
    for (const Case& c : std::vector<Case>{
             {"a body past the limit",
              head + "Content-Length: " + std::to_string(overLimit) + "\r\n\r\n" +
                  std::string(overLimit, 'a'),
              "HTTP/1.1 413"},
             {"a chunk size that is no number",
              head + "Transfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", "HTTP/1.1 400"},
             {"a chunk size past any length",
              head + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\nabc\r\n0\r\n\r\n",
              "HTTP/1.1 4"},
         }) {
        std::vector<std::string> answers = rawExchange(services.port(), {c.request});
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_EQ(answers[0].rfind(c.status, 0), 0u) << c.what << ": " << answers[0].substr(0, 80);
        // "data" is the key under which this action answers, so finding it would mean the action
        // ran on a body that was not read whole.
        EXPECT_EQ(answers[0].find("\"data\""), std::string::npos) << c.what << " was answered as a request";
    }
    EXPECT_EQ(services.api("get_data_state").status, 200);
}

TEST(ServicesAccess, ClientsHoldingTheirRequestsOpenKeepNoOtherClientWaiting)
{
    ServicesHarness services;
    // Eleven bytes of the promised 1000 are sent, so the services are left waiting for the other
    // 989.
    const std::string partial =
        "POST " + kIndex + ServicesHarness::deviceQuery() +
        "&action=get_data_state HTTP/1.1\r\nHost: 127.0.0.1\r\nx-api-key: " + kTestApiKey +
        "\r\nContent-Length: 1000\r\n\r\nfirst bytes";
    // More held requests than the services ever kept workers for, each waiting on its body.
    std::vector<int> held;
    for (int i = 0; i < 150; ++i) {
        const int fd = connectLoopback(services.port());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, partial.data(), partial.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(partial.size()));
        // The descriptors stay open until the health check is done; closing one would end the wait
        // it is there to cause.
        held.push_back(fd);
    }
    // Well within the time the services give a silent body before they drop it.
    HttpReply health = services.get("/__admin/health", {}, 3);
    EXPECT_EQ(health.status, 200);
    for (int fd : held)
        close(fd);
}
