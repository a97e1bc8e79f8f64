// Http against a cpp-httplib server on a loopback port, run on a thread of this
// test only; the client side is driven from the test's main thread through
// Http::Poll as the game drives it.
#include "platform/net/Http.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

// A download restarted after a redirect truncates its file; a test turns this on to make that fail,
// as a full or failing disk would. This binary's ftruncate stands in front of the C library's.
static std::atomic<bool> truncateFails{false};
// With the switch on, the call fails the way the system one would, with -1 and errno, and leaves
// the file untouched. With it off, the call is passed on, so other users of ftruncate in this
// process keep working.
extern "C" int ftruncate(int fd, off_t length)
{
    if (truncateFails) {
        errno = EIO;
        return -1;
    }
    // RTLD_NEXT looks for the definition that comes after this one in the search order. A plain
    // call by name would land here again and recurse without end. The static keeps the pointer, so
    // the lookup happens once.
    static const auto real = reinterpret_cast<int (*)(int, off_t)>(dlsym(RTLD_NEXT, "ftruncate"));
    return real(fd, length);
}

namespace fs = std::filesystem;
using platform::Http;
using platform::HttpForm;
using platform::HttpRequest;
using platform::HttpResponse;

namespace {

// Holds a server handler until the test lets it go (or a generous limit passes,
// so a failing test cannot hang the run).
class Gate {
public:
    // The gate stays open once opened, so it does not matter whether the test opens it before or
    // after the handler starts to wait.
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        // The predicate covers both a wake-up without a signal and a gate that was opened earlier.
        // The result is ignored: after ten seconds the handler carries on as if the gate had been
        // opened.
        cv_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A loopback port with nothing listening on it.
int closedPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, which asks the system to pick a free one. getsockname
    // reads the choice back, and that has to happen before close. Without a listen call, a
    // connection to it is refused.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Half of this is 128 KiB, which is eight of the 16 KiB chunks that "/file" sends, so the pause in
// the middle falls on a chunk border.
const size_t kFileSize = 256 * 1024;

std::string fileBody()
{
    // The bytes repeat every 251 positions, starting 3, 10, 17. As 16384 is no multiple of 251, a
    // chunk that is lost, doubled or put in the wrong place shifts the pattern and fails the
    // comparison.
    std::string body(kFileSize, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 7 + 3) % 251);
    return body;
}

// Runs two servers on loopback, each with its accept loop on its own thread. server_ answers the
// requests under test, while other_ plays the foreign host that redirects point to; the two differ
// only in their port. Handlers run on server threads, so what they share with the test goes
// through gates, atomics or a mutex. SetUp returns only when both servers accept, and TearDown has
// to release the gates before it can join the threads.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Joins the two headers with "|", so a test can tell from one string which of them arrived
        // and with what value.
        server_.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("x-api-key") + "|" + req.get_header_value("X-Other"),
                            "text/plain");
        });
        // Returns the content type, the raw body and then the decoded fields, one per line. A test
        // can thus check the encoding on the wire and what a server makes of it in the same reply.
        server_.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            std::string out = req.get_header_value("Content-Type") + "\n" + req.body;
            for (const auto& [key, value] : req.params)
                out += "\n" + key + "=" + value;
            res.set_content(out, "text/plain");
        });
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Raised before the wait, so a test can tell that the request has reached the server.
            // slowAnswered_ goes up when the reply is filled in, just before the handler returns
            // and the reply is sent.
            slowEntered_ = true;
            slow_.wait();
            res.set_content("late", "text/plain");
            slowAnswered_ = true;
        });
        // Sends the first half of the file, waits for the test, then sends the
        // rest.
        server_.Get("/file", [this](const httplib::Request&, httplib::Response& res) {
            // The size is declared up front, which gives the client a total to measure its
            // progress against. The server calls the provider again and again with the next offset
            // until that size is reached.
            res.set_content_provider(kFileSize, "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         static const std::string body = fileBody();
                                         // exchange returns the old value, so only the first call
                                         // at or past the half waits and the later ones run
                                         // through. The flag belongs to the fixture and not to the
                                         // request, so a second "/file" request in the same test
                                         // would not be held.
                                         if (offset >= kFileSize / 2 && !halfSent_.exchange(true))
                                             fileGate_.wait();
                                         const size_t chunk = std::min<size_t>(length, 16 * 1024);
                                         // A chunk from the first half never crosses the middle,
                                         // so exactly 128 KiB have been handed over when the wait
                                         // begins. At offset 112 KiB a full chunk ends right on
                                         // it; one that started later would be cut short.
                                         const size_t end = offset < kFileSize / 2
                                                                ? std::min(offset + chunk, kFileSize / 2)
                                                                : offset + chunk;
                                         sink.write(body.data() + offset, end - offset);
                                         return true;
                                     });
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server_.Get("/moved",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/status/200"); });
        // Streams for as long as the client reads, with no declared length.
        server_.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            // The provider never marks the stream as finished. It ends when the write fails
            // because the client has gone, which is why that result is returned.
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'x');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // set_content declares the length of 307200 bytes, so a client can see from the headers
        // that the reply is over a cap. With "/endless" it can only find out by counting what
        // arrives.
        server_.Get("/declared", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300 * 1024, 'y'), "text/plain");
        });
        server_.Post("/same-host", [](const httplib::Request&, httplib::Response& res) {
            // 307 obliges the client to repeat the method and the body at the new address, which
            // is what the tests about secrets need. set_redirect on its own answers 302.
            res.status = 307;
            res.set_header("Location", "/form");
        });
        server_.Post("/other-host", [this](const httplib::Request&, httplib::Response& res) {
            res.status = 307;
            // otherUrl runs when a request comes in, not when the handler is registered, so it
            // does not matter that other_ has no port yet at this point.
            res.set_header("Location", otherUrl("/form"));
        });
        server_.Get("/other-host", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(otherUrl("/headers"));
        });

        // Another origin, which records every request that reaches it.
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(otherMutex_);
            otherSeen_.push_back(req.method + " " + req.path + " key=" + req.get_header_value("x-api-key") +
                                 " body=" + req.body);
            res.set_content("other", "text/plain");
        };
        other_.Get("/headers", record);
        other_.Post("/form", record);
        other_.set_keep_alive_max_count(1);
        // Binding happens here, before the thread starts, so the chosen port is known to the test
        // thread without any handover.
        otherPort_ = other_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(otherPort_, 0);
        otherThread_ = std::thread([this] { other_.listen_after_bind(); });
        while (!other_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // One request per connection, so stopping the server never waits on an idle
        // keep-alive.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is ignored until the accept loop runs, so TearDown must not come
        // before it.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // The process id keeps two runs at the same time apart. Tests within one process can share
        // the name because TearDown removes the directory.
        dir_ = fs::temp_directory_path() / ("tambrel-http-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }

    void TearDown() override
    {
        // The gates come first: a handler still waiting at one would hold up the join of its
        // server's thread. The directory goes last, when both servers are down.
        slow_.open();
        fileGate_.open();
        server_.stop();
        thread_.join();
        other_.stop();
        otherThread_.join();
        fs::remove_all(dir_);
    }

    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string otherUrl(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(otherPort_) + path;
    }
    std::vector<std::string> otherSeen()
    {
        // Hands out a copy made under the lock, so the test can compare it while the server may
        // still be adding entries.
        std::lock_guard lock(otherMutex_);
        return otherSeen_;
    }

    // Polls like the game's frames until the condition holds (bounded, so a bug
    // fails the test).
    template <typename Condition> bool pollUntil(Condition condition)
    {
        // The condition is checked before each Poll, so one that already holds polls nothing. With
        // 5000 rounds of at least 1 ms the limit is five seconds or more. The check after the loop
        // counts what the last Poll brought.
        for (int i = 0; i < 5000 && !condition(); ++i) {
            Http::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    httplib::Server other_;
    std::thread otherThread_;
    int otherPort_ = 0;
    std::mutex otherMutex_;
    std::vector<std::string> otherSeen_;
    fs::path dir_;
    Gate slow_;
    Gate fileGate_;
    // Written by handlers on server threads and read, or waited for, on the test's thread, hence
    // atomic.
    std::atomic<bool> slowEntered_{false};
    std::atomic<bool> slowAnswered_{false};
    std::atomic<bool> halfSent_{false};
};

TEST_F(HttpTest, GetSendsRequestHeadersAndCallsBackOnceFromPoll)
{
    int calls = 0;
    HttpResponse seen;
    // X-Other is set twice below, and the reply "KEY123|second" shows that the later value
    // replaces the earlier one.
    HttpRequest request = HttpRequest::Get(url("/headers"));
    request.SetHeader("x-api-key", "KEY123")
        .SetHeader("X-Other", "first")
        .SetHeader("X-Other", "second")
        .OnDone([&](const HttpResponse& r) {
            ++calls;
            seen = r;
        });
    ASSERT_TRUE(request.Send());
    // A request can be sent once: the second Send returns false and leaves the running transfer
    // alone.
    EXPECT_FALSE(request.Send());
    // Send runs no callback itself; callbacks come out of Poll.
    EXPECT_EQ(calls, 0);

    ASSERT_TRUE(Http::RunUntilDone(request, 10));
    // One more round after the end would bring out a callback that fires twice.
    Http::Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.text, "KEY123|second");
    EXPECT_EQ(seen.error, "");
    EXPECT_TRUE(request.isSuccess());
    EXPECT_EQ(request.text(), "KEY123|second");
    EXPECT_FLOAT_EQ(request.progress(), 1.0f);
    EXPECT_EQ(Http::ActiveCount(), 0);
}

TEST_F(HttpTest, FormPostEncodesSpecialCharacters)
{
    HttpForm form = {
        {"name", "a b"}, {"sym", "&=?+%"}, {"utf8", "Tiếng Việt 日本"}, {"empty", ""}, {"key two", "x/y"}};
    HttpRequest request = HttpRequest::Post(url("/form"), form);
    ASSERT_TRUE(request.Send());
    ASSERT_TRUE(Http::RunUntilDone(request, 10));
    ASSERT_TRUE(request.isSuccess()) << request.error();

    // A space becomes "+", so a real plus has to become %2B to stay distinct. Text outside ASCII
    // is encoded byte by byte in UTF-8, so "日" gives %E6%97%A5. Names are encoded like values, and
    // the fields keep the order of the form.
    const std::string expectedBody = "name=a+b&sym=%26%3D%3F%2B%25&utf8=Ti%E1%BA%"
                                     "BFng+Vi%E1%BB%87t+%E6%97%A5%E6%9C%AC"
                                     "&empty=&key+two=x%2Fy";
    const std::string& text = request.text();
    EXPECT_EQ(text.substr(0, text.find('\n')), "application/x-www-form-urlencoded");
    // The line breaks on both sides pin the whole body, because "/form" puts it on a line between
    // the content type and the decoded fields.
    EXPECT_NE(text.find("\n" + expectedBody + "\n"), std::string::npos) << text;
    // The server decodes every field back to what was sent.
    for (const auto& [key, value] : form)
        EXPECT_NE(text.find("\n" + key + "=" + value), std::string::npos) << key;
}

TEST_F(HttpTest, EmptyFormPostSendsAnEmptyBody)
{
    HttpRequest request = HttpRequest::Post(url("/form"), {});
    request.Send();
    ASSERT_TRUE(Http::RunUntilDone(request, 10));
    EXPECT_EQ(request.status(), 200);
    EXPECT_EQ(request.text(), "application/x-www-form-urlencoded\n");
}

TEST_F(HttpTest, StatusCodesAndHttpErrorTexts)
{
    struct Case {
        int status;
        std::string error;
    };
    // Any 2xx code here counts as success and has no error text. For the others the text is the
    // status line, such as "HTTP/1.1 404 Not Found", and the request and its callback must report
    // the same.
    for (const auto& c : std::vector<Case>{{200, ""},
                                           {201, ""},
                                           {202, ""},
                                           {400, "HTTP/1.1 400 Bad Request"},
                                           {404, "HTTP/1.1 404 Not Found"},
                                           {500, "HTTP/1.1 500 Internal Server Error"},
                                           {503, "HTTP/1.1 503 Service Unavailable"}}) {
        HttpRequest request = HttpRequest::Get(url("/status/" + std::to_string(c.status)));
        // Starts with a text that no case expects, so the successful cases also prove that the
        // callback ran.
        std::string callbackError = "unset";
        request.OnDone([&](const HttpResponse& r) { callbackError = r.error; });
        request.Send();
        ASSERT_TRUE(Http::RunUntilDone(request, 10));
        EXPECT_EQ(request.status(), c.status);
        EXPECT_EQ(request.error(), c.error) << c.status;
        EXPECT_EQ(callbackError, c.error) << c.status;
        EXPECT_EQ(request.isSuccess(), c.error.empty()) << c.status;
        // The body of an error page stays readable.
        EXPECT_EQ(request.text(), "status " + std::to_string(c.status));
    }
}

TEST_F(HttpTest, RedirectsAreFollowedOnlyToTheWeb)
{
    HttpRequest moved = HttpRequest::Get(url("/moved"));
    moved.Send();
    ASSERT_TRUE(Http::RunUntilDone(moved, 10));
    EXPECT_EQ(moved.status(), 200);
    EXPECT_EQ(moved.text(), "status 200");

    HttpRequest toFile = HttpRequest::Get(url("/to-file"));
    toFile.Send();
    ASSERT_TRUE(Http::RunUntilDone(toFile, 10));
    EXPECT_FALSE(toFile.isSuccess());
    // The password file on Unix systems has a line that starts with this, so its absence shows
    // that the redirect was not followed into the file system.
    EXPECT_EQ(toFile.text().find("root:"), std::string::npos);
}

TEST_F(HttpTest, RequestsWithSecretsFollowRedirectsOnlyOnTheirOwnHost)
{
    // A POST moved with 307 on its own host is re-sent there, and the address
    // that answered is the one reported.
    HttpRequest same = HttpRequest::Post(url("/same-host"), {{"Pwd", "secret"}});
    same.SetHeader("x-api-key", "KEY123").Send();
    ASSERT_TRUE(Http::RunUntilDone(same, 10));
    ASSERT_TRUE(same.isSuccess()) << same.error();
    // The field comes back from "/form", which shows that the body was sent a second time after
    // the 307 and not dropped.
    EXPECT_NE(same.text().find("\nPwd=secret"), std::string::npos);
    EXPECT_EQ(same.effectiveUrl(), url("/form"));

    // Neither the body nor the key ever reaches another host.
    HttpRequest post = HttpRequest::Post(url("/other-host"), {{"Pwd", "secret"}});
    post.SetHeader("x-api-key", "KEY123").Send();
    ASSERT_TRUE(Http::RunUntilDone(post, 10));
    EXPECT_FALSE(post.isSuccess());
    EXPECT_NE(post.error().find("Redirect to another host refused"), std::string::npos) << post.error();
    // The reported address stays at the one that sent the redirect, since the request never moved
    // on from there.
    EXPECT_EQ(post.effectiveUrl(), url("/other-host"));

    // This request has no body; the key header alone is enough to keep it on its own host.
    HttpRequest keyed = HttpRequest::Get(url("/other-host"));
    keyed.SetHeader("x-api-key", "KEY123").Send();
    ASSERT_TRUE(Http::RunUntilDone(keyed, 10));
    EXPECT_FALSE(keyed.isSuccess());
    // Covers both refused requests at once. It has to stand before the plain GET, which adds an
    // entry of its own.
    EXPECT_TRUE(otherSeen().empty());

    // A plain GET (a media download) may still move to another host.
    HttpRequest plain = HttpRequest::Get(url("/other-host"));
    plain.Send();
    ASSERT_TRUE(Http::RunUntilDone(plain, 10));
    EXPECT_EQ(plain.text(), "other");
    EXPECT_EQ(plain.effectiveUrl(), otherUrl("/headers"));
    EXPECT_EQ(otherSeen(), std::vector<std::string>{"GET /headers key= body="});
}

TEST_F(HttpTest, RepliesOverTheirCapEndInAnError)
{
    struct Case {
        std::string path;
        long long cap;
        bool toFile;
    };
    // Pairs each way of exceeding the cap, by streaming on or by a declared length, with each
    // destination, memory or file. The caps are 1 MiB against an endless stream and 100 KiB
    // against a body of 300 KiB.
    for (const auto& c : std::vector<Case>{{"/endless", 1 << 20, false},
                                           {"/endless", 1 << 20, true},
                                           {"/declared", 100 * 1024, false},
                                           {"/declared", 100 * 1024, true}}) {
        const fs::path path = dir_ / "capped.bin";
        HttpRequest request = HttpRequest::Get(url(c.path));
        request.SetMaxBytes(c.cap);
        if (c.toFile)
            request.DownloadTo(path.string());
        request.Send();
        ASSERT_TRUE(Http::RunUntilDone(request, 10)) << c.path;
        EXPECT_EQ(request.error(), "Reply larger than " + std::to_string(c.cap) + " bytes") << c.path;
        EXPECT_LE(static_cast<long long>(request.text().size()), c.cap);
        // A capped download must not leave the part it had already written. The rows share one
        // path, so a leftover would also show up in the next row.
        EXPECT_FALSE(fs::exists(path)) << c.path;
    }

    HttpRequest within = HttpRequest::Get(url("/declared"));
    // The cap equals the body size of 307200 bytes, which must still pass: only a reply larger
    // than the cap is refused.
    within.SetMaxBytes(300 * 1024);
    within.Send();
    ASSERT_TRUE(Http::RunUntilDone(within, 10));
    EXPECT_TRUE(within.isSuccess()) << within.error();
    EXPECT_EQ(within.text().size(), 300u * 1024);
}

TEST_F(HttpTest, TimeoutEndsASlowRequestWithCurlsText)
{
    HttpRequest request = HttpRequest::Get(url("/slow"));
    // The gate behind "/slow" stays shut for up to ten seconds, so the 0.3 s limit is what ends
    // the request. No status line has arrived by then, which leaves the status at 0.
    request.SetTimeout(0.3);
    int calls = 0;
    request.OnDone([&](const HttpResponse&) { ++calls; });
    request.Send();
    ASSERT_TRUE(Http::RunUntilDone(request, 10));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(request.isSuccess());
    EXPECT_EQ(request.status(), 0);
    EXPECT_NE(request.error().find("timed out"), std::string::npos) << request.error();
}

TEST_F(HttpTest, RunUntilDoneGivesUpButLeavesTheRequestRunning)
{
    HttpRequest request = HttpRequest::Get(url("/slow"));
    request.Send();
    // The 0.2 s bound only how long this call waits; they are no timeout of the request. It stays
    // active, and the second RunUntilDone picks it up once the gate is open.
    EXPECT_FALSE(Http::RunUntilDone(request, 0.2));
    EXPECT_FALSE(request.isDone());
    slow_.open();
    ASSERT_TRUE(Http::RunUntilDone(request, 10));
    EXPECT_EQ(request.text(), "late");
}

TEST_F(HttpTest, ConnectionRefusedGivesCurlsErrorText)
{
    const int port = closedPort();
    HttpRequest request = HttpRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/");
    HttpResponse seen;
    request.OnDone([&](const HttpResponse& r) { seen = r; });
    request.Send();
    ASSERT_TRUE(Http::RunUntilDone(request, 10));
    EXPECT_EQ(seen.status, 0);
    EXPECT_FALSE(request.isSuccess());
    // The connection failed before any HTTP exchange, so the status is 0 and the text comes from
    // curl. Only the part with the address and port is compared.
    EXPECT_NE(seen.error.find("Failed to connect to 127.0.0.1 port " + std::to_string(port)),
              std::string::npos)
        << seen.error;
}

TEST_F(HttpTest, DownloadToFileReportsRisingProgressUpToOne)
{
    const fs::path path = dir_ / "song.bin";
    std::vector<float> reported;
    bool done = false;
    HttpRequest request = HttpRequest::Get(url("/file"));
    request.DownloadTo(path.string())
        .OnProgress([&](float p) { reported.push_back(p); })
        .OnDone([&](const HttpResponse&) { done = true; });
    request.Send();

    // Half the file has arrived while the server holds the rest back.
    ASSERT_TRUE(pollUntil([&] { return request.progress() >= 0.5f; }));
    EXPECT_LT(request.progress(), 1.0f);
    EXPECT_FALSE(request.isDone());
    fileGate_.open();
    ASSERT_TRUE(pollUntil([&] { return done; }));

    // One report from the first half and one at the end are the least a held download can give.
    // The loop below allows equal neighbours but no step back.
    ASSERT_GE(reported.size(), 2u);
    EXPECT_GT(reported.front(), 0.0f);
    EXPECT_LT(reported.front(), 1.0f);
    EXPECT_FLOAT_EQ(reported.back(), 1.0f);
    for (size_t i = 1; i < reported.size(); ++i)
        EXPECT_GE(reported[i], reported[i - 1]);
    EXPECT_TRUE(request.isSuccess());
    // The body went to the file, so none of it is kept in memory as text.
    EXPECT_EQ(request.text(), "");
    EXPECT_EQ(readFile(path), fileBody());
}

TEST_F(HttpTest, FailedDownloadLeavesNoFile)
{
    const fs::path path = dir_ / "missing.mp3";
    // A file that was already at the target is not kept or restored: after a failed download the
    // path must be empty, so that nobody takes old content for the new.
    std::ofstream(path) << "an older file";
    HttpRequest request = HttpRequest::Get(url("/status/404"));
    request.DownloadTo(path.string()).Send();
    ASSERT_TRUE(Http::RunUntilDone(request, 10));
    EXPECT_EQ(request.error(), "HTTP/1.1 404 Not Found");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(HttpTest, AKeyedDownloadThatCannotRestartAfterARedirectEndsInAnError)
{
    // The file cannot be emptied for the new address, so the download cannot start over there: the
    // request must end as a failure, not as a "success" with the 302 and an empty body.
    const fs::path path = dir_ / "moved.bin";
    HttpRequest request = HttpRequest::Get(url("/moved"));
    request.SetHeader("x-api-key", "KEY123").DownloadTo(path.string()).Send();
    truncateFails = true;
    const bool done = Http::RunUntilDone(request, 10);
    // Switched off before the first ASSERT, which would leave the test on failure with the switch
    // still on for the tests that follow. The result is kept in a variable for that reason.
    truncateFails = false;
    ASSERT_TRUE(done);
    EXPECT_FALSE(request.isSuccess());
    EXPECT_NE(request.error().find("redirect"), std::string::npos) << request.error();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(HttpTest, DownloadIntoAnUnwritablePathFailsOnTheNextPoll)
{
    HttpRequest request = HttpRequest::Get(url("/file"));
    int calls = 0;
    // The parent folder is never created, so the file cannot be opened.
    request.DownloadTo((dir_ / "no-such-folder" / "x.bin").string()).OnDone([&](const HttpResponse&) {
        ++calls;
    });
    request.Send();
    // Send does not report the failure itself. The error waits for the next Poll like that of any
    // other request, so callers need not expect their callback to run inside Send.
    EXPECT_FALSE(request.isDone());
    EXPECT_EQ(calls, 0);
    Http::Poll();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(request.error().find("Cannot write the file"), std::string::npos);
}

TEST_F(HttpTest, UnsafeHeaderIsRefusedWithoutSending)
{
    HttpRequest request = HttpRequest::Get(url("/headers"));
    // The line break in the value would end this header and start a second one on the wire. The
    // request ends without being sent, and the error names the header but not its value.
    request.SetHeader("X-Name", "a\r\nx-api-key: forged").Send();
    ASSERT_TRUE(Http::RunUntilDone(request, 10));
    EXPECT_EQ(request.error(), "Invalid request header: X-Name");
    EXPECT_EQ(request.status(), 0);
}

TEST_F(HttpTest, AbortedRequestNeverCallsBack)
{
    const fs::path path = dir_ / "aborted.bin";
    int calls = 0;
    HttpRequest slow = HttpRequest::Get(url("/slow"));
    // All the callbacks add to the same counter, the progress one included, so a single zero at
    // the end covers both requests. "/slow" sends nothing before its gate opens, so no progress is
    // due before the abort.
    slow.OnDone([&](const HttpResponse&) { ++calls; }).OnProgress([&](float) { ++calls; }).Send();
    HttpRequest download = HttpRequest::Get(url("/file"));
    download.DownloadTo(path.string()).OnDone([&](const HttpResponse&) { ++calls; }).Send();

    // Waits until both transfers are truly under way: one inside its handler with no reply yet,
    // the other with half its file written.
    ASSERT_TRUE(pollUntil([&] { return slowEntered_.load() && download.progress() >= 0.5f; }));
    slow.Abort();
    download.Abort();
    EXPECT_TRUE(slow.isDone());
    EXPECT_TRUE(slow.isAborted());
    // No Poll lies between the aborts and these checks, so Abort itself must take the transfers
    // off the active list and delete the partial file.
    EXPECT_EQ(Http::ActiveCount(), 0);
    EXPECT_FALSE(fs::exists(path));

    // Lets the server finish its answers after the abort. The extra rounds of Poll give a late
    // reply the chance to cause a callback, which must not happen.
    slow_.open();
    fileGate_.open();
    pollUntil([&] { return slowAnswered_.load(); });
    for (int i = 0; i < 50; ++i)
        Http::Poll();
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpTest, DroppingAHandleInFlightAbortsIt)
{
    const fs::path path = dir_ / "dropped.bin";
    int calls = 0;
    {
        HttpRequest download = HttpRequest::Get(url("/file"));
        download.DownloadTo(path.string()).OnDone([&](const HttpResponse&) { ++calls; }).Send();
        ASSERT_TRUE(pollUntil([&] { return download.progress() >= 0.5f; }));
        EXPECT_EQ(Http::ActiveCount(), 1);
    }
    // The handle was destroyed at the end of the block, and that alone stops the transfer and
    // removes the half-written file.
    EXPECT_EQ(Http::ActiveCount(), 0);
    EXPECT_FALSE(fs::exists(path));

    // Moving keeps the transfer; assigning over a live handle aborts the old one.
    HttpRequest first = HttpRequest::Get(url("/slow"));
    first.OnDone([&](const HttpResponse&) { ++calls; }).Send();
    // The transfer goes over to the new handle. A count of 1 shows that it was neither aborted nor
    // doubled by the move.
    HttpRequest moved = std::move(first);
    EXPECT_EQ(Http::ActiveCount(), 1);
    // The newly assigned request has not been sent, so the count falls to 0 when the old transfer
    // is aborted.
    moved = HttpRequest::Get(url("/headers"));
    EXPECT_EQ(Http::ActiveCount(), 0);
    fileGate_.open();
    for (int i = 0; i < 50; ++i)
        Http::Poll();
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpTest, CallbacksMayDropTheirOwnRequestAndStartAnother)
{
    // Held through a pointer so that the callback can destroy the request while Poll is still
    // working on it.
    auto first = std::make_unique<HttpRequest>(HttpRequest::Get(url("/status/200")));
    HttpRequest second;
    std::string secondText;
    first->OnDone([&](const HttpResponse&) {
        // Destroys the request whose callback is running. The lambda still uses its captures after
        // this line, so the callback must outlive its request until it returns. Poll must also
        // cope with a transfer being added by the Send below.
        first.reset();
        second = HttpRequest::Get(url("/headers"));
        second.SetHeader("x-api-key", "again")
            .OnDone([&](const HttpResponse& r) { secondText = r.text; })
            .Send();
    });
    first->Send();
    ASSERT_TRUE(pollUntil([&] { return !secondText.empty(); }));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(secondText, "again|");
}

TEST_F(HttpTest, FileAddressesServeLocalMedia)
{
    const fs::path path = dir_ / "local.txt";
    std::ofstream(path) << "shipped";
    // A file address that the caller asks for directly is served, unlike one reached through a
    // redirect. The path starts with a slash, so the address has three in a row.
    HttpRequest local = HttpRequest::Get("file://" + path.string());
    local.Send();
    ASSERT_TRUE(Http::RunUntilDone(local, 10));
    EXPECT_TRUE(local.isSuccess());
    EXPECT_EQ(local.text(), "shipped");

    // A missing file has to end as an error and not as a success with no content.
    HttpRequest missing = HttpRequest::Get("file://" + (dir_ / "none.txt").string());
    missing.Send();
    ASSERT_TRUE(Http::RunUntilDone(missing, 10));
    EXPECT_FALSE(missing.isSuccess());
    EXPECT_FALSE(missing.error().empty());
}

TEST(HttpFormEncoding, EncodesAndDecodes)
{
    struct Case {
        std::string plain;
        std::string encoded;
    };
    // Letters, digits and "*-._" pass unchanged, a space becomes "+", and any other byte becomes
    // "%" with two upper-case hex digits. The last row gives its length because the zero byte
    // would otherwise end the string at "a".
    for (const auto& c : std::vector<Case>{{"", ""},
                                           {"abcXYZ019", "abcXYZ019"},
                                           {"*-._", "*-._"},
                                           {"a b", "a+b"},
                                           {"~!'()", "%7E%21%27%28%29"},
                                           {"&=+%/?#", "%26%3D%2B%25%2F%3F%23"},
                                           {"\n\t", "%0A%09"},
                                           {"é", "%C3%A9"},
                                           {std::string("a\0b", 3), "a%00b"}}) {
        EXPECT_EQ(Http::FormEncode(c.plain), c.encoded) << c.plain;
        // Each row is checked in both directions, so decoding must restore exactly what was
        // encoded, zero byte included.
        EXPECT_EQ(Http::FormDecode(c.encoded), c.plain) << c.encoded;
    }
    // Lower-case hex decodes too; a stray "%" is kept.
    EXPECT_EQ(Http::FormDecode("%c3%a9"), "é");
    EXPECT_EQ(Http::FormDecode("100%"), "100%");
    // "zz" are no hex digits and "%4" is one digit short, so both stay as they are instead of
    // being dropped or half decoded.
    EXPECT_EQ(Http::FormDecode("%zz%4"), "%zz%4");
    // Field names are encoded as well, and a field with an empty value keeps its "=".
    EXPECT_EQ(Http::EncodeForm({{"a b", "1&2"}, {"c", ""}}), "a+b=1%262&c=");
}

} // namespace
