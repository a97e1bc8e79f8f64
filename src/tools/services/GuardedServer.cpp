// GuardedServer: a socket stream with a deadline, the connection loop with its cap, and the worker
// pool that grows with waiting connections and shrinks when idle.
#include "tools/services/GuardedServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace services {

namespace {

using Clock = std::chrono::steady_clock;

// Past the connection cap a few more workers answer the refusals.
constexpr size_t kRefusingWorkers = 32;
constexpr size_t kPayloadLimitForDeadline = 8 * 1024 * 1024;

// Waits for the socket to become readable or writable within timeout; false on a time-out.
bool waitFor(socket_t sock, short events, Clock::duration timeout)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
    pollfd fd{sock, events, 0};
    int rc;
    do {
        rc = poll(&fd, 1, static_cast<int>(std::max<long long>(0, ms)));
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

void addressOf(socket_t sock, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int rc = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                        : getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    if (rc != 0)
        return;
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

// A connection's stream: reads wait at most the library's read time-out and never past the
// deadline in force, so a client that sends a byte now and then still runs out of time.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(socket_t sock, Clock::duration readTimeout, Clock::duration writeTimeout)
        : sock_(sock), readTimeout_(readTimeout), writeTimeout_(writeTimeout)
    {
    }

    void arm(Clock::time_point deadline) { deadline_ = deadline; }
    void disarm() { deadline_ = Clock::time_point::max(); }

    bool is_readable() const override { return buffered() > 0 || waitFor(sock_, POLLIN, readWait()); }
    bool hasBuffered() const { return buffered() > 0; }
    bool is_writable() const override { return waitFor(sock_, POLLOUT, writeTimeout_); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (buffered() == 0) {
            if (!waitFor(sock_, POLLIN, readWait()))
                return -1;
            ssize_t got;
            do {
                got = recv(sock_, buffer_, sizeof buffer_, 0);
            } while (got < 0 && errno == EINTR);
            if (got <= 0)
                return got;
            begin_ = 0;
            end_ = static_cast<size_t>(got);
        }
        const size_t taken = std::min(size, buffered());
        std::memcpy(ptr, buffer_ + begin_, taken);
        begin_ += taken;
        return static_cast<ssize_t>(taken);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t sent;
        do {
            sent = send(sock_, ptr, size, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        addressOf(sock_, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        addressOf(sock_, false, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    size_t buffered() const { return end_ - begin_; }
    Clock::duration readWait() const
    {
        if (deadline_ == Clock::time_point::max())
            return readTimeout_;
        return std::clamp<Clock::duration>(deadline_ - Clock::now(), Clock::duration::zero(), readTimeout_);
    }

    socket_t sock_;
    Clock::duration readTimeout_;
    Clock::duration writeTimeout_;
    Clock::time_point deadline_ = Clock::time_point::max();
    char buffer_[4096];
    size_t begin_ = 0, end_ = 0;
};

// The stream of the connection this worker serves, for the handlers' calls.
thread_local DeadlineStream* tStream = nullptr;
thread_local const ConnectionRules* tRules = nullptr;
thread_local bool tUnreadable = false;

// The connection workers: a pool that grows while connections wait and no worker is free, up to
// the connection cap and the refusing workers beyond it; a worker idle for a while ends.
class ConnectionWorkers : public httplib::TaskQueue {
public:
    explicit ConnectionWorkers(const ConnectionRules& rules)
        : rules_(rules), maxWorkers_(rules.maxConnections + kRefusingWorkers)
    {
    }

    void enqueue(std::function<void()> job) override
    {
        {
            std::lock_guard lock(mutex_);
            reapEnded();
            jobs_.push_back(std::move(job));
            if (jobs_.size() > idle_ && workers_.size() < maxWorkers_) {
                try {
                    workers_.emplace_front();
                    auto self = workers_.begin();
                    *self = std::thread([this, self] { work(self); });
                } catch (const std::system_error&) {
                    // The system gives no more threads: the job waits for a worker already there.
                    workers_.pop_front();
                }
            }
        }
        ready_.notify_one();
    }

    void shutdown() override
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        ready_.notify_all();
        allEnded_.wait(lock, [this] { return ended_.size() == workers_.size(); });
        std::list<std::thread> all = std::move(workers_);
        ended_.clear();
        lock.unlock();
        for (std::thread& worker : all)
            worker.join();
    }

private:
    using Worker = std::list<std::thread>::iterator;

    // Jobs still waiting at shutdown are run before the worker ends, as each holds a connection.
    void work(Worker self)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            const bool woken =
                ready_.wait_for(lock, rules_.workerIdle, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty() &&
                (stopping_ || (!woken && workers_.size() - ended_.size() > rules_.minWorkers))) {
                ended_.push_back(self);
                allEnded_.notify_all();
                return;
            }
            if (jobs_.empty())
                continue;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    // Joins the workers that have ended: each let go of the lock for the last time as it returned.
    void reapEnded()
    {
        for (Worker worker : ended_) {
            worker->join();
            workers_.erase(worker);
        }
        ended_.clear();
    }

    const ConnectionRules& rules_;
    const size_t maxWorkers_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable allEnded_;
    std::deque<std::function<void()>> jobs_;
    std::list<std::thread> workers_;
    std::vector<Worker> ended_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

} // namespace

GuardedServer::GuardedServer(ConnectionRules rules) : rules_(rules)
{
    new_task_queue = [this] { return new ConnectionWorkers(rules_); };
}

void GuardedServer::setLogger(httplib::Logger logger)
{
    set_logger([logger = std::move(logger)](const httplib::Request& req, const httplib::Response& res) {
        if (res.status == 400 && req.path.empty())
            tUnreadable = true;
        logger(req, res);
    });
}

void GuardedServer::widenBacklog()
{
    // Listening again on a listening socket sets its backlog anew.
    ::listen(svr_sock_, SOMAXCONN);
}

void GuardedServer::headersRead(const httplib::Request& req)
{
    if (!tStream || !tRules)
        return;
    const bool chunked = req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
    const size_t length = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
    if (!chunked && length == 0) {
        tStream->disarm();
        return;
    }
    const size_t declared = chunked ? kPayloadLimitForDeadline : std::min(length, kPayloadLimitForDeadline);
    tStream->arm(Clock::now() + tRules->bodyDeadline +
                 std::chrono::seconds(declared / std::max<size_t>(1, tRules->bodyBytesPerSecond)));
}

void GuardedServer::bodyRead()
{
    if (tStream)
        tStream->disarm();
}

void GuardedServer::refuse(socket_t sock)
{
    static const char kBusy[] = "HTTP/1.1 503 Service Unavailable\r\n"
                                "Content-Type: application/json; charset=utf-8\r\n"
                                "Content-Length: 17\r\n"
                                "Retry-After: 1\r\n"
                                "Connection: close\r\n\r\n"
                                "{\"error\":\"busy\"}\n";
    send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    // What the client sent is read away for a moment, so the close does not reset the connection
    // before the refusal is read.
    ::shutdown(sock, SHUT_WR);
    char discard[4096];
    const auto until = Clock::now() + std::chrono::milliseconds(200);
    while (Clock::now() < until && waitFor(sock, POLLIN, until - Clock::now()))
        if (recv(sock, discard, sizeof discard, 0) <= 0)
            break;
    close(sock);

    // One line a second at most says how many were refused, however many arrive.
    ++refusedSinceLog_;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    std::int64_t last = lastRefusalLogMs_;
    if (now - last >= 1000 && lastRefusalLogMs_.compare_exchange_strong(last, now))
        std::fprintf(stderr, "refused %zu connections: %zu are open, the most served at once\n",
                     refusedSinceLog_.exchange(0), rules_.maxConnections);
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    if (open_.fetch_add(1) >= rules_.maxConnections) {
        --open_;
        refuse(sock);
        return true;
    }
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    DeadlineStream stream(
        sock, std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_),
        std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_));
    tStream = &stream;
    tRules = &rules_;
    bool served = false;
    for (size_t count = keep_alive_max_count_; count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
        // A kept-alive connection waits a while for its next request; the headers then have their
        // deadline from the moment they start, as the first request's do from the connection's start.
        if (count != keep_alive_max_count_ && !stream.hasBuffered() &&
            !waitFor(sock, POLLIN, std::chrono::seconds(keep_alive_timeout_sec_)))
            break;
        stream.arm(Clock::now() + rules_.headerDeadline);
        bool closed = false;
        tUnreadable = false;
        served = process_request(stream, count == 1, closed, nullptr);
        if (!served || closed || tUnreadable)
            break;
    }
    tStream = nullptr;
    tRules = nullptr;
    ::shutdown(sock, SHUT_RDWR);
    close(sock);
    --open_;
    return served;
}

} // namespace services
