// GuardedServer: the services' HTTP server: cpp-httplib's request handling over connections the
// services read themselves, so a client has a deadline for its headers and its body, the open
// connections have a cap past which new ones get a plain 503, and the worker threads that served
// a burst go away once it is over. Include it only from a .cpp that uses cpp-httplib anyway.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

namespace services {

struct ConnectionRules {
    // From a connection's start (or the end of its last reply) to the end of the next headers.
    std::chrono::milliseconds headerDeadline{10000};
    // No body takes longer than this from the end of its headers, whatever it declares.
    std::chrono::milliseconds bodyDeadline{60000};
    // Past the grace, a body must have come at minBodyBytesPerSecond on average since its start,
    // so a small body is whole within the grace and a client trickling a large one is cut early.
    std::chrono::milliseconds bodyGrace{10000};
    size_t minBodyBytesPerSecond = 4 * 1024;
    // Connections served at once; the next ones are answered 503 and closed.
    size_t maxConnections = 512;
    // A worker idle this long ends, down to minWorkers.
    std::chrono::milliseconds workerIdle{10000};
    size_t minWorkers = 4;
};

class Refusals;

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(ConnectionRules rules);
    ~GuardedServer() override;

    // Counts a new connection in, or false when the cap is reached: the connection is then refused
    // on the accepting thread, with no worker of its own.
    bool admit();

    // Called from the pre-routing handler: the request's headers are in, and its body (if any) now
    // has its own deadline.
    static void headersRead(const httplib::Request& req);
    // Called by a handler once the body is read: what follows (a delay or hang fault, the work)
    // is the services' own time.
    static void bodyRead();

    // The one stderr line a request gets; a request whose first line could not be read ends its
    // connection after the 400, as what follows it on the connection cannot be told apart.
    void setLogger(httplib::Logger logger);

    // The library listens with a backlog of 5, so a burst of clients finds its connections dropped
    // and retried a second later; call once bound.
    void widenBacklog();

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionRules rules_;
    std::atomic<size_t> admitted_{0};
    std::unique_ptr<Refusals> refusals_;
};

} // namespace services
