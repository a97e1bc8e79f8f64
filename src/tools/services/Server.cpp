// Server: routes, the API key check, faults, the request log, the access log and the shared summary.
#include "tools/services/Server.h"

#include "tools/services/AccessLog.h"
#include "tools/services/Api.h"
#include "tools/services/Catalogue.h"
#include "tools/services/Database.h"
#include "tools/services/Faults.h"
#include "tools/services/Fixture.h"
#include "tools/services/GuardedServer.h"
#include "tools/services/Json.h"
#include "tools/services/LogText.h"
#include "tools/services/Media.h"
#include "tools/services/Passwords.h"
#include "tools/services/Request.h"
#include "tools/services/RequestLog.h"
#include "tools/services/SharedState.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace services {

namespace {

constexpr size_t kRequestLogSize = 500;
// A request body may be this large, a form of the game's included (a sign-up carries the whole
// progress of the device).
constexpr size_t kPayloadLimit = 8 * 1024 * 1024;

// Each request runs start to end on one worker thread, so the logger can read what the handler
// noted about it here.
thread_local std::chrono::steady_clock::time_point tRequestStart;
thread_local std::string tAction;

void sendJson(httplib::Response& res, int status, const Json& body)
{
    res.status = status;
    res.set_content(dumpJson(body), "application/json; charset=utf-8");
}

Json errorBody(const char* error)
{
    Json body = Json::object();
    body["error"] = error;
    return body;
}

// Runs an admin action that uses the database; a database that cannot answer gets a 500, not a crash.
template <typename Work> void withDatabase(httplib::Response& res, Work work)
{
    try {
        work();
    } catch (const DatabaseError& error) {
        std::fprintf(stderr, "database error in admin: %s\n", printable(error.what()).c_str());
        sendJson(res, 500, errorBody("server_error"));
    }
}

std::string escapeRegex(const std::string& text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// A request that carries X-Forwarded-For came through a proxy, whoever connected: the admin
// endpoints never answer it, so a balancer on loopback does not open them to the world.
bool isLoopback(const httplib::Request& req)
{
    return !req.has_header("X-Forwarded-For") &&
           (req.remote_addr == "127.0.0.1" || req.remote_addr == "::1" ||
            req.remote_addr == "::ffff:127.0.0.1");
}

// The client's address: the peer's, or, when the peer is a trusted proxy, the last address that
// proxy wrote into X-Forwarded-For (the one it saw; earlier entries came from the client itself).
std::string clientAddress(const httplib::Request& req, const std::vector<std::string>& trustedProxies)
{
    if (!req.has_header("X-Forwarded-For") ||
        std::find(trustedProxies.begin(), trustedProxies.end(), req.remote_addr) == trustedProxies.end())
        return req.remote_addr;
    std::string forwarded = req.get_header_value("X-Forwarded-For");
    const size_t comma = forwarded.rfind(',');
    if (comma != std::string::npos)
        forwarded = forwarded.substr(comma + 1);
    const size_t first = forwarded.find_first_not_of(' ');
    const size_t last = forwarded.find_last_not_of(' ');
    return first == std::string::npos ? req.remote_addr : forwarded.substr(first, last - first + 1);
}

std::string queryText(const httplib::Request& req)
{
    size_t at = req.target.find('?');
    return at == std::string::npos ? std::string() : req.target.substr(at + 1);
}

// The admin endpoints answer only the operator's own tools: a browser page from elsewhere sends
// its Origin, and a name rebound to 127.0.0.1 arrives with its own Host.
bool isOwnHost(const std::string& host, int port)
{
    const std::string suffix = ":" + std::to_string(port);
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

ConnectionRules connectionRules(const ServicesOptions& options)
{
    ConnectionRules rules;
    rules.maxConnections = static_cast<size_t>(options.maxConnections);
    rules.headerDeadline = std::chrono::seconds(options.headerSeconds);
    rules.bodyDeadline = std::chrono::seconds(options.bodySeconds);
    rules.bodyGrace = std::chrono::seconds(options.bodyGraceSeconds);
    rules.minBodyBytesPerSecond = static_cast<size_t>(options.minBodyBytesPerSecond);
    rules.workerIdle = std::chrono::seconds(options.idleWorkerSeconds);
    return rules;
}

} // namespace

struct ServicesServer::Impl {
    // The catalogue is read before the API is made, which seeds the demo players' scores of it.
    explicit Impl(ServicesOptions opts)
        : options(std::move(opts)), catalogue(options.catalogueDir, options.mediaDir),
          fixture(options.fixtureDir), api(options, catalogue, fixture), shared(api.database(), fixture),
          accessLog(options.accessLog), http(connectionRules(options))
    {
        std::fprintf(stderr, "facebook sign-in: %s\n",
                     options.facebookGraphUrl.empty()
                         ? "tokens of the game's stand-in SDK (a development peer; set facebook_graph_url)"
                         : "tokens checked by Graph");
        std::fprintf(stderr, "catalogue %s: %zu songs, %zu adventure levels\n", options.catalogueDir.c_str(),
                     catalogue.size(SongKind::Song), catalogue.size(SongKind::Adventure));
        if (!options.faultsFile.empty())
            if (auto error = faults.loadFile(options.faultsFile))
                throw std::runtime_error(*error);
    }

    void routes();
    void serveIndex(const httplib::Request& req, const std::string& body, httplib::Response& res);
    void serveFile(const std::filesystem::path& root, const std::string& relative, httplib::Response& res);
    bool checkApiKey(const httplib::Request& req, httplib::Response& res);
    // Applies the switch for action, if any; true when it has produced the answer.
    bool applyFault(const std::string& action, const std::string& server, httplib::Response& res);
    // The address clients reach the services at: the one given (a balancer's), else this instance's.
    std::string baseUrl() const
    {
        return options.publicUrl.empty() ? "http://127.0.0.1:" + std::to_string(port) : options.publicUrl;
    }

    ServicesOptions options;
    Catalogue catalogue;
    Fixture fixture;
    Api api;
    SharedState shared;
    Faults faults;
    RequestLog requestLog{kRequestLogSize};
    AccessLog accessLog;
    GuardedServer http;
    std::atomic<bool> stopping{false};
    int port = -1;
};

bool ServicesServer::Impl::checkApiKey(const httplib::Request& req, httplib::Response& res)
{
    if (constantTimeEquals(req.get_header_value("x-api-key"), options.apiKey))
        return true;
    sendJson(res, 401, errorBody("invalid_api_key"));
    return false;
}

bool ServicesServer::Impl::applyFault(const std::string& action, const std::string& server,
                                      httplib::Response& res)
{
    std::optional<Fault> fault = faults.find(action, server);
    if (!fault)
        return false;
    // Waits poll the stop flag, so shutdown (even from a signal) releases every held request.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(fault->delayMs);
    while (!stopping && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (fault->hang && !stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (stopping) {
        sendJson(res, 503, errorBody("shutting_down"));
        return true;
    }
    if (fault->status || fault->body) {
        res.status = fault->status ? fault->status : 200;
        if (fault->body)
            res.set_content(*fault->body, "text/html; charset=utf-8");
        else
            res.set_content(dumpJson(errorBody("fault")), "application/json; charset=utf-8");
        return true;
    }
    return false;
}

void ServicesServer::Impl::serveIndex(const httplib::Request& req, const std::string& body,
                                      httplib::Response& res)
{
    ApiRequest request;
    request.method = req.method;
    request.address = clientAddress(req, options.trustedProxies);
    std::string prefix = req.matches.size() > 1 ? req.matches[1].str() : std::string();
    request.server = prefix.substr(0, prefix.find('/'));
    std::optional<Fields> query = parseUrlEncoded(queryText(req));
    if (!query) {
        sendJson(res, 400, errorBody("too_many_fields"));
        return;
    }
    request.query = std::move(*query);
    tAction = printable(request.getOr("action", "-"));

    // Nothing of a request without the key is read beyond its query.
    const bool keyOk = constantTimeEquals(req.get_header_value("x-api-key"), options.apiKey);
    if (keyOk && req.method == "POST") {
        std::optional<Fields> form = parseUrlEncoded(body);
        if (!form) {
            sendJson(res, 400, errorBody("too_many_fields"));
            return;
        }
        request.form = std::move(*form);
    }
    request.deviceId = request.getOr("deviceid");
    const std::string action = request.getOr("action");
    requestLog.record(
        {request.server, request.method, req.path, action,
         keyOk ? KeyState::Valid : (req.has_header("x-api-key") ? KeyState::Wrong : KeyState::Missing),
         &request.query, &request.form});

    if (!keyOk) {
        sendJson(res, 401, errorBody("invalid_api_key"));
        return;
    }
    if (applyFault(action, request.server, res))
        return;
    ApiReply reply = api.handle(request);
    res.status = reply.status;
    res.set_content(reply.body, "application/json; charset=utf-8");
}

void ServicesServer::Impl::serveFile(const std::filesystem::path& root, const std::string& relative,
                                     httplib::Response& res)
{
    std::optional<std::filesystem::path> path = resolveMediaPath(root, relative);
    // The fixture holds the API key and the services' own settings; the media folder may contain it.
    if (path && isInsideFolder(options.fixtureDir, *path) && !isInsideFolder(options.fixtureDir, root))
        path.reset();
    if (!path) {
        sendJson(res, 404, errorBody("not_found"));
        return;
    }
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in && !in.eof()) {
        sendJson(res, 500, errorBody("unreadable"));
        return;
    }
    res.status = 200;
    res.set_content(bytes.str(), contentTypeFor(*path).c_str());
}

void ServicesServer::Impl::routes()
{
    http.set_keep_alive_timeout(2);
    // The library closes a kept-alive connection after five requests by default; a game, or a
    // balancer in front of many, sends far more on one.
    http.set_keep_alive_max_count(1000);
    http.set_payload_max_length(kPayloadLimit);
    // A reply goes out as headers and body in two writes; Nagle would hold the second until the
    // client's delayed acknowledgement, about 40 ms on every kept-alive request.
    http.set_tcp_nodelay(true);

    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        GuardedServer::headersRead(req);
        tRequestStart = std::chrono::steady_clock::now();
        tAction = "-";
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Every answer is counted for the summary and, when the operator asked for it, gets its access
    // log line. A request refused before routing (a malformed one) has no action or start of its own,
    // so both are cleared after every answer rather than left to the next request on the thread.
    http.setLogger([this](const httplib::Request& req, const httplib::Response& res) {
        shared.count(tAction, res.status);
        if (accessLog.enabled()) {
            const bool timed = tRequestStart != std::chrono::steady_clock::time_point{};
            const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - tRequestStart)
                                     .count();
            accessLog.write(req.method, req.path, tAction, res.status, timed ? ms : -1);
        }
        tAction.assign("-");
        tRequestStart = {};
    });

    const std::string index = "/(?:(.+)/)?" + escapeRegex(options.rootFolder) + "/index\\.php";
    http.Get(index,
             [this](const httplib::Request& req, httplib::Response& res) { serveIndex(req, "", res); });
    // The body is read here rather than by the library, whose own reading refuses URL-encoded forms
    // over 8,192 bytes; the payload limit above still bounds it.
    http.Post(index, [this](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& content) {
        std::string body;
        const bool whole = content([&body](const char* data, size_t length) {
            body.append(data, length);
            return body.size() <= kPayloadLimit;
        });
        GuardedServer::bodyRead();
        // A body cut short, past the limit or in broken chunks is no request: answering what part of
        // it arrived would act on a form the client never sent.
        if (!whole) {
            const bool tooLarge = body.size() > kPayloadLimit || res.status == 413;
            sendJson(res, tooLarge ? 413 : 400, errorBody(tooLarge ? "body_too_large" : "bad_body"));
            return;
        }
        serveIndex(req, body, res);
    });

    // The media host: plain GETs, no key, as the game's downloads send them.
    http.Get("/api/(.+)", [this](const httplib::Request& req, httplib::Response& res) {
        tAction = "media";
        if (applyFault("media", "", res))
            return;
        serveFile(options.mediaDir, req.matches[1].str(), res);
    });

    http.Get("/adsmanager/getdata", [this](const httplib::Request& req, httplib::Response& res) {
        tAction = "ads_rules";
        if (!checkApiKey(req, res) || applyFault("ads_rules", "", res))
            return;
        sendJson(res, 200, fixture.adsRules());
    });
    http.Get("/zelvaneads/getdata", [this](const httplib::Request& req, httplib::Response& res) {
        tAction = "house_ads";
        if (!checkApiKey(req, res) || applyFault("house_ads", "", res))
            return;
        sendJson(res, 200, fixture.houseAds(baseUrl()));
    });
    http.Get("/zelvaneads/clickads", [this](const httplib::Request& req, httplib::Response& res) {
        tAction = "house_click";
        if (!checkApiKey(req, res) || applyFault("house_click", "", res))
            return;
        std::optional<Fields> query = parseUrlEncoded(queryText(req));
        if (!query) {
            sendJson(res, 400, errorBody("too_many_fields"));
            return;
        }
        api.recordClick(*query);
        const std::string* unit = findField(*query, "unit_id");
        const std::string* type = findField(*query, "adType");
        std::fprintf(stderr, "house ad click: %s %s\n", type ? printable(*type).c_str() : "-",
                     unit ? printable(*unit).c_str() : "-");
        Json body = Json::object();
        body["result"] = 1;
        sendJson(res, 200, body);
    });
    http.Get("/zelvaneads/media/(.+)", [this](const httplib::Request& req, httplib::Response& res) {
        tAction = "media";
        if (applyFault("media", "", res))
            return;
        serveFile(fixture.houseMediaDir(), req.matches[1].str(), res);
    });

    // Admin endpoints: loopback only (the services bind nothing else, and they check anyway).
    auto admin = [this](auto handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            tAction = "admin";
            GuardedServer::bodyRead();
            if (!isLoopback(req)) {
                sendJson(res, 403, errorBody("loopback_only"));
                return;
            }
            const std::string origin = req.get_header_value("Origin");
            if (!isOwnHost(req.get_header_value("Host"), port) ||
                (req.has_header("Origin") &&
                 (origin.rfind("http://", 0) != 0 || !isOwnHost(origin.substr(7), port)))) {
                sendJson(res, 403, errorBody("foreign_origin"));
                return;
            }
            handler(req, res);
        };
    };
    auto bodyJson = [](const httplib::Request& req, httplib::Response& res) -> std::optional<Json> {
        std::optional<Json> parsed = parseJson(req.body);
        if (!parsed)
            sendJson(res, 400, errorBody("body_is_not_json"));
        return parsed;
    };
    http.Get("/__admin/health", admin([](const httplib::Request&, httplib::Response& res) {
                 Json body = Json::object();
                 body["ok"] = true;
                 sendJson(res, 200, body);
             }));
    http.Get("/__admin/faults", admin([this](const httplib::Request&, httplib::Response& res) {
                 sendJson(res, 200, faults.toJson());
             }));
    http.Post("/__admin/faults", admin([this, bodyJson](const httplib::Request& req, httplib::Response& res) {
                  std::optional<Json> description = bodyJson(req, res);
                  if (!description)
                      return;
                  if (auto error = faults.set(*description)) {
                      sendJson(res, 400, errorBody(error->c_str()));
                      return;
                  }
                  sendJson(res, 200, faults.toJson());
              }));
    http.Delete("/__admin/faults", admin([this](const httplib::Request&, httplib::Response& res) {
                    faults.clear();
                    sendJson(res, 200, faults.toJson());
                }));
    http.Get("/__admin/requests", admin([this](const httplib::Request&, httplib::Response& res) {
                 res.status = 200;
                 res.set_content(requestLog.toJsonText(), "application/json; charset=utf-8");
             }));
    http.Delete("/__admin/requests", admin([this](const httplib::Request&, httplib::Response& res) {
                    requestLog.clear();
                    sendJson(res, 200, Json::array());
                }));
    // Every instance's answers by action and status, as the database holds them.
    http.Get("/__admin/summary", admin([this](const httplib::Request&, httplib::Response& res) {
                 withDatabase(res, [&] { sendJson(res, 200, shared.summary()); });
             }));
    http.Delete("/__admin/summary", admin([this](const httplib::Request&, httplib::Response& res) {
                    withDatabase(res, [&] {
                        shared.clearSummary();
                        sendJson(res, 200, Json::array());
                    });
                }));
    http.Get("/__admin/clicks", admin([this](const httplib::Request&, httplib::Response& res) {
                 sendJson(res, 200, api.clicks());
             }));
    http.Post("/__admin/data_state",
              admin([this, bodyJson](const httplib::Request& req, httplib::Response& res) {
                  std::optional<Json> state = bodyJson(req, res);
                  if (!state)
                      return;
                  if (!state->is_object()) {
                      sendJson(res, 400, errorBody("data_state_must_be_an_object"));
                      return;
                  }
                  withDatabase(res, [&] {
                      shared.setDataState(*state);
                      sendJson(res, 200, fixture.dataState());
                  });
              }));
    http.Delete("/__admin/data_state", admin([this](const httplib::Request&, httplib::Response& res) {
                    withDatabase(res, [&] {
                        shared.setDataState(std::nullopt);
                        sendJson(res, 200, fixture.dataState());
                    });
                }));
    http.Post("/__admin/lock", admin([this, bodyJson](const httplib::Request& req, httplib::Response& res) {
                  std::optional<Json> body = bodyJson(req, res);
                  if (!body)
                      return;
                  if (!body->is_object() || !(*body)["UserName"].is_string()) {
                      sendJson(res, 400, errorBody("UserName_required"));
                      return;
                  }
                  bool locked = !body->contains("locked") || (*body)["locked"] == true;
                  if (!api.setLocked((*body)["UserName"].get<std::string>(), locked)) {
                      sendJson(res, 404, errorBody("no_such_user"));
                      return;
                  }
                  Json reply = Json::object();
                  reply["locked"] = locked;
                  sendJson(res, 200, reply);
              }));
}

ServicesServer::ServicesServer(ServicesOptions options) : impl_(std::make_unique<Impl>(std::move(options)))
{
    impl_->routes();
}

ServicesServer::~ServicesServer()
{
    stop();
}

int ServicesServer::bind()
{
    const std::string& host = impl_->options.host;
    // The library's own socket options add SO_REUSEPORT, with which a second server on a port in use
    // would quietly share its connections with the first; address reuse alone lets a restarted server
    // take its port back from connections still closing, and nothing more.
    impl_->http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (impl_->options.port == 0)
        impl_->port = impl_->http.bind_to_any_port(host);
    else
        impl_->port = impl_->http.bind_to_port(host, impl_->options.port) ? impl_->options.port : -1;
    if (impl_->port <= 0)
        impl_->port = -1;
    else
        impl_->http.widenBacklog();
    return impl_->port;
}

void ServicesServer::run()
{
    if (impl_->port <= 0)
        return;
    impl_->http.listen_after_bind();
}

void ServicesServer::stop()
{
    impl_->stopping = true;
    impl_->http.stop();
}

} // namespace services
