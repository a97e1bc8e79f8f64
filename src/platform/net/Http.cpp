// Http over libcurl's multi interface: every transfer sits in one multi handle
// that Http::Poll drives on the main thread; libcurl may resolve names on its
// own threads, but no callback of ours ever runs outside Poll.
#include "platform/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Everything one request owns. The HttpRequest object and the active list share it, and curl holds
// raw pointers to it (callback data, errorBuffer), so it must stay at one address until
// closeTransfer has cleaned up the easy handle.
struct HttpRequest::State {
    // Idle becomes Running in Send, then Done in Poll or Aborted in Abort. Nothing leads back to
    // Idle, so a request can be sent once.
    enum class Phase { Idle, Running, Done, Aborted };

    Phase phase = Phase::Idle;
    Method method = Method::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    HttpForm form;
    // Zero means no limit for timeout, stallSeconds and maxBytes alike.
    double timeout = 0;
    long stallSeconds = 0;
    long long maxBytes = 0;
    std::string downloadPath;
    std::function<void(float)> onProgress;
    std::function<void(const HttpResponse&)> onDone;

    HttpResponse response;
    float progress = 0;
    // The value last handed to onProgress; report compares it with progress so that an unchanged
    // value causes no call.
    float reportedProgress = 0;
    bool awaitingDelivery = false; // finished, its callbacks not yet run

    // The live transfer; easy stays null for a request that failed before it
    // could start.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    FILE* file = nullptr;
    // Set only once this request has opened the file, so a failed open never leads to deleting
    // what lies at that path.
    bool fileCreated = false;
    std::string statusLine;
    long long received = 0; // body bytes of the current reply
    bool overCap = false;
    bool sameOriginOnly = false;
    int redirects = 0;
    std::string redirectRefused; // why a redirect was not followed
    // curl writes its detailed message here; when it stays empty, finish falls back to the generic
    // text for the result code.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

using State = HttpRequest::State;
using Phase = HttpRequest::State::Phase;

// The active list keeps each running state alive while curl points at it, and it is also how Poll
// turns a raw pointer from curl back into a shared one.
struct Multi {
    CURLM* handle = nullptr;
    std::vector<std::shared_ptr<State>> active;
};

// Never destroyed: a request held in some static store may be dropped after any
// exit-time destructor has run, and must still find the multi handle to leave
// it.
Multi& multi()
{
    // The initialiser runs once, on the first call. Send touches multi() before setUp creates an
    // easy handle, so curl_global_init comes ahead of the other curl calls.
    static Multi* m = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        auto* created = new Multi;
        created->handle = curl_multi_init();
        return created;
    }();
    return *m;
}

// The text accessors return references, so a request whose state has been moved away needs a
// lasting string to refer to.
const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

const char* reasonPhrase(long status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 402:
        return "Payment Required";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "";
    }
}

// The error a player may see for an HTTP error reply: the server's own status
// line, completed with the usual reason phrase when the protocol carries none
// (HTTP/2 replies have only the code).
std::string httpErrorText(const std::string& statusLine, long status)
{
    std::string line = statusLine.empty() ? "HTTP/1.1 " + std::to_string(status) : statusLine;
    const std::string code = std::to_string(status);
    // "HTTP/2 404" ends in its code and becomes "HTTP/2 404 Not Found"; "HTTP/1.1 404 Not Found"
    // does not and is left alone. A code without a known phrase, such as 418, also stays bare.
    if (line.size() >= code.size() && line.compare(line.size() - code.size(), code.size(), code) == 0) {
        const char* reason = reasonPhrase(status);
        if (*reason)
            line += std::string(" ") + reason;
    }
    return line;
}

// CR or LF would end the header line and let the rest of the text pass as another header; NUL
// would cut the C string given to curl. The explicit length 3 is needed because the set itself
// contains a NUL.
bool isHeaderTextSafe(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Used twice: curl counts the redirects it follows itself, followSameOrigin counts the ones it
// restarts.
constexpr long kMaxRedirects = 10;

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<State*>(user);
    const size_t bytes = size * count;
    // A reply that outgrows its cap ends here, before it can fill the memory or
    // the disk; returning short makes curl stop the transfer.
    state->received += static_cast<long long>(bytes);
    // With a cap of 1000 and 900 bytes received, a block of 200 makes 1100 and stops the transfer,
    // while a total of exactly 1000 passes. overCap lets finish name the size limit instead of
    // curl's write error.
    if (state->maxBytes > 0 && state->received > state->maxBytes) {
        state->overCap = true;
        return 0;
    }
    // A download goes to the file alone, so response.text stays empty. A short fwrite, as on a
    // full disk, returns 0 and ends the transfer with an error.
    if (!state->downloadPath.empty())
        return std::fwrite(data, 1, bytes, state->file) == bytes ? bytes : 0;
    state->response.text.append(data, bytes);
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<State*>(user);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    // Every reply of the exchange (redirects, 100 Continue) brings a status line;
    // the last wins.
    if (line.substr(0, 5) == "HTTP/") {
        // The trailing space matters as well: an HTTP/2 line may read "HTTP/2 404 ", and
        // httpErrorText looks for the code at the very end.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
            line.remove_suffix(1);
        state->statusLine = std::string(line);
        // Body text and byte count start again with each reply, so an earlier reply of the
        // exchange neither mixes into the final text nor counts against the cap.
        state->response.text.clear();
        state->received = 0;
    }
    return bytes;
}

int onTransferInfo(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    auto* state = static_cast<State*>(user);
    // The total is 0 while the length is unknown; progress then stays where it was until finish
    // sets it to 1 on success. For a known total, 512 of 2048 bytes gives 0.25.
    if (downloadTotal > 0)
        state->progress =
            std::clamp(static_cast<float>(downloaded) / static_cast<float>(downloadTotal), 0.0f, 1.0f);
    // Any other return value would make curl abort the transfer.
    return 0;
}

// Releases curl's side first, then what curl was using: the header list is not copied by curl, and
// onBody writes to file. Each pointer is nulled, so a second call does nothing and Poll can read a
// null easy as "never started".
void closeTransfer(State& state)
{
    if (state.easy) {
        curl_multi_remove_handle(multi().handle, state.easy);
        curl_easy_cleanup(state.easy);
        state.easy = nullptr;
    }
    if (state.headerList) {
        curl_slist_free_all(state.headerList);
        state.headerList = nullptr;
    }
    if (state.file) {
        std::fclose(state.file);
        state.file = nullptr;
    }
}

// A download only leaves a file behind when it succeeded, so a cut-off transfer
// is never mistaken for a cached file later.
void removePartialFile(const State& state)
{
    if (!state.fileCreated)
        return;
    std::error_code ignored;
    std::filesystem::remove(state.downloadPath, ignored);
}

// Callers pass a raw pointer that is only compared, never followed. Erasing the entry may release
// the list's share of the state, so the caller must hold its own.
void dropFromActive(const State* state)
{
    auto& active = multi().active;
    active.erase(std::remove_if(active.begin(), active.end(),
                                [state](const std::shared_ptr<State>& s) { return s.get() == state; }),
                 active.end());
}

std::string setUp(State& state)
{
    for (const auto& [name, value] : state.headers)
        if (name.empty() || name.find(':') != std::string::npos || !isHeaderTextSafe(name) ||
            !isHeaderTextSafe(value))
            return "Invalid request header: " +
                   (isHeaderTextSafe(name) ? name : std::string("(unprintable)"));

    if (!state.downloadPath.empty()) {
        // Never through a link or into a pipe: the body lands in a regular file at that very name.
        const int fd = ::open(state.downloadPath.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        struct stat info {};
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd);
            return "Cannot write the file " + state.downloadPath;
        }
        state.file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!state.file) {
            if (fd >= 0)
                ::close(fd);
            return "Cannot write the file " + state.downloadPath;
        }
        state.fileCreated = true;
    }

    CURL* easy = curl_easy_init();
    if (!easy)
        return "Cannot start the transfer";
    state.easy = easy;

    curl_easy_setopt(easy, CURLOPT_URL, state.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &state);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Tambrel");
    // file:// serves the shipped media without a server; redirects may only lead
    // to the web.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // curl would hand our headers (the API key) and a re-posted body to any host
    // a redirect names, so such requests follow their redirects here instead.
    state.sameOriginOnly = !state.headers.empty() || state.method == HttpRequest::Method::Post;
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, state.sameOriginOnly ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    if (state.maxBytes > 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(state.maxBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onTransferInfo);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    if (state.timeout > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(state.timeout * 1000.0)));
    if (state.stallSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, state.stallSeconds);
    }

    for (const auto& [name, value] : state.headers) {
        // curl drops a header given as "Name:"; "Name;" is its way of sending one
        // that is empty.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        state.headerList = curl_slist_append(state.headerList, line.c_str());
    }
    if (state.headerList)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headerList);

    if (state.method == HttpRequest::Method::Post) {
        const std::string body = Http::EncodeForm(state.form);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }

    if (curl_multi_add_handle(multi().handle, easy) != CURLM_OK)
        return "Cannot start the transfer";
    return {};
}

// Turns the result of a transfer into the response and marks it for delivery; no callback runs
// here. The phase changes to Done at once, so the later loop in Poll does not take the now null
// easy for a request that failed to start.
void finish(State& state, CURLcode result)
{
    long status = 0;
    if (state.easy) {
        curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
        char* effective = nullptr;
        curl_easy_getinfo(state.easy, CURLINFO_EFFECTIVE_URL, &effective);
        // Copied now because the text belongs to the easy handle, which closeTransfer frees below.
        state.response.effectiveUrl = effective ? effective : state.url;
    }
    state.response.status = status;
    // The most specific cause comes first. A body over the cap also carries a curl write error,
    // and a refused redirect carries CURLE_OK with a 3xx status, so testing result first would
    // give a vague error or none.
    if (state.overCap || result == CURLE_FILESIZE_EXCEEDED)
        state.response.error = "Reply larger than " + std::to_string(state.maxBytes) + " bytes";
    else if (!state.redirectRefused.empty())
        state.response.error = state.redirectRefused;
    else if (result != CURLE_OK)
        state.response.error = state.errorBuffer[0] ? state.errorBuffer : curl_easy_strerror(result);
    else if (status >= 400)
        state.response.error = httpErrorText(state.statusLine, status);
    // Closes the file before it may be removed, and flushes a successful download to disk before
    // anyone is told of it.
    closeTransfer(state);
    if (state.response.error.empty())
        state.progress = 1;
    else
        removePartialFile(state);
    state.phase = Phase::Done;
    state.awaitingDelivery = true;
}

// The origin of an address: scheme, host and port, the default port filled in.
std::string originOf(const char* url)
{
    CURLU* parsed = curl_url();
    std::string origin;
    if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK) {
        for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
            char* text = nullptr;
            if (curl_url_get(parsed, part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) {
                origin.clear();
                break;
            }
            origin += text;
            origin += '|';
            curl_free(text);
        }
    }
    curl_url_cleanup(parsed);
    return origin;
}

// A request with secrets follows a redirect only to its own origin; true when
// the transfer was restarted at the new address.
bool followSameOrigin(State& state, CURLcode result)
{
    if (!state.sameOriginOnly || result != CURLE_OK || !state.easy)
        return false;
    long status = 0;
    curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return false;
    char* location = nullptr;
    curl_easy_getinfo(state.easy, CURLINFO_REDIRECT_URL, &location);
    if (!location)
        return false;
    char* current = nullptr;
    curl_easy_getinfo(state.easy, CURLINFO_EFFECTIVE_URL, &current);
    const std::string here = originOf(current ? current : state.url.c_str());
    const std::string there = originOf(location);
    if (there.empty() || there != here) {
        state.redirectRefused = "Redirect to another host refused (HTTP " + std::to_string(status) + ")";
        return false;
    }
    if (++state.redirects > kMaxRedirects) {
        state.redirectRefused = "Too many redirects";
        return false;
    }
    const std::string next = location;
    curl_multi_remove_handle(multi().handle, state.easy);
    curl_easy_setopt(state.easy, CURLOPT_URL, next.c_str());
    // As browsers do: 301, 302 and 303 turn a POST into a GET, 307 and 308 keep
    // it on the same host.
    if (status != 307 && status != 308)
        curl_easy_setopt(state.easy, CURLOPT_HTTPGET, 1L);
    state.response.text.clear();
    state.statusLine.clear();
    state.received = 0;
    // The handle is out of the multi now: a restart that fails must end the request as an error,
    // never as a finished 3xx with an empty or stale body.
    if (state.file) {
        std::fflush(state.file);
        std::rewind(state.file);
        if (::ftruncate(fileno(state.file), 0) != 0) {
            state.redirectRefused = "Cannot start the download over after a redirect";
            return false;
        }
    }
    if (curl_multi_add_handle(multi().handle, state.easy) != CURLM_OK) {
        state.redirectRefused = "Cannot follow the redirect";
        return false;
    }
    return true;
}

void report(const std::shared_ptr<State>& state)
{
    if (state->phase == Phase::Aborted || state->progress == state->reportedProgress)
        return;
    state->reportedProgress = state->progress;
    // A copy, so the callback may drop or abort its own request while it runs.
    if (auto callback = state->onProgress)
        callback(state->progress);
}

void deliver(const std::shared_ptr<State>& state)
{
    // A callback that ran earlier in the same Poll may have aborted this request.
    if (state->phase != Phase::Done)
        return;
    report(state);
    // The progress callback may have aborted its own request.
    if (state->phase != Phase::Done)
        return;
    // Cleared before the call, so an Abort from inside onDone finds nothing left to call off and
    // keeps the response and the file. Moving the callbacks out of the state also frees whatever
    // they captured, perhaps the request itself.
    state->awaitingDelivery = false;
    auto callback = std::move(state->onDone);
    state->onDone = nullptr;
    state->onProgress = nullptr;
    if (callback)
        callback(state->response);
}

} // namespace

HttpRequest::HttpRequest(Method method, std::string url) : state_(std::make_shared<State>())
{
    state_->method = method;
    state_->url = std::move(url);
}

HttpRequest HttpRequest::Get(std::string url)
{
    return HttpRequest(Method::Get, std::move(url));
}

HttpRequest HttpRequest::Post(std::string url, HttpForm form)
{
    HttpRequest request(Method::Post, std::move(url));
    request.state_->form = std::move(form);
    return request;
}

// The request held so far is aborted, not left to run on. The moved-from object ends up with a
// null state_, which is why the other methods test for it.
HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept
{
    if (this != &other) {
        Abort();
        state_ = std::move(other.state_);
    }
    return *this;
}

// Dropping the object cancels its transfer and its callbacks, so the caller must keep it until
// onDone has run.
HttpRequest::~HttpRequest()
{
    Abort();
}

// A name set before gets the new value in place. Names are compared exactly, so a different letter
// case adds a second header. Like the other setters, it is silently ignored once the request has
// been sent.
HttpRequest& HttpRequest::SetHeader(std::string name, std::string value)
{
    if (state_ && state_->phase == State::Phase::Idle) {
        for (auto& header : state_->headers)
            if (header.first == name) {
                header.second = std::move(value);
                return *this;
            }
        state_->headers.emplace_back(std::move(name), std::move(value));
    }
    return *this;
}

// Also turns a request made with Get into a POST.
HttpRequest& HttpRequest::SetForm(HttpForm form)
{
    if (state_ && state_->phase == State::Phase::Idle) {
        state_->method = Method::Post;
        state_->form = std::move(form);
    }
    return *this;
}

HttpRequest& HttpRequest::SetTimeout(double seconds)
{
    if (state_ && state_->phase == State::Phase::Idle)
        state_->timeout = seconds > 0 ? seconds : 0;
    return *this;
}

// Rounded to whole seconds and at least 1: 0.4 becomes 1 and 2.5 becomes 3. Zero or less switches
// the check off.
HttpRequest& HttpRequest::SetStallTimeout(double seconds)
{
    if (state_ && state_->phase == State::Phase::Idle)
        state_->stallSeconds = seconds > 0 ? std::max(1L, std::lround(seconds)) : 0;
    return *this;
}

HttpRequest& HttpRequest::SetMaxBytes(long long bytes)
{
    if (state_ && state_->phase == State::Phase::Idle)
        state_->maxBytes = bytes > 0 ? bytes : 0;
    return *this;
}

HttpRequest& HttpRequest::DownloadTo(std::string path)
{
    if (state_ && state_->phase == State::Phase::Idle)
        state_->downloadPath = std::move(path);
    return *this;
}

// Unlike the other settings, callbacks may still be replaced while the request runs, since they
// are called only from Poll.
HttpRequest& HttpRequest::OnProgress(std::function<void(float)> callback)
{
    if (state_ && (state_->phase == State::Phase::Idle || state_->phase == State::Phase::Running))
        state_->onProgress = std::move(callback);
    return *this;
}

HttpRequest& HttpRequest::OnDone(std::function<void(const HttpResponse&)> callback)
{
    if (state_ && (state_->phase == State::Phase::Idle || state_->phase == State::Phase::Running))
        state_->onDone = std::move(callback);
    return *this;
}

// False for a second send or a moved-from object. True means only that the request was accepted: a
// failure in setUp is kept and reaches onDone through the next Poll, so callbacks never run inside
// Send.
bool HttpRequest::Send()
{
    if (!state_ || state_->phase != State::Phase::Idle)
        return false;
    state_->phase = State::Phase::Running;
    multi().active.push_back(state_);
    const std::string failure = setUp(*state_);
    if (!failure.empty()) {
        closeTransfer(*state_);
        removePartialFile(*state_);
        // Reported by the next Poll like any other failure; easy stays null to mark
        // it.
        state_->response.error = failure;
    }
    return true;
}

void HttpRequest::Abort()
{
    if (!state_)
        return;
    // A request that finished in this Poll but has not heard back yet can still
    // be called off.
    const bool undelivered = state_->phase == State::Phase::Done && state_->awaitingDelivery;
    if (state_->phase != State::Phase::Running && !undelivered)
        return;
    closeTransfer(*state_);
    removePartialFile(*state_);
    state_->phase = State::Phase::Aborted;
    state_->response.error = "Request aborted";
    // Cleared so that a callback holding its own request cannot keep the state
    // alive in a cycle.
    state_->onProgress = nullptr;
    state_->onDone = nullptr;
    // Comes last, though state_ still holds its own share, so the state outlives this call. Poll
    // walks a snapshot, which makes changing the active list from a callback possible.
    dropFromActive(state_.get());
}

bool HttpRequest::isSent() const
{
    return state_ && state_->phase != State::Phase::Idle;
}

// An aborted request counts as done, though its onDone is never called. For a finished one this
// turns true in Poll shortly before onDone runs.
bool HttpRequest::isDone() const
{
    return state_ && (state_->phase == State::Phase::Done || state_->phase == State::Phase::Aborted);
}

bool HttpRequest::isAborted() const
{
    return state_ && state_->phase == State::Phase::Aborted;
}

// An HTTP status of 400 or above sets an error in finish, so it counts as failure even though the
// transfer itself worked.
bool HttpRequest::isSuccess() const
{
    return state_ && state_->phase == State::Phase::Done && state_->response.error.empty();
}

float HttpRequest::progress() const
{
    return state_ ? state_->progress : 0.0f;
}

long HttpRequest::status() const
{
    return state_ ? state_->response.status : 0;
}

const std::string& HttpRequest::text() const
{
    return state_ ? state_->response.text : emptyText();
}

const std::string& HttpRequest::error() const
{
    return state_ ? state_->response.error : emptyText();
}

const std::string& HttpRequest::url() const
{
    return state_ ? state_->url : emptyText();
}

const std::string& HttpRequest::effectiveUrl() const
{
    return state_ ? state_->response.effectiveUrl : emptyText();
}

const std::string& HttpRequest::downloadPath() const
{
    return state_ ? state_->downloadPath : emptyText();
}

// One step for all requests: let curl move data, collect what ended, then run the callbacks. No
// callback runs before the active list is settled.
void Http::Poll()
{
    Multi& m = multi();
    if (m.active.empty())
        return;
    int running = 0;
    curl_multi_perform(m.handle, &running);

    std::vector<std::shared_ptr<State>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m.handle, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        State* raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&raw));
        // Looked up by address in the active list, so raw is never followed unless a live state
        // matches it.
        auto found = std::find_if(m.active.begin(), m.active.end(),
                                  [raw](const std::shared_ptr<State>& s) { return s.get() == raw; });
        if (found == m.active.end())
            continue;
        // A restarted transfer stays Running in the active list and is not reported as finished.
        if (followSameOrigin(**found, message->data.result))
            continue;
        finished.push_back(*found);
        finish(**found, message->data.result);
    }
    // Picks up requests whose setUp failed in Send. Transfers ended above are already Done, so
    // they are not collected twice.
    for (const auto& state : m.active)
        if (state->phase == Phase::Running && !state->easy) {
            state->phase = Phase::Done;
            state->awaitingDelivery = true;
            finished.push_back(state);
        }

    // Callbacks run on a snapshot: they may start, abort or drop any request.
    std::vector<std::shared_ptr<State>> snapshot = m.active;
    m.active.erase(std::remove_if(m.active.begin(), m.active.end(),
                                  [](const std::shared_ptr<State>& s) { return s->phase != Phase::Running; }),
                   m.active.end());
    // The phase is tested again for each one, as a callback earlier in this loop may have aborted
    // it.
    for (const auto& state : snapshot)
        if (state->phase == Phase::Running)
            report(state);
    for (const auto& state : finished)
        deliver(state);
}

// Blocks while driving every active request, so callbacks of other requests run here too. Running
// out of time returns false but does not abort the request; it goes on with later Polls.
bool Http::RunUntilDone(HttpRequest& request, double timeoutSeconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    while (true) {
        // Polled before the clock is looked at, so even a timeout of 0 gives one step.
        Poll();
        if (request.isDone())
            return true;
        // A request that was never sent could not finish, so waiting for it would only use up the
        // time.
        if (!request.isSent())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        int events = 0;
        // Sleeps until a socket has activity, for at most 50 ms: with 120 ms left and no traffic
        // the waits are about 50, 50 and 20.
        curl_multi_poll(multi().handle, nullptr, 0, static_cast<int>(std::min<long long>(left.count(), 50)),
                        &events);
    }
}

// Counts a request whose setUp failed until the next Poll. A finished one has left the list before
// its onDone runs.
int Http::ActiveCount()
{
    return static_cast<int>(multi().active.size());
}

std::string Http::FormEncode(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Read as unsigned so that bytes from 0x80 up give a valid index: 0xC3 splits into 12 and 3
    // and becomes "%C3". A text such as "a b&" comes out as "a+b%26".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
            c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string Http::FormDecode(std::string_view text)
{
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // Two hex digits must follow: "%41" gives 4 * 16 + 1 = 65, the letter A, while "50%"
            // and "%zz" stay as they are.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            // A stray "%" is kept as it stands rather than guessed at.
            out += c;
        }
    }
    return out;
}

std::string Http::EncodeForm(const HttpForm& form)
{
    std::string out;
    for (const auto& [key, value] : form) {
        // After the first pair out holds at least "=", so the separator is right even when key and
        // value are both empty. The pairs a: 1 and b: "x y" give "a=1&b=x+y".
        if (!out.empty())
            out += '&';
        out += FormEncode(key);
        out += '=';
        out += FormEncode(value);
    }
    return out;
}

} // namespace platform
