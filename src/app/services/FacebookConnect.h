// FacebookConnect: the game's bridge to the Facebook SDK: initialisation (the game's clock stops
// while the SDK's screens cover it), the sign-in with "public_profile" and the profile read.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

class FacebookConnect {
public:
    struct UserInfo {
        std::string id;
        std::string name;
        std::string first_name;
        std::string last_name;
        std::string middle_name;
    };
    // {"status": ...} and, for a profile read, "data" (the UserInfo) or "error".
    using Value = std::variant<std::string, UserInfo>;
    using LoginListener = std::function<void(const std::map<std::string, std::string>&)>;
    using MeListener = std::function<void(const std::map<std::string, Value>&)>;

    static void Init();
    // {"status": "login_success", "AccessToken": token} or {"status": "login_error"}.
    static void Login(LoginListener listener);
    // "get_success" with "data", "get_error" or "token_error" with "error", or "not_login".
    static void GetMe(MeListener listener);
    // The game reads no friends list, but a caller still hears once: "not_login", or "get_error"
    // with "error".
    static void GetFriends(MeListener listener);
};
