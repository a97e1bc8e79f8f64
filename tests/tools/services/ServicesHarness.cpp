// ServicesHarness: process start and stop, fixture writing and HTTP helpers.
#include "tools/services/ServicesHarness.h"

#include "tools/services/Database.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, handed to posix_spawn so that the service inherits it. It is declared
// outside the namespace because inside it the name would mean another variable.
extern char** environ;

namespace services::test {

namespace {

// Creates missing parent folders and replaces an existing file. Binary mode writes the bytes as
// given. A failed write is not reported here.
void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Three songs and two adventure levels, a data state, ads rules and a house-ad inventory.
void writeDefaultFixture(const std::filesystem::path& dir)
{
    // The key is built in from the constant that api and apiPost send as x-api-key, so both sides
    // agree.
    writeFile(dir / "fixture/config.json", std::string(R"({"api_key": ")") + kTestApiKey +
                                               R"(", "max_jewel_raise": 100, "accounts_per_device": 3})");
    writeFile(dir / "fixture/data_state.json",
              R"({"approval": {"isApproval": false, "versionCode": 19}, "showRateApp": true, "numSaveMe": 2,
                  "numShowRewardSaveMe": 1, "distanceShowRewardSaveMe": 3, "notifications": {"isLocalPush": true}})");
    writeFile(
        dir / "fixture/ads_rules.json",
        R"({"data": {"zelvaneAds": {"adStatus": 1, "adType": 3}}, "app": {"priority_rewardedVideo": 14}, "countryCode": "FR"})");
    // ${BASE} goes into the file just as written; nothing in the harness replaces it.
    writeFile(
        dir / "fixture/house_ads.json",
        R"({"app": {"numShowReward": "2"}, "data": {"rewardedVideo": [{"Id": 9, "Icon": "${BASE}/zelvaneads/media/icon.png", "Link": "https://example.com/x"}]}})");
    writeFile(dir / "fixture/house_ads/icon.png", "PNGBYTES");
    writeFile(dir / "catalogue/data",
              R"({"isLoad": false, "date": "2025-06-01 12:00:00", "data": [
                  {"IdMusic": "1", "Name": "One", "Songer": "Band", "Image": "songs/one.png", "Data": "songs/one.mid", "Background": "songs/one.mp3", "Level": "1"},
                  {"IdMusic": "2", "Name": "Two", "Songer": "Band", "Image": "songs/two.png", "Data": "songs/two.mid", "Background": "songs/two.mp3", "Level": "1"},
                  {"IdMusic": "3", "Name": "Three", "Songer": "Band", "Image": "songs/three.png", "Data": "songs/three.mid", "Background": "songs/three.mp3", "Level": "2"}]})");
    writeFile(
        dir / "catalogue/dataadventure",
        R"({"date": 7, "data": [{"IdMusic": "101", "Name": "Level one"}, {"IdMusic": "102", "Name": "Level two"}]})");
    // The length is given because the text contains zero bytes. Without it the string would end
    // after the four letters instead of holding all 8 bytes.
    writeFile(dir / "media/songs/one.mid", std::string("MThd\0\0\0\6", 8));
    // Lies beside the media folder rather than in it, so a test can ask for a file that the media
    // route must not reach.
    writeFile(dir / "secret.txt", "outside the media folder");
}

// Runs a command and returns its stdout; throws with its stderr when it fails.
std::string runCommand(const std::string& command)
{
    std::string text;
    // Both output streams go into one pipe, so the text returned on success may hold error output
    // as well.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    char buffer[512];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, got);
    // pclose gives the command's wait status, so a non-zero exit and a death by signal both count
    // as failure.
    if (pclose(pipe) != 0)
        throw std::runtime_error(command + " failed: " + text);
    return text;
}

// One PostgreSQL server for the whole test process, kept in a temporary folder of its own. The
// constructor starts it and learns its address, and the destructor stops it and removes the
// folder. Tests are kept apart by schemas within it rather than by servers.
struct PrivatePostgres {
    std::filesystem::path dir;
    std::string address;
    // Counts the schemas given to harnesses, so that each gets a new name: t1, t2 and so on.
    int schemas = 0;

    PrivatePostgres()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tambrel-pg-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs a string it can
        // change.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        // Durability is not what these tests look at; without fsync the server starts and writes fast.
        std::string out =
            runCommand(std::string("bash " TAMBREL_SOURCE_DIR "/scripts/private-postgres.sh start ") +
                       (dir / "pg").string() + " " + std::to_string(getpid()) +
                       " -c fsync=off -c synchronous_commit=off -c full_page_writes=off");
        // Trailing line ends must go first, or the search for the last line would find an empty
        // one.
        while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
            out.pop_back();
        // The address is the last line the script prints. Output without a line break is taken
        // whole.
        address = out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    }
    ~PrivatePostgres()
    {
        // An exception leaving a destructor would end the process, so a failed stop is swallowed
        // here.
        try {
            runCommand(std::string("bash " TAMBREL_SOURCE_DIR "/scripts/private-postgres.sh stop ") +
                       (dir / "pg").string());
        } catch (const std::exception&) {
            // The watchdog stops it once this process has gone.
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Started by the first call and destroyed at process exit, so a run that never asks for it starts
// no server. If starting throws, the next call tries again.
PrivatePostgres& privatePostgres()
{
    static PrivatePostgres server;
    return server;
}

} // namespace

// Only the exact value "postgresql" selects that backend; an unset variable or any other text
// leaves the tests on the embedded database.
bool usesPostgres()
{
    const char* wanted = std::getenv("TAMBREL_TEST_DATABASE");
    return wanted && std::string(wanted) == "postgresql";
}

const std::string& postgresAddress()
{
    return privatePostgres().address;
}

// Creates the schema and returns an address whose connections find their tables in it, through
// search_path. The name goes into the statement unquoted, so it must be a plain lower-case
// identifier, and it must not exist yet. The %3D is an encoded equals sign within the options
// value.
std::string postgresSchema(const std::string& name)
{
    std::unique_ptr<Database> admin = Database::open(postgresAddress(), 1);
    admin->write([&] { admin->execFixed(("CREATE SCHEMA " + name).c_str()); });
    return postgresAddress() + "?options=-csearch_path%3D" + name;
}

// Returns everything the database holds as one text, so that a test can search it for something
// that must or must not be stored.
std::string ServicesHarness::storedText() const
{
    if (!usesPostgres()) {
        std::string bytes;
        // Recent writes may still be in the write-ahead log or journal and not yet in the main
        // file, so all three are read. A file that does not exist adds nothing.
        for (const std::string& suffix : {"", "-wal", "-journal"}) {
            std::ifstream in(dbPath().string() + suffix, std::ios::binary);
            std::ostringstream file;
            file << in.rdbuf();
            bytes += file.str();
        }
        return bytes;
    }
    // This connection has no search_path for the harness's schema, so the queries below name the
    // schema themselves.
    std::unique_ptr<Database> db = Database::open(postgresAddress(), 1);
    return db->read([&] {
        std::vector<std::string> tables;
        {
            Statement list =
                db->prepare("SELECT table_name FROM information_schema.tables WHERE table_schema = ?");
            list.bind(1, schema_);
            while (list.step())
                tables.push_back(list.columnText(0));
        }
        std::string text;
        for (const std::string& table : tables) {
            // The names come from the catalogue just read, not from outside.
            Statement rows = db->prepare("SELECT t::text FROM \"" + schema_ + "\".\"" + table + "\" t");
            while (rows.step())
                text += rows.columnText(0) + "\n";
        }
        return text;
    });
}

Json HttpReply::json() const
{
    // With exceptions turned off, a body that is not JSON gives a discarded value instead of
    // throwing.
    return Json::parse(body, nullptr, false);
}

// Keeps the order of the fields and any repeated keys. Keys and values are encoded separately, so
// an & or = inside a value cannot split it.
std::string formEncode(const Fields& fields)
{
    std::string out;
    for (const Field& field : fields) {
        if (!out.empty())
            out += '&';
        out += httplib::detail::encode_query_param(field.key) + "=" +
               httplib::detail::encode_query_param(field.value);
    }
    return out;
}

// Builds a folder of fixtures, starts the service on it as a child process and returns once the
// service has printed its port. A test can therefore send requests straight after construction. If
// anything fails it throws, and the destructor does not run.
ServicesHarness::ServicesHarness(std::vector<std::string> extraArgs,
                                 const std::function<void(const std::filesystem::path&)>& prepare)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tambrel-services-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    writeDefaultFixture(dir_);
    // Runs after the defaults, so a test can overwrite them, and before the service starts and
    // reads them.
    if (prepare)
        prepare(dir_);
    database_ = dbPath().string();
    if (usesPostgres()) {
        // A schema for each harness keeps one test's rows out of the next, though all share a
        // server.
        schema_ = "t" + std::to_string(++privatePostgres().schemas);
        database_ = postgresSchema(schema_);
    }

    // Port 0 lets the system choose a free port, so several services can run at once; the real
    // number is read from the output below. The low iteration count keeps password hashing short.
    std::vector<std::string> args = {TAMBREL_BINARY_DIR "/bin/tambrel-services",
                                     "--port",
                                     "0",
                                     "--fixture",
                                     (dir_ / "fixture").string(),
                                     "--catalogue",
                                     (dir_ / "catalogue").string(),
                                     "--media",
                                     (dir_ / "media").string(),
                                     "--db",
                                     database_,
                                     "--pbkdf2-iterations",
                                     "2000"};
    // A test can name a path in a folder it does not know yet: "{dir}/x" becomes x in this
    // harness's folder. Only the first {dir} in an argument is replaced, and 5 is its length.
    for (std::string arg : extraArgs) {
        if (size_t at = arg.find("{dir}"); at != std::string::npos)
            arg.replace(at, 5, dir_.string());
        args.push_back(std::move(arg));
    }
    // These pointers refer to the strings in args, so they are taken only after the last argument
    // is added, since a growing vector would move the strings.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string errPath = (dir_ / "stderr.log").string();
    // Error output goes to a file rather than a second pipe, so the service cannot block on output
    // nobody reads, and stderrText can fetch it at any time.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the write end. Otherwise read would not report the end
    // of output when the service dies early, and the loop below would wait out its deadline.
    close(pipeFds[1]);
    stdoutFd_ = pipeFds[0];
    if (rc != 0)
        throw std::runtime_error("cannot start tambrel-services");

    // The first stdout line names the port.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        // Waiting at most 100 ms at a time lets the loop look at the deadline again even when the
        // service prints nothing.
        pollfd fd{stdoutFd_, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[256];
        ssize_t got = read(stdoutFd_, buffer, sizeof buffer);
        // End of output before a full line means the service has closed its stdout, most likely by
        // exiting.
        if (got <= 0)
            break;
        line.append(buffer, static_cast<size_t>(got));
    }
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
        // The message is put together first, because the error log it quotes is deleted with the
        // folder below.
        std::string message = "tambrel-services did not start: " + line + stderrText();
        // The destructor does not run for an object whose constructor throws, so the cleanup is
        // done here by hand.
        stop();
        close(stdoutFd_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        throw std::runtime_error(message);
    }
    port_ = std::stoi(line.substr(prefix.size()));
}

ServicesHarness::~ServicesHarness()
{
    // The service is stopped before its pipe is closed and its files are removed, so it does not
    // lose them while running.
    stop();
    if (stdoutFd_ >= 0)
        close(stdoutFd_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

// Asks the service to end and waits up to ten seconds, 200 rounds of 50 ms. Returns true if it
// ended by then or was not running, and false if it had to be killed. It can be called again, as
// by the destructor after a test has stopped the service itself.
bool ServicesHarness::stop()
{
    // This guard matters beyond saving time: kill with 0 or a negative id would signal whole
    // groups of processes.
    if (pid_ <= 0)
        return true;
    kill(pid_, SIGTERM);
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        int status = 0;
        // WNOHANG returns 0 at once while the child is still running. Its id comes back when it
        // has ended, which also clears its process entry.
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            ended = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    return ended;
}

// Reads the log afresh each time, so it works while the service runs and after stop, until the
// destructor removes the folder.
std::string ServicesHarness::stderrText() const
{
    std::ifstream in(dir_ / "stderr.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fields describing the device, put in front of the action in each API address. Changing
// deviceId makes the request come from another device.
std::string ServicesHarness::deviceQuery(const std::string& deviceId)
{
    return formEncode({{"platform", "android"},
                       {"versionCode", "19"},
                       {"deviceid", deviceId},
                       {"devicename", "Test Phone"},
                       {"resolution", "1080x1920"},
                       {"CountryCodeDevice", "US"},
                       {"LanguageDevice", "en"},
                       {"bundleID", "com.tambrel.game"}});
}

// Sends the action and its keys in the address, after the device fields. They are encoded here,
// and get sends the target untouched, so nothing is encoded twice.
HttpReply ServicesHarness::api(const std::string& action, const Fields& keys, const std::string& server,
                               const std::string& deviceId)
{
    Fields query = {{"action", action}};
    query.insert(query.end(), keys.begin(), keys.end());
    return get("/" + server + "/api/zuzavaravud/index.php?" + deviceQuery(deviceId) + "&" + formEncode(query),
               {{"x-api-key", kTestApiKey}});
}

// Only the form goes in the body; the device fields and the action stay in the address, as with
// api.
HttpReply ServicesHarness::apiPost(const std::string& action, const Fields& form, const std::string& server,
                                   const std::string& deviceId)
{
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10, 0);
    client.set_url_encode(false);
    std::string target = "/" + server + "/api/zuzavaravud/index.php?" + deviceQuery(deviceId) + "&" +
                         formEncode({{"action", action}});
    auto res = client.Post(target.c_str(), httplib::Headers{{"x-api-key", kTestApiKey}}, formEncode(form),
                           "application/x-www-form-urlencoded");
    // Without a response, for instance after a refused connection or a timeout, the caller gets a
    // default HttpReply rather than an exception.
    return res ? HttpReply{res->status, res->body} : HttpReply{};
}

// Adds no API key of its own, so a test decides which headers are sent. The read timeout is a
// parameter for requests that are expected to take longer or to hang.
HttpReply ServicesHarness::get(const std::string& target,
                               const std::vector<std::pair<std::string, std::string>>& headers,
                               int readTimeoutSeconds)
{
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(readTimeoutSeconds, 0);
    client.set_url_encode(false); // targets go out exactly as written, like the game's
    httplib::Headers h(headers.begin(), headers.end());
    auto res = client.Get(target.c_str(), h);
    return res ? HttpReply{res->status, res->body} : HttpReply{};
}

// Sends no API key and keeps the client's default timeouts and address encoding, unlike post.
HttpReply ServicesHarness::postJson(const std::string& target, const std::string& body)
{
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Post(target.c_str(), body, "application/json");
    return res ? HttpReply{res->status, res->body} : HttpReply{};
}

HttpReply ServicesHarness::post(const std::string& target, const std::string& body,
                                const std::string& contentType,
                                const std::vector<std::pair<std::string, std::string>>& headers)
{
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10, 0);
    client.set_url_encode(false);
    auto res = client.Post(target.c_str(), httplib::Headers(headers.begin(), headers.end()), body,
                           contentType.c_str());
    return res ? HttpReply{res->status, res->body} : HttpReply{};
}

HttpReply ServicesHarness::del(const std::string& target)
{
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Delete(target.c_str());
    return res ? HttpReply{res->status, res->body} : HttpReply{};
}

// Reads one number from the Linux status file of a process. With the field "VmRSS", a line "VmRSS:
// 1234 kB" gives 1234, as stol skips the blanks and stops at the unit. Returns -1 when the process
// or the field is not there; a field without a leading number would throw.
long procStatus(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// Reads one reply from a raw socket that may stay open, so it cannot wait for the end of the
// stream. Once the blank line has arrived it works out the full size: headers ending at 76 and a
// length of 5 give 76 + 4 + 5 = 85 bytes. If the connection closes earlier, it returns what has
// come.
std::string readHttpReply(int fd)
{
    std::string reply;
    char buffer[8192];
    size_t wanted = std::string::npos;
    while (wanted == std::string::npos || reply.size() < wanted) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        reply.append(buffer, static_cast<size_t>(got));
        const size_t end = reply.find("\r\n\r\n");
        if (wanted == std::string::npos && end != std::string::npos) {
            const size_t length = reply.find("Content-Length: ");
            // 16 is the length of the header's name with its colon and space. A missing header
            // gives npos, which is not below end, so the body counts as empty; text found in the
            // body is ignored in the same way.
            wanted = end + 4 + (length < end ? std::stoul(reply.substr(length + 16)) : 0);
        }
    }
    return reply;
}

int connectLoopback(int port, const char* sourceAddress)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (sourceAddress) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, sourceAddress, &source.sin_addr);
        // The source port is left at 0, so the system picks a free one.
        if (bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    close(fd);
    return -1;
}

} // namespace services::test
