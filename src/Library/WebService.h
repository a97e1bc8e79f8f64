// WebService: the game's client for its own web API. Builds each request from the configured
// servers, the device facts and the caller's query, fails over between the servers, keeps the
// server's data state in an enciphered cache file, and maps the device language to the codes the
// server expects. Every exchange runs on the persistent CoroutineHandler.
#pragma once

#include "Library/LibrarySettings.h"
#include "Library/Md5.h"
#include "Library/TimerId.h"
#include "platform/core/Routine.h"
#include "platform/json/JSONNode.h"
#include "platform/net/Http.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Library {

class WebService {
    struct Internal; // the request and exchange machinery, in WebService.cpp

public:
    enum class Method { GET = 0, POST = 1 };

    // A URL-encoded form body: ordered key/value pairs.
    using Form = platform::HttpForm;

    using HttpServerInfo = Library::HttpServerInfo;

    class RequestId;
    using RequestIdPtr = std::shared_ptr<RequestId>;

    struct ResultNetwork {
        platform::JSONNode data; // the parsed reply, only when it is a JSON object
        std::string reponse;     // the raw reply body
        std::string error;       // empty on success; the platform's text, "timeout_error" or "unknown_error"
        int64_t status = 0;      // the HTTP status code; 408 for a time-out
        RequestIdPtr requestId;  // the attempt that produced the result; none for a time-out

        bool hasError() const { return !error.empty(); }
    };

    using Listener = std::function<void(const ResultNetwork&)>;
    using CallBackId = std::function<void(const RequestIdPtr&)>;

    // One handle type with two roles. An attempt handle names one exchange with its routine,
    // its finished exchange and its time-out timer. A group handle names a whole request through
    // the failover timers and attempts it shares with the other group handles of that request.
    class RequestId {
    public:
        // Attempt handle.
        platform::RoutineHandle coroutine;
        std::shared_ptr<platform::HttpRequest> uwr; // the exchange, once its reply has arrived
        std::shared_ptr<TimerId> timerId;

        // Group handle: one slot per candidate server.
        std::shared_ptr<std::vector<std::shared_ptr<TimerId>>> timers;
        std::shared_ptr<std::vector<RequestIdPtr>> requestIds;

        bool isGroup() const { return requestIds != nullptr; }
        bool isCompleted() const { return completed; }
        bool isTimedOut() const { return timedOut; }
        bool isCancelled() const { return cancelled; }

    private:
        friend class WebService;
        friend struct Internal;
        Listener listener;                               // the attempt's result handler
        std::shared_ptr<platform::HttpRequest> exchange; // the running exchange, until it ends
        bool completed = false;
        bool timedOut = false;
        bool cancelled = false;
    };

    // An ordered query builder. In GET mode every value is form-encoded; in POST mode values are
    // kept as they are. Keys are never encoded.
    class QueryString {
    public:
        explicit QueryString(Method method = Method::GET) : method(method) {}

        // An empty key is ignored. A key already present keeps its first value and false is returned:
        // a query never repeats a key.
        bool Add(const std::string& key, const std::string& text);
        bool Add(const std::string& key, const char* text);
        // None and JSON null are ignored; any other value is added as its compact JSON text.
        bool Add(const std::string& key, const platform::JSONNode& value);
        // "k1=v1&k2=v2" in insertion order.
        std::string Get() const;

        bool Has(const std::string& key) const;
        const std::vector<std::pair<std::string, std::string>>& entries() const { return query_string; }

        Method method;

    private:
        std::vector<std::pair<std::string, std::string>> query_string;
    };

    static inline bool isInit = false;
    static inline std::string folderStore;
    static inline std::string rootFolderServer = "foldername";
    static inline std::string UrlServer;
    static inline std::vector<HttpServerInfo> UrlServers;
    static inline int ServerRun = 0;
    static inline platform::JSONNode _dataStateApp = platform::JSONNode::NewObject();
    static inline const std::string fileSaveData = Md5::Hash("datastate.dat");
    static inline bool isGetDataState = false;
    static inline bool isGetDataStateSuccess = false;

    // The desktop build stands in for the Android one; a port to iOS (or a test) sets this.
    static inline bool isIOS = false;

    static const std::map<std::string, std::string> COUTRY_CODES;
    static const std::map<std::string, std::string> LANGUAGE_CODES;

    // Once per process. Without a folder or a server list those of LibrarySettings::Current() are used.
    static void Init(const std::string& rootFolder = "",
                     const std::optional<std::vector<HttpServerInfo>>& urlServers = std::nullopt);

    // Sends url_get to the chosen server (server, else UrlServer) and, unless held to it, to the other
    // configured servers in turn: the next one after timeChangeHostSeconds in parallel, or at once
    // when the previous one has failed. The listener hears once: the first JSON object reply, or the
    // last failure. callBackId gets a group handle for every attempt started; any of them cancels
    // the whole request. Returns the group handle of the first attempt.
    static RequestIdPtr requestToServer(const std::string& url_get, Method method, Listener listener,
                                        CallBackId callBackId = {}, const Form& body = {},
                                        double timeoutSeconds = 30, double timeChangeHostSeconds = 10,
                                        const std::string& server = "", bool isNotChangeHost = false,
                                        bool isSequence = false);
    // One exchange with its own time-out (none when timeoutSeconds is 0 or less).
    static RequestIdPtr networkRequest(const std::string& url, Method method, Listener listener,
                                       const Form& body = {}, double timeoutSeconds = 30,
                                       const std::string& x_api_key = "");
    // Stops an attempt, or every attempt and failover timer of a group; no listener hears after it.
    static void networkCancel(const RequestIdPtr& requestId);

    // Fetches the data state once per run (a fetch in flight or done makes this do nothing).
    static void requestDataStateFromServer(const platform::JSONNode& dataStrings,
                                           std::function<void(bool, const platform::JSONNode&)> onComplete,
                                           double timeoutSeconds = 10, double timeChangeHostSeconds = 5);
    static platform::JSONNode getDataState(const std::string& key);
    static void setDataState(const std::string& key, const platform::JSONNode& value);
    static void saveDataState(const platform::JSONNode& data);

    static std::string getUrlServer(const std::string& server);
    static std::optional<HttpServerInfo> getServer(const std::string& server);
    static std::string getServerUutien();
    static std::string getRootFolderServer();
    static void setServer(const std::string& server);
    static std::string getApiKey();

    static std::string encodeUrl(const std::string& value);
    static std::string decodeUrl(const std::string& value);
    static std::string encodePost(const std::string& value);
    static void printDebug(const std::string& message);
    static inline bool isDevelopmentRun = false; // printDebug writes only then

    static std::string GetCountryCode();
    static std::string GetLanguageCode();

    // The block of device facts that opens every query: platform, versionCode, deviceid, devicename,
    // resolution, CountryCodeDevice, LanguageDevice, bundleID.
    static QueryString DeviceQuery();
};

} // namespace Library
