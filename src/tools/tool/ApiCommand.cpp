// api: one request to the game's web API through NetworkController, with the configured servers and
// their failover, driven by the engine's frames until the result arrives.
#include "Library/WebService.h"
#include "Library/libFile.h"
#include "app/services/NetworkController.h"
#include "app/store/ConfigApp.h"
#include "app/store/Stored.h"
#include "platform/App.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "tools/tool/Commands.h"

#include <chrono>
#include <optional>
#include <thread>

namespace tool {
namespace {

using Library::WebService;
using platform::JSONNode;

// "KEY=VALUE" into an object entry; the value stays text, as the game's own fields travel.
void addPair(JSONNode& object, const std::string& pair)
{
    const size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError("expected KEY=VALUE, not '" + pair + "'");
    const std::string key = pair.substr(0, eq);
    if (object.HasKey(key))
        throw UsageError("key '" + key + "' given twice");
    object.Add(key, JSONNode(pair.substr(eq + 1)));
}

// The launch counter and the app language the game would send, read from the data folder without
// writing anything there (the tool is not a launch of the game). Where the folder holds neither,
// they are what a first launch starts from: no launches yet and the device's language.
void readStoredValues()
{
    Stored::SetDataApp("countPlayApp", JSONNode(0));
    Stored::SetDefaultDataSetting();
    JSONNode app = Library::libFile::LoadFileJson(Stored::filenameDataApp);
    if (app.IsObject() && app.HasKey("countPlayApp"))
        Stored::SetDataApp("countPlayApp", app.Get("countPlayApp"));
    JSONNode setting = Library::libFile::LoadFileJson(Stored::filenameDataSetting);
    if (setting.IsObject() && setting.HasKey("language"))
        Stored::SetDataSetting("language", setting.Get("language"));
}

// The configured server that answered, by the address the reply came from.
JSONNode serverName(const WebService::ResultNetwork& result)
{
    if (!result.requestId || !result.requestId->uwr)
        return {};
    const std::string& url = result.requestId->uwr->effectiveUrl();
    for (const auto& s : WebService::UrlServers)
        if (!s.server.empty() && url.rfind(s.server, 0) == 0)
            return JSONNode(s.name);
    return {};
}

} // namespace

int Api(Options& options)
{
    std::vector<std::string> posts;
    while (std::optional<std::string> post = options.Value("--post"))
        posts.push_back(*post);
    std::optional<std::string> serverName_ = options.Value("--server");
    std::optional<std::string> dataDir = options.Value("--data-dir");
    const double timeout = options.Number("--timeout", 30);
    const double changeHost = options.Number("--change-host", 10);
    const std::string action = options.Positional("ACTION");

    JSONNode query = JSONNode::NewObject();
    query.Add("action", JSONNode(action));
    std::vector<std::string> pairs;
    for (;;) {
        try {
            pairs.push_back(options.Positional("KEY=VALUE"));
        } catch (const UsageError&) {
            break;
        }
    }
    options.Done();
    for (const std::string& pair : pairs)
        addPair(query, pair);
    JSONNode body = JSONNode::NewObject();
    for (const std::string& pair : posts)
        addPair(body, pair);

    ConfigApp::Load();
    if (dataDir)
        platform::Device::SetDataPath(*dataDir);
    platform::Device::SetHeadless(true);
    readStoredValues();
    WebService::Init();

    std::string server;
    if (serverName_) {
        for (const auto& s : WebService::UrlServers)
            if (s.name == *serverName_)
                server = s.server;
        if (server.empty())
            throw UsageError("no configured server named '" + *serverName_ + "'");
    }

    std::optional<WebService::ResultNetwork> result;
    NetworkController::requestToServer(
        query, posts.empty() ? WebService::Method::GET : WebService::Method::POST,
        [&result](const WebService::ResultNetwork& r) { result = r; }, {}, body, timeout, changeHost, server);

    // Real time drives the game clock here, so the time-outs and host changes keep their length.
    auto last = std::chrono::steady_clock::now();
    while (!result) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto now = std::chrono::steady_clock::now();
        platform::App::Step(std::chrono::duration<double>(now - last).count());
        last = now;
    }

    JSONNode report = JSONNode::NewObject();
    report.Add("data", result->data);
    report.Add("reponse", JSONNode(result->reponse));
    report.Add("error", result->hasError() ? JSONNode(result->error) : JSONNode());
    report.Add("status", JSONNode(static_cast<long long>(result->status)));
    report.Add("server", serverName(*result));
    PrintJson(report);
    return result->hasError() ? 1 : 0;
}

} // namespace tool
