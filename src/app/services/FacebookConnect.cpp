// FacebookConnect: turns the SDK's callbacks into the status maps UserController reads.
#include "app/services/FacebookConnect.h"

#include "platform/core/Time.h"
#include "platform/sdk/FacebookSdk.h"

using platform::sdk::FacebookSdk;

namespace {

void onHideUnity(bool isGameShown)
{
    // A scale of 0 stops scaled game time while the game is covered; coming back sets it to 1,
    // whatever it was before.
    platform::Time::timeScale = isGameShown ? 1.0f : 0.0f;
}

void login(FacebookConnect::LoginListener listener)
{
    FacebookSdk::LogInWithReadPermissions({"public_profile"}, [listener](const FacebookSdk::LoginResult& r) {
        // An empty listener is allowed: the sign-in still runs, but its result is not reported.
        if (!listener)
            return;
        // Success needs all three: no error, no cancellation and an SDK that reports a signed-in
        // user. A cancelled sign-in therefore reaches the caller as "login_error", just like a
        // failed one.
        if (r.error.empty() && !r.cancelled && FacebookSdk::IsLoggedIn())
            listener({{"status", "login_success"}, {"AccessToken", r.accessToken}});
        else
            listener({{"status", "login_error"}});
    });
}

} // namespace

void FacebookConnect::Init()
{
    // Login may have initialised the SDK already, so a second start is skipped.
    if (!FacebookSdk::IsInitialized())
        FacebookSdk::Init({}, onHideUnity);
}

void FacebookConnect::Login(LoginListener listener)
{
    if (FacebookSdk::IsInitialized()) {
        login(std::move(listener));
        return;
    }
    // A sign-in asked for before initialisation is carried out from the SDK's completion callback.
    // The hide handler is passed here too, since this may be the initialisation that takes effect.
    FacebookSdk::Init([listener] { login(listener); }, onHideUnity);
}

void FacebookConnect::GetMe(MeListener listener)
{
    // Without a sign-in the listener is answered before GetMe returns, and no request is sent.
    if (!FacebookSdk::IsLoggedIn()) {
        if (listener)
            listener({{"status", std::string("not_login")}});
        return;
    }
    FacebookSdk::API(
        "/me?fields=id,name,first_name,last_name,middle_name", [listener](const FacebookSdk::GraphResult& r) {
            if (!listener)
                return;
            // The error is tested before the result is read, so a failed request gives
            // "get_error". A reply that arrives without an "id" gives "token_error" instead, which
            // lets the caller tell the two apart.
            if (!r.error.empty()) {
                listener({{"status", std::string("get_error")}, {"error", r.error}});
                return;
            }
            const auto& me = r.resultDictionary;
            if (!me.HasKey("id")) {
                listener({{"status", std::string("token_error")}, {"error", std::string("Token error")}});
                return;
            }
            UserInfo info;
            info.id = me.Get("id").Value();
            info.name = me.Get("name").Value();
            // The name parts are optional; one the profile lacks stays an empty string in the
            // UserInfo.
            if (me.HasKey("first_name"))
                info.first_name = me.Get("first_name").Value();
            if (me.HasKey("last_name"))
                info.last_name = me.Get("last_name").Value();
            if (me.HasKey("middle_name"))
                info.middle_name = me.Get("middle_name").Value();
            // Here "data" holds the UserInfo alternative of the variant, while "status" holds a
            // string, so a reader must ask for the matching type.
            listener({{"status", std::string("get_success")}, {"data", info}});
        });
}

void FacebookConnect::GetFriends(MeListener listener)
{
    if (!listener)
        return;
    // Both answers are given synchronously, before GetFriends returns.
    if (!FacebookSdk::IsLoggedIn())
        listener({{"status", std::string("not_login")}});
    else
        listener({{"status", std::string("get_error")}, {"error", std::string("No friends list is read")}});
}
