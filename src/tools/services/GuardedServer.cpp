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

// A refused client's request is read away for this long, so the close does not reset the
// connection before the refusal is read.
constexpr auto kRefusalDrain = std::chrono::milliseconds(200);
constexpr size_t kMostDraining = 4096;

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
// deadline in force, so a client that sends a byte now and then still runs out of time. While a
// body is read, the deadline also moves with what has come: it is the moment the body's average
// rate would fall below the least one allowed.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(socket_t sock, Clock::duration readTimeout, Clock::duration writeTimeout)
        : sock_(sock), readTimeout_(readTimeout), writeTimeout_(writeTimeout)
    {
    }

    void arm(Clock::time_point deadline)
    {
        deadline_ = deadline;
        pacing_ = false;
    }
    void armBody(const ConnectionRules& rules)
    {
        bodyStart_ = Clock::now();
        deadline_ = bodyStart_ + rules.bodyDeadline;
        grace_ = rules.bodyGrace;
        minBytesPerSecond_ = rules.minBodyBytesPerSecond;
        bodyBytes_ = 0;
        pacing_ = minBytesPerSecond_ > 0;
    }
    void disarm()
    {
        deadline_ = Clock::time_point::max();
        pacing_ = false;
    }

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
        bodyBytes_ += taken;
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
    Clock::time_point deadline() const
    {
        if (!pacing_)
            return deadline_;
        // bodyBytes_ at the least rate last this long from the body's start; never less than the grace.
        const auto earned = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(bodyBytes_) / double(minBytesPerSecond_)));
        return std::min(deadline_, bodyStart_ + std::max<Clock::duration>(grace_, earned));
    }
    Clock::duration readWait() const
    {
        const Clock::time_point until = deadline();
        if (until == Clock::time_point::max())
            return readTimeout_;
        return std::clamp<Clock::duration>(until - Clock::now(), Clock::duration::zero(), readTimeout_);
    }

    socket_t sock_;
    Clock::duration readTimeout_;
    Clock::duration writeTimeout_;
    Clock::time_point deadline_ = Clock::time_point::max();
    bool pacing_ = false;
    Clock::time_point bodyStart_{};
    Clock::duration grace_{};
    size_t minBytesPerSecond_ = 0;
    size_t bodyBytes_ = 0;
    char buffer_[4096];
    size_t begin_ = 0, end_ = 0;
};

// The stream of the connection this worker serves, for the handlers' calls.
thread_local DeadlineStream* tStream = nullptr;
thread_local const ConnectionRules* tRules = nullptr;
thread_local bool tUnreadable = false;
// Set while the accepting thread runs a connection the cap refuses.
thread_local bool tRefusing = false;

// The connection workers: a pool that grows while connections wait and no worker is free, up to
// the connection cap and the refusing workers beyond it; a worker idle for a while ends.
class ConnectionWorkers : public httplib::TaskQueue {
public:
    ConnectionWorkers(GuardedServer& server, const ConnectionRules& rules)
        : server_(server), rules_(rules), maxWorkers_(rules.maxConnections)
    {
    }

    void enqueue(std::function<void()> job) override
    {
        if (!server_.admit()) {
            tRefusing = true;
            job();
            tRefusing = false;
            return;
        }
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

    GuardedServer& server_;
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

// The refused connections: each gets its 503 at once, and one thread reads what its client sends
// for a moment before closing it, however many there are.
class Refusals {
public:
    explicit Refusals(size_t cap) : cap_(cap), thread_([this] { run(); }) {}
    ~Refusals()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
        for (const Draining& d : draining_)
            close(d.sock);
        for (const Draining& d : incoming_)
            close(d.sock);
    }

    void add(socket_t sock)
    {
        static const char kBusy[] = "HTTP/1.1 503 Service Unavailable\r\n"
                                    "Content-Type: application/json; charset=utf-8\r\n"
                                    "Content-Length: 17\r\n"
                                    "Retry-After: 1\r\n"
                                    "Connection: close\r\n\r\n"
                                    "{\"error\":\"busy\"}\n";
        send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(sock, SHUT_WR);
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back({sock, Clock::now() + kRefusalDrain});
            ++refused_;
        }
        wake_.notify_one();
    }

private:
    struct Draining {
        socket_t sock;
        Clock::time_point until;
    };

    void run()
    {
        std::vector<pollfd> fds;
        Clock::time_point lastLog{};
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                if (draining_.empty())
                    wake_.wait(lock, [this] { return stopping_ || !incoming_.empty(); });
                if (stopping_)
                    return;
                draining_.insert(draining_.end(), incoming_.begin(), incoming_.end());
                incoming_.clear();
                // One line a second at most says how many were refused, however many arrive.
                if (refused_ > 0 && Clock::now() - lastLog >= std::chrono::seconds(1)) {
                    std::fprintf(stderr, "refused %zu connections: %zu are open, the most served at once\n",
                                 refused_, cap_);
                    refused_ = 0;
                    lastLog = Clock::now();
                }
            }
            while (draining_.size() > kMostDraining) {
                close(draining_.front().sock);
                draining_.erase(draining_.begin());
            }
            fds.clear();
            for (const Draining& d : draining_)
                fds.push_back({d.sock, POLLIN, 0});
            poll(fds.data(), fds.size(), 20);
            const Clock::time_point now = Clock::now();
            size_t kept = 0;
            for (size_t i = 0; i < draining_.size(); ++i) {
                char discard[4096];
                bool done = now >= draining_[i].until || (fds[i].revents & (POLLERR | POLLNVAL));
                if (!done && (fds[i].revents & (POLLIN | POLLHUP)))
                    done = recv(draining_[i].sock, discard, sizeof discard, MSG_DONTWAIT) == 0;
                if (done)
                    close(draining_[i].sock);
                else
                    draining_[kept++] = draining_[i];
            }
            draining_.resize(kept);
        }
    }

    const size_t cap_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Draining> incoming_;
    std::vector<Draining> draining_;
    size_t refused_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

GuardedServer::GuardedServer(ConnectionRules rules)
    : rules_(rules), refusals_(std::make_unique<Refusals>(rules.maxConnections))
{
    new_task_queue = [this] { return new ConnectionWorkers(*this, rules_); };
}

GuardedServer::~GuardedServer() = default;

bool GuardedServer::admit()
{
    if (admitted_.fetch_add(1) >= rules_.maxConnections) {
        --admitted_;
        return false;
    }
    return true;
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
    tStream->armBody(*tRules);
}

void GuardedServer::bodyRead()
{
    if (tStream)
        tStream->disarm();
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    if (tRefusing) {
        refusals_->add(sock);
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
    --admitted_;
    return served;
}

} // namespace services
