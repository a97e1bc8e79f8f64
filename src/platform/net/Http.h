// Http: the game's HTTP client. Transfers run inside libcurl and are driven by
// Http::Poll once per frame on the main thread; their callbacks fire from Poll,
// never from another thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Ordered key/value pairs of a URL-encoded form body.
using HttpForm = std::vector<std::pair<std::string, std::string>>;

// What a finished request hands to its completion callback.
struct HttpResponse {
    long status = 0;          // HTTP status code; 0 when no HTTP reply arrived (or for
                              // file:// addresses)
    std::string text;         // body text (empty for downloads into a file)
    std::string error;        // empty on success; curl's text, or the status line of an
                              // HTTP error reply
    std::string effectiveUrl; // the address that actually answered, after redirects
};

// One HTTP exchange. Configure it, Send it, then either wait for OnDone or poll
// isDone() from a routine. Redirects lead to http(s) only; a request that
// carries headers of its own or a form body follows them only within its own
// scheme, host and port, so neither ever reaches another host. The object owns its transfer: dropping it
// while in flight aborts the transfer, and no callback fires after an abort. Move-only.
class HttpRequest {
public:
    enum class Method { Get, Post };

    HttpRequest() = default;
    HttpRequest(Method method, std::string url);
    static HttpRequest Get(std::string url);
    static HttpRequest Post(std::string url, HttpForm form);

    HttpRequest(HttpRequest&&) noexcept = default;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    // Settings take effect at Send; later calls are ignored.
    HttpRequest& SetHeader(std::string name, std::string value);
    HttpRequest& SetForm(HttpForm form);
    HttpRequest& SetTimeout(double seconds); // whole transfer; 0 (the default) means none
    // Fails the transfer when no byte arrives for this long (whole seconds, at least 1), however
    // long the whole may take; 0 (the default) means it may wait for ever.
    HttpRequest& SetStallTimeout(double seconds);
    HttpRequest& DownloadTo(std::string path);
    // The most body bytes the reply may bring, declared or sent; 0 (the default)
    // means no cap. A larger reply ends the request with an error.
    HttpRequest& SetMaxBytes(long long bytes);
    HttpRequest& OnProgress(std::function<void(float)> callback);
    HttpRequest& OnDone(std::function<void(const HttpResponse&)> callback);

    // Starts the transfer. Even a request that fails at once reports through the
    // next Poll, so callers always hear back on a later frame. Returns false when
    // already sent or empty.
    bool Send();
    void Abort();

    bool isValid() const { return state_ != nullptr; }
    bool isSent() const;
    bool isDone() const; // finished, failed or aborted
    bool isAborted() const;
    bool isSuccess() const; // finished without error
    float progress() const; // 0 to 1; 1 once a transfer has succeeded
    long status() const;
    const std::string& text() const;
    const std::string& error() const;
    const std::string& url() const;
    // The address that answered: url() unless redirects led elsewhere; empty
    // until the request is done.
    const std::string& effectiveUrl() const;
    const std::string& downloadPath() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

class Http {
public:
    // Runs the transfers and delivers progress and completion callbacks. Once per
    // frame.
    static void Poll();
    // Tools only: polls until the request is done; false when timeoutSeconds pass
    // first (the request then keeps running and stays the caller's to abort).
    static bool RunUntilDone(HttpRequest& request, double timeoutSeconds);
    static int ActiveCount();

    // application/x-www-form-urlencoded: UTF-8 bytes, space as "+", everything
    // but letters, digits and "*-._" as "%" and two upper-case hex digits.
    static std::string FormEncode(std::string_view text);
    static std::string FormDecode(std::string_view text);
    static std::string EncodeForm(const HttpForm& form); // "a=1&b=2" with both sides encoded
};

} // namespace platform
