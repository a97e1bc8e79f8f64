// FacebookCheck: whether a Facebook access token was issued to this app for the user it claims.
// With a Graph address configured, the token goes to Graph's token check ("debug_token": the
// token and the app's own access token in, the app id, validity and user id out). Without one,
// the services are a development peer and confirm the tokens of the game's desktop stand-in SDK
// in-process: each is signed with a key both sides share.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace services {

struct FacebookSettings {
    std::string graphUrl; // e.g. "https://graph.facebook.com/v19.0/"; empty: the stand-in's tokens
    std::string appId = "tambrel-local";
    std::string appToken; // the app's access token for Graph ("app-id|app-secret"); never logged
    std::string devTokenKey = "tambrel-local-facebook";
    std::chrono::milliseconds timeout{5000};
};

class FacebookCheck {
public:
    explicit FacebookCheck(FacebookSettings settings) : settings_(std::move(settings)) {}

    // The Facebook user id the token was issued for, or none: not valid, another app's, Graph
    // unreachable or answering something else.
    std::optional<std::string> confirm(const std::string& accessToken) const;
    bool usesGraph() const { return !settings_.graphUrl.empty(); }

private:
    FacebookSettings settings_;
};

// The stand-in SDK's token for a user: "EAAdev." + user id + "." + HMAC-SHA256(key, app id + "." + user id).
std::string standInAccessToken(const std::string& key, const std::string& appId, const std::string& userId);

} // namespace services
