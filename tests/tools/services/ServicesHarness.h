// ServicesHarness: starts a real tambrel-services process on a free loopback port with a small
// fixture of its own, and talks to it over HTTP the way the game does.
#pragma once

#include "tools/services/Json.h"
#include "tools/services/Request.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace httplib {
class Client;
}

namespace services::test {

inline constexpr const char* kTestApiKey = "TESTKEY0123456789ABCDEFGHIJKLMNO";

struct HttpReply {
    int status = 0; // 0 when no reply arrived (time-out, refused)
    std::string body;
    Json json() const; // the parsed body, or a discarded value
};

class ServicesHarness {
public:
    // The fixture is written to a fresh temporary folder; prepare may change it before the start.
    // "{dir}" in an extra argument stands for that folder.
    explicit ServicesHarness(std::vector<std::string> extraArgs = {},
                             const std::function<void(const std::filesystem::path&)>& prepare = {});
    ~ServicesHarness();

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path dbPath() const { return dir_ / "services.sqlite"; }
    // What the services were given as --db: dbPath(), or a PostgreSQL address (see usesPostgres).
    const std::string& database() const { return database_; }
    // Everything the database holds as bytes to search: the SQLite file and its journals, or every
    // row of every table as text.
    std::string storedText() const;
    std::string stderrText() const;

    // The game's device block, then the action and the caller's keys, as a query string.
    static std::string deviceQuery(const std::string& deviceId = "device-1");
    // An index.php request on a server root ("sv2" or "sv1"): GET with query keys, or POST with
    // the keys as a form body (the action stays in the query, as the game sends it).
    HttpReply api(const std::string& action, const Fields& keys = {}, const std::string& server = "sv2",
                  const std::string& deviceId = "device-1");
    HttpReply apiPost(const std::string& action, const Fields& form, const std::string& server = "sv2",
                      const std::string& deviceId = "device-1");

    HttpReply get(const std::string& target,
                  const std::vector<std::pair<std::string, std::string>>& headers = {},
                  int readTimeoutSeconds = 10);
    HttpReply postJson(const std::string& target, const std::string& body);
    HttpReply post(const std::string& target, const std::string& body, const std::string& contentType,
                   const std::vector<std::pair<std::string, std::string>>& headers = {});
    HttpReply del(const std::string& target);

    // Sends SIGTERM and waits; true when the process ended by itself within the wait.
    bool stop();

private:
    std::filesystem::path dir_;
    std::string database_;
    std::string schema_; // PostgreSQL: the schema of this harness
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    int port_ = 0;
};

std::string formEncode(const Fields& fields);

// A number field of /proc/PID/status ("VmHWM" in kB, "Threads"), or -1.
long procStatus(pid_t pid, const char* field);
// A socket connected to 127.0.0.1:port (from the source address given, when one is), or -1.
int connectLoopback(int port, const char* sourceAddress = nullptr);
// One whole HTTP reply read from a socket: its headers, then as many body bytes as they declare.
std::string readHttpReply(int fd);

// With TAMBREL_TEST_DATABASE=postgresql every harness of the process keeps its data in a schema of
// its own on one private PostgreSQL server, started on first use and stopped when the process ends.
bool usesPostgres();
// The address of that server's database; throws when it cannot be started.
const std::string& postgresAddress();
// A new, empty schema of that name on it, and the address whose tables land there.
std::string postgresSchema(const std::string& name);

} // namespace services::test
