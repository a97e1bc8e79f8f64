// FacebookSdk: the desktop stand-in of the Facebook SDK the game signs in with. It keeps the SDK's
// states (initialised, signed in), shows its sign-in "screen" over the game for a few frames and
// answers the Graph "/me?fields=" read from the profile of the "FacebookSdk" settings block:
//   {"login": "success" | "cancel" | "error", "error": text, "frames": N,
//    "profile": {"id", "name", "first_name", "last_name", "middle_name"},
//    "appId": the app's Facebook id, "tokenKey": the key its access tokens are signed with}
// Its access token names the profile and is signed with the key ("EAAdev." + id + "." +
// HMAC-SHA256(key, app id + "." + id)), so the local services, standing in for Facebook's token
// check, can tell it from a forged one. Every result comes back on a later frame, as the real SDK's
// callbacks do.
#pragma once

#include "platform/json/JSONNode.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::sdk {

class FacebookSdk {
public:
    struct LoginResult {
        std::string error; // empty when the SDK reports none
        bool cancelled = false;
        std::string accessToken;
    };
    struct GraphResult {
        std::string error; // empty when the read succeeded
        JSONNode resultDictionary;
    };

    // onHideUnity(isGameShown) is told when the SDK's own screens cover the game and when they go.
    static void Init(std::function<void()> onInitComplete = {},
                     std::function<void(bool isGameShown)> onHideUnity = {});
    static bool IsInitialized();
    static bool IsLoggedIn();
    static void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                         std::function<void(const LoginResult&)> callback);
    // A Graph API GET such as "/me?fields=id,name".
    static void API(const std::string& query, std::function<void(const GraphResult&)> callback);
    static void LogOut();
    // The permissions the last sign-in asked for.
    static const std::vector<std::string>& RequestedPermissions();
};

} // namespace platform::sdk
