// WebService: requests with failover, single exchanges with their time-outs, cancelling, and the
// server list and addresses.
#include "Library/WebService.h"

#include "Library/CoroutineHandler.h"
#include "Library/Timer.h"
#include "Library/libFile.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"

#include <utility>

namespace Library {

using platform::JSONNode;

namespace {

// What the attempts of one request share: the request itself, the candidate servers, and the
// success flag and failure count that decide who reaches the listener.
struct Request {
    std::string url_get;
    WebService::Method method = WebService::Method::GET;
    WebService::Listener listener;
    WebService::CallBackId callBackId;
    WebService::Form body;
    double timeoutSeconds = 30;
    // Wait before the next server is asked in parallel. Zero or less asks them all without
    // waiting; isSequence ignores it.
    double changeHostMs = 10000;
    bool isSequence = false;
    // In the order they are asked, the chosen server first. Index k here matches slot k of timers
    // and requestIds.
    std::vector<std::string> candidates;
    std::string deviceQuery;

    // Set by the first reply that is a JSON object; later results and timers check it and stop.
    bool success = false;
    bool finished = false; // the listener has been called
    // Failed attempts over all servers. The request gives up when this reaches the number of
    // candidates, whatever order they failed in.
    int failures = 0;
    // Slot n holds the timer that will start server n, and null when no start is pending. Slot 0
    // stays null, since the first server is asked directly.
    std::shared_ptr<std::vector<std::shared_ptr<TimerId>>> timers;
    // Slot k is null until server k is asked. The request holds its attempts here and each
    // attempt's listener holds the request, a ring that is broken by clearing those listeners.
    std::shared_ptr<std::vector<WebService::RequestIdPtr>> requestIds;
};
using RequestPtr = std::shared_ptr<Request>;

} // namespace

struct WebService::Internal {
    // The handle shares the two vectors rather than copying them, so a handle given out early also
    // cancels attempts and timers added later. It does not hold the request itself.
    static RequestIdPtr groupHandle(const RequestPtr& request)
    {
        auto group = std::make_shared<RequestId>();
        group->timers = request->timers;
        group->requestIds = request->requestIds;
        return group;
    }

    // Ends the request. The attempts drop their handlers, which hold the request, so nothing of it
    // outlives the call.
    static void finish(RequestPtr request, const ResultNetwork& result)
    {
        // Set before anything is cancelled, so a result or timer that still comes in finds the
        // request ended and returns.
        request->finished = true;
        for (auto& attempt : *request->requestIds) {
            if (!attempt)
                continue;
            if (attempt->completed || attempt->timedOut)
                attempt->listener = nullptr; // ended already; only its handler goes
            else
                cancelAttempt(attempt);
        }
        for (auto& timer : *request->timers)
            Timer::Cancel(timer);
        // Moved out and cleared before the call, so the request no longer holds the caller's
        // function while it runs, and the caller may start a new request from inside it.
        Listener listener = std::move(request->listener);
        request->listener = nullptr;
        request->callBackId = nullptr;
        if (listener)
            listener(result);
    }

    // After attempt k failed: the next server is asked at once unless it is already being asked.
    static void moveOn(RequestPtr request, size_t k)
    {
        const size_t n = k + 1;
        if (n >= request->candidates.size())
            return; // the attempts still running decide
        // In sequence mode no timers exist, so a failure is the one thing that starts the next
        // server.
        if (request->isSequence) {
            startAttempt(request, n);
            return;
        }
        // A timer still in the slot means server n is waiting for its turn: it is cancelled and
        // its start brought forward. An empty slot means n was already started, so nothing is
        // done.
        auto& timer = (*request->timers)[n];
        if (timer) {
            Timer::Cancel(timer);
            timer = nullptr;
            startAttempt(request, n);
        }
    }

    // Judges the result of attempt k. With three servers, the first two failures call moveOn and
    // the third ends the request with that last error; one good reply at any point ends it at once
    // and cancels the rest.
    static void onAttemptResult(RequestPtr request, size_t k, const std::string& address,
                                const ResultNetwork& e)
    {
        if (request->success || request->finished)
            return;
        // A copy, because finish clears the attempts' handlers and the result must outlast them
        // while data or error is filled in.
        ResultNetwork result = e;
        const int candidates = static_cast<int>(request->candidates.size());
        if (result.hasError()) {
            platform::Log::Write("Request fail: " + address + "?" + request->url_get + " - " + result.error);
            request->failures += 1;
            if (request->failures < candidates)
                moveOn(request, k);
            else
                finish(request, result);
            return;
        }
        // A reply counts as success only when it parses to an object. An array, plain text or an
        // HTML page from a working server is a failure and moves on to the next one.
        JSONNode reply = JSONNode::Parse(result.reponse);
        if (reply.IsObject()) {
            platform::Log::Write("Request success: " + address + "?" + request->url_get);
            request->success = true;
            result.data = reply;
            finish(request, result);
            return;
        }
        request->failures += 1;
        if (request->failures < candidates) {
            moveOn(request, k);
        } else {
            // The exchange itself succeeded, so error is still empty here; without this text the
            // listener would take the unusable reply for a success. The reply text and status stay
            // in the result.
            result.error = "unknown_error";
            finish(request, result);
        }
    }

    // Asks server k and, unless in sequence mode, arranges the start of server k + 1. Each start
    // reports a group handle through callBackId.
    static RequestIdPtr startAttempt(RequestPtr request, size_t k)
    {
        if ((*request->requestIds)[k] || request->finished)
            return groupHandle(request); // each server is asked once
        const std::string address = getUrlServer(request->candidates[k]) + "index.php";
        // The request's own query is appended as it stands, so the caller must already have
        // encoded it.
        const std::string url = address + "?" + request->deviceQuery + "&" + request->url_get;
        (*request->requestIds)[k] = networkRequest(
            url, request->method,
            [request, k, address](const ResultNetwork& e) { onAttemptResult(request, k, address, e); },
            request->body, request->timeoutSeconds, getApiKey());

        const size_t next = k + 1;
        // With three servers and a 10 s delay, they start at 0, 10 and 20 s. If the first fails at
        // 4 s, moveOn starts the second at 4 s, and the third is then due at 14 s.
        if (next < request->candidates.size() && !request->isSequence && !request->finished) {
            // The timer only looks the request up: the running attempts keep it alive, and a pending
            // timer lives in the registry until it fires, so it must not hold the request itself.
            std::weak_ptr<Request> weak = request;
            auto fire = [weak, next](const TimerTypes::EventTimer&) {
                auto live = weak.lock();
                if (!live || live->success || live->finished)
                    return;
                (*live->timers)[next] = nullptr;
                // The slot was emptied first, so a later failure of the previous server does not
                // start this one again.
                startAttempt(live, next);
            };
            if (request->changeHostMs > 0)
                (*request->timers)[next] = Timer::PerformWithDelay(request->changeHostMs, fire);
            else
                startAttempt(request, next); // no delay: every server at once
        }

        auto group = groupHandle(request);
        // Called once per started attempt, not once per request. It is already cleared if the
        // request has finished by now.
        if (request->callBackId)
            request->callBackId(group);
        return group;
    }

    // Ends an attempt silently: its listener is dropped, not called. The flag is set first, so
    // onExchangeDone and onTimeout do nothing if they are reached afterwards. Clearing the
    // listener also releases the request it holds.
    static void cancelAttempt(const RequestIdPtr& attempt)
    {
        attempt->cancelled = true;
        if (attempt->coroutine)
            CoroutineHandler::StopStaticCoroutine(attempt->coroutine);
        Timer::Cancel(attempt->timerId);
        if (attempt->exchange && !attempt->exchange->isDone())
            attempt->exchange->Abort();
        attempt->exchange = nullptr;
        attempt->listener = nullptr;
    }

    // Hands an attempt's result on; a copy of the handler, since the handler may cancel its attempt.
    static void deliver(const RequestIdPtr& attempt, const ResultNetwork& result)
    {
        Listener listener = attempt->listener;
        if (listener)
            listener(result);
    }

    static void onExchangeDone(const RequestIdPtr& attempt)
    {
        // Whichever of reply, time-out and cancel comes first wins; the other paths see its flag
        // and return.
        if (attempt->cancelled || attempt->timedOut || attempt->completed || !attempt->exchange)
            return;
        attempt->completed = true;
        Timer::Cancel(attempt->timerId);
        // Moved to uwr, where the listener can still reach it through requestId. With exchange
        // empty, a cancel from inside the handler has nothing to abort.
        attempt->uwr = std::move(attempt->exchange);
        attempt->exchange = nullptr;
        const platform::HttpRequest& exchange = *attempt->uwr;
        ResultNetwork result;
        if (exchange.isSuccess())
            result.reponse = exchange.text();
        else
            result.error = exchange.error().empty() ? "unknown_error" : exchange.error();
        result.status = exchange.status();
        result.requestId = attempt;
        deliver(attempt, result);
    }

    static void onTimeout(const RequestIdPtr& attempt)
    {
        if (attempt->cancelled || attempt->timedOut || attempt->completed)
            return;
        // Taken before cancelAttempt, which clears it; otherwise the time-out would reach nobody.
        Listener listener = attempt->listener;
        cancelAttempt(attempt);
        attempt->timedOut = true;
        ResultNetwork result;
        result.error = "timeout_error";
        // The HTTP code for a request time-out, set here locally, as no reply has arrived.
        result.status = 408;
        result.reponse = "Time out";
        if (listener)
            listener(result);
    }

    // The exchange routine: sends, then waits on later frames until the exchange has ended.
    static platform::Routine exchangeRoutine(RequestIdPtr attempt,
                                             std::shared_ptr<platform::HttpRequest> exchange)
    {
        // The routine owns its own share of the exchange, so the polling below stays valid after
        // cancelAttempt has cleared the attempt's pointer.
        exchange->Send();
        // Polled frame by frame: a temporary condition inside co_await is destroyed twice by GCC 12.
        while (!exchange->isDone())
            co_await platform::NextFrame{};
        onExchangeDone(attempt);
    }
};

// Only the first call has an effect; later ones return even with other arguments. The folder comes
// from the argument, then the settings, else it keeps its present value.
void WebService::Init(const std::string& rootFolder,
                      const std::optional<std::vector<HttpServerInfo>>& urlServers)
{
    if (isInit)
        return;
    isInit = true;
    JSONNode cached = libFile::LoadFileJson(fileSaveData);
    // Only an object is a data state; anything else reads as no cache.
    if (cached.IsObject())
        _dataStateApp = cached;
    const LibrarySettings& settings = LibrarySettings::Current();
    if (!rootFolder.empty())
        rootFolderServer = rootFolder;
    else if (!settings.rootFolderServer.empty())
        rootFolderServer = settings.rootFolderServer;
    // A list that is passed in replaces the settings' list even when it is empty.
    UrlServers = urlServers ? *urlServers : settings.urlServers;
    // An index outside the list leaves UrlServer as it was.
    if (ServerRun >= 0 && ServerRun < static_cast<int>(UrlServers.size()))
        UrlServer = UrlServers[static_cast<size_t>(ServerRun)].server;
}

WebService::RequestIdPtr WebService::requestToServer(const std::string& url_get, Method method,
                                                     Listener listener, CallBackId callBackId,
                                                     const Form& body, double timeoutSeconds,
                                                     double timeChangeHostSeconds, const std::string& server,
                                                     bool isNotChangeHost, bool isSequence)
{
    const std::string chosen = server.empty() ? UrlServer : server;
    auto request = std::make_shared<Request>();
    request->url_get = url_get;
    request->method = method;
    request->listener = std::move(listener);
    request->callBackId = std::move(callBackId);
    request->body = body;
    request->timeoutSeconds = timeoutSeconds;
    request->isSequence = isSequence;

    // The list size stands for "not found", which also covers an empty list.
    size_t chosenIndex = UrlServers.size();
    for (size_t i = 0; i < UrlServers.size(); ++i)
        if (UrlServers[i].server == chosen) {
            chosenIndex = i;
            break;
        }
    if (chosenIndex < UrlServers.size() && !isNotChangeHost) {
        // Goes round the list from the chosen server: with A, B, C and B chosen, the order is B,
        // C, A.
        for (size_t j = 0; j < UrlServers.size(); ++j)
            request->candidates.push_back(UrlServers[(chosenIndex + j) % UrlServers.size()].server);
    } else {
        // A server outside the list, or a caller that forbids changing host, gets one candidate,
        // so its first failure is final.
        request->candidates.push_back(chosen);
    }

    // Both vectors get their full size here, one slot per candidate, so index k stays valid for
    // the whole request.
    request->timers = std::make_shared<std::vector<std::shared_ptr<TimerId>>>(request->candidates.size());
    request->requestIds = std::make_shared<std::vector<RequestIdPtr>>(request->candidates.size());
    request->changeHostMs = timeChangeHostSeconds * 1000;
    request->deviceQuery = DeviceQuery().Get();
    return Internal::startAttempt(request, 0);
}

// One exchange with one server, without failover or JSON parsing. The returned handle is a single
// attempt, not a group.
WebService::RequestIdPtr WebService::networkRequest(const std::string& url, Method method, Listener listener,
                                                    const Form& body, double timeoutSeconds,
                                                    const std::string& x_api_key)
{
    auto attempt = std::make_shared<RequestId>();
    attempt->listener = std::move(listener);
    auto exchange = std::make_shared<platform::HttpRequest>(
        method == Method::POST ? platform::HttpRequest::Post(url, body) : platform::HttpRequest::Get(url));
    if (!x_api_key.empty())
        exchange->SetHeader("x-api-key", x_api_key);
    exchange->SetMaxBytes(LibrarySettings::Current().maxApiReplyBytes);
    exchange->SetStallTimeout(LibrarySettings::Current().apiStallSeconds);
    attempt->exchange = exchange;
    // Started only after the header and limits are set, since the routine sends first. The attempt
    // may already have ended when this returns, which the flags checked below allow for.
    attempt->coroutine = CoroutineHandler::StartStaticCoroutine(Internal::exchangeRoutine(attempt, exchange));
    // A time-out of 0 or less means none: a zero-delay timer would end the attempt before it began.
    if (timeoutSeconds > 0 && !attempt->completed && !attempt->cancelled) {
        // Weak, so a pending time-out does not keep an ended attempt alive in the timer registry.
        std::weak_ptr<RequestId> weak = attempt;
        attempt->timerId =
            Timer::PerformWithDelay(timeoutSeconds * 1000, [weak](const TimerTypes::EventTimer&) {
                if (auto live = weak.lock())
                    Internal::onTimeout(live);
            });
    }
    return attempt;
}

// Accepts a group handle or a single attempt, and null does nothing. The listener is not called
// for a cancelled request.
void WebService::networkCancel(const RequestIdPtr& requestId)
{
    if (!requestId)
        return;
    if (requestId->isGroup()) {
        for (auto& attempt : *requestId->requestIds)
            if (attempt)
                Internal::cancelAttempt(attempt);
        // The pending starts must go too, or a timer could ask the next server after the cancel.
        if (requestId->timers)
            for (auto& timer : *requestId->timers) {
                Timer::Cancel(timer);
                timer = nullptr;
            }
        return;
    }
    Internal::cancelAttempt(requestId);
}

// No slash is put after the base, so it must bring its own: "host/" with root "api" gives
// "host/api/", and with store folder "x" it gives "host/x/api/".
std::string WebService::getUrlServer(const std::string& server)
{
    const std::string base = server.empty() ? getServerUutien() : server;
    if (folderStore.empty())
        return base + rootFolderServer + "/";
    return base + folderStore + "/" + rootFolderServer + "/";
}

// An empty name means the current UrlServer. The first match is returned as a copy, and nullopt
// when the list lacks the name.
std::optional<WebService::HttpServerInfo> WebService::getServer(const std::string& server)
{
    const std::string wanted = server.empty() ? UrlServer : server;
    for (const auto& s : UrlServers)
        if (s.server == wanted)
            return s;
    return std::nullopt;
}

// A valid ServerRun index takes priority over UrlServer, so setServer does not change this answer
// while the index is in range.
std::string WebService::getServerUutien()
{
    if (ServerRun >= 0 && ServerRun < static_cast<int>(UrlServers.size()))
        return UrlServers[static_cast<size_t>(ServerRun)].server;
    return UrlServer;
}

std::string WebService::getRootFolderServer()
{
    return rootFolderServer;
}

// An empty name is ignored. The name is not checked against UrlServers; one that is not listed
// makes later default requests run without failover.
void WebService::setServer(const std::string& server)
{
    if (!server.empty())
        UrlServer = server;
}

// The key is read when asked, so settings handed in after start-up apply.
std::string WebService::getApiKey()
{
    // When this is empty, networkRequest leaves the key header out.
    return LibrarySettings::Current().apiKey;
}

std::string WebService::encodeUrl(const std::string& value)
{
    return platform::Http::FormEncode(value);
}
std::string WebService::decodeUrl(const std::string& value)
{
    return platform::Http::FormDecode(value);
}
// Returns the value unchanged, unlike encodeUrl.
std::string WebService::encodePost(const std::string& value)
{
    return value;
}

void WebService::printDebug(const std::string& message)
{
    if (isDevelopmentRun)
        platform::Log::Write(message);
}

// Built anew for each request and then shared by all its attempts, so every server gets the same
// device fields.
WebService::QueryString WebService::DeviceQuery()
{
    QueryString query(Method::GET);
    query.Add("platform", isIOS ? "ios" : "android");
    query.Add("versionCode", std::to_string(LibrarySettings::Current().versionCode));
    query.Add("deviceid", platform::Device::DeviceUniqueIdentifier());
    query.Add("devicename", platform::Device::DeviceName());
    // Width first, for example "1080x1920".
    query.Add("resolution", std::to_string(platform::Device::ScreenWidth()) + "x" +
                                std::to_string(platform::Device::ScreenHeight()));
    query.Add("CountryCodeDevice", GetCountryCode());
    query.Add("LanguageDevice", GetLanguageCode());
    query.Add("bundleID", LibrarySettings::Current().packageName);
    return query;
}

} // namespace Library
