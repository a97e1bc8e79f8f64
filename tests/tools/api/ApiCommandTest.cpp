// tambrel-tool api run as a process against loopback API hosts: the result JSON with the server
// that answered, failover, form bodies and the exit status of a failure.
#include "Library/webservice/ApiServer.h"
#include "platform/json/JSONNode.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

using platform::JSONNode;
using namespace webservice_test;

namespace {

// Runs the built command-line tool as a child process and checks it from both ends: what it prints
// and returns, and what the loopback hosts received. A test scripts a reply per server name, runs
// the tool, then parses its standard output and reads the recorded hits. The fixture writes the
// configuration that points the tool at those hosts, so replies have to be set before the run.
constexpr const char* kKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Wraps an argument in single quotes for the shell. A quote inside closes the string, adds an
// escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class ApiCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() /
              ("tambrel-api-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir / "data");
        JSONNode config = JSONNode::NewObject();
        JSONNode servers = JSONNode::NewArray();
        // sv2 comes first, with index 0; the failover test relies on it being asked before sv1.
        for (auto [index, name] : {std::pair{0, "sv2"}, std::pair{1, "sv1"}}) {
            JSONNode s = JSONNode::NewObject();
            s.Add("index", index);
            s.Add("name", name);
            s.Add("server", api.base(name));
            servers.Add(s);
        }
        config.Add("UrlServers", servers);
        config.Add("X_API_KEY", kKey);
        std::ofstream(dir / "config.json") << config.ToString();
    }
    void TearDown() override
    {
        // With an error code passed in, a failed cleanup does not throw out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Runs the tool through the shell and waits for it. popen hands back standard output alone, so
    // standard error goes to a file that is read once the process has ended.
    ToolRun run(const std::vector<std::string>& args)
    {
        std::string command = quote(std::string(TAMBREL_BINARY_DIR) + "/bin/tambrel-tool") + " --config " +
                              quote((dir / "config.json").string()) + " api --data-dir " +
                              quote((dir / "data").string());
        for (const std::string& a : args)
            command += " " + quote(a);
        command += " 2>" + quote((dir / "stderr.txt").string());
        ToolRun result;
        FILE* pipe = popen(command.c_str(), "r");
        std::array<char, 4096> buffer;
        size_t n;
        // Reading to the end before pclose keeps the tool from blocking on a full pipe.
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            result.out.append(buffer.data(), n);
        const int status = pclose(pipe);
        // Only a normal exit carries a status; an end by signal is reported as -1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(dir / "stderr.txt");
        result.err.assign(std::istreambuf_iterator<char>(in), {});
        return result;
    }

    ApiServer api;
    std::filesystem::path dir;
};

TEST_F(ApiCommandTest, PrintsTheResultAndTheServerThatAnsweredAfterFailover)
{
    api.reply("sv2", {500, "oops"});
    api.reply("sv1", {200, R"({"list_data":[{"IdMusic":"1"}],"limit":20})"});
    ToolRun r = run({"get_list_songs", "limitStart=0"});
    EXPECT_EQ(r.status, 0) << r.err;
    JSONNode out = JSONNode::Parse(r.out);
    EXPECT_EQ(out.Get("server"), "sv1");
    EXPECT_EQ(out.Get("status"), 200);
    EXPECT_TRUE(out.Get("error").IsNone());
    EXPECT_EQ(out.Get("data").Get("limit"), 20);
    EXPECT_EQ(out.Get("reponse"), R"({"list_data":[{"IdMusic":"1"}],"limit":20})");
    // The first server's failure is told on standard error although the run succeeds. The printed
    // address starts its query with the action, while the query a host records has other fields
    // before it, hence the leading & in the last check.
    EXPECT_NE(r.err.find("Request fail: " + api.base("sv2") +
                         "zuzavaravud/index.php?action=get_list_songs"
                         "&limitStart=0&countPlayApp=0&LanguageApp=en - "),
              std::string::npos);
    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].apiKey, kKey);
    EXPECT_NE(hits[1].query.find("&action=get_list_songs&limitStart=0"), std::string::npos);
}

TEST_F(ApiCommandTest, AnEmptyDataFolderStillSendsTheLaunchCountAndTheLanguage)
{
    api.reply("sv2", {200, R"({"result":1})"});
    ToolRun r = run({"get_list_songs"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 1u);
    // With nothing stored, the launch count falls back to 0 and the language to en.
    EXPECT_NE(hits[0].query.find("&action=get_list_songs&countPlayApp=0&LanguageApp=en"), std::string::npos)
        << hits[0].query;
}

TEST_F(ApiCommandTest, PostsFormFieldsToTheChosenServer)
{
    api.reply("sv1", {200, R"({"result":1,"numJewels":40})"});
    ToolRun r = run({"update_jewel", "--post", "jewels=40", "--post", "isPlus=True", "--server", "sv1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(JSONNode::Parse(r.out).Get("server"), "sv1");
    auto hits = api.Hits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].method, "POST");
    // The body keeps the fields in the order of the --post arguments.
    EXPECT_EQ(hits[0].body, "jewels=40&isPlus=True");
}

TEST_F(ApiCommandTest, FailureEndsWithStatusOneAndTheLastError)
{
    // Both servers answer 200, yet an empty array is no usable result, so the run still counts as
    // failed and the raw text stays in the output.
    api.reply("sv2", {200, "[]"});
    api.reply("sv1", {200, "[]"});
    ToolRun r = run({"get_data_state"});
    EXPECT_EQ(r.status, 1);
    JSONNode out = JSONNode::Parse(r.out);
    EXPECT_EQ(out.Get("error"), "unknown_error");
    EXPECT_EQ(out.Get("reponse"), "[]");
    EXPECT_TRUE(out.Get("data").IsNone());

    // Mistakes in the arguments share exit status 1 with failed requests; the message on standard
    // error tells them apart.
    ToolRun bad = run({"get_data_state", "novalue"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("expected KEY=VALUE"), std::string::npos);
    ToolRun unknown = run({"get_data_state", "--server", "sv9"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no configured server named 'sv9'"), std::string::npos);
}

} // namespace
