// UserController: the "insert_user" exchange (sign-in, sign-up, Facebook and automatic sign-in)
// with its retries and result codes, the score merge on sign-in, sign-out and the sign-in box.
#include "app/services/FacebookConnect.h"
#include "app/services/UserController.h"

#include "Library/WebService.h"
#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/scene/EventManager.h"
#include "app/services/NetworkController.h"
#include "app/store/Stored.h"
#include "platform/device/Device.h"

#include <memory>

using Library::WebService;
using platform::JSONNode;

namespace {

// Counts repeats, not sends: with the first one, a sign-in is sent at most six times.
constexpr int kMaxRetries = 5;
constexpr double kUserTimeout = 30;
constexpr double kUserChangeHost = 10;

// One opener for the whole app: a new registration replaces the one before.
UserController::BoxLogin gBoxLogin;

// Describes the device for "data_device"; the resolution is text such as "1080x1920".
JSONNode deviceRecord()
{
    JSONNode device = JSONNode::NewObject();
    device.Add("PlatformName", WebService::isIOS ? "ios" : "android");
    device.Add("DeviceId", platform::Device::DeviceUniqueIdentifier());
    device.Add("DeviceName", platform::Device::DeviceName());
    device.Add("Resolution", std::to_string(platform::Device::ScreenWidth()) + "x" +
                                 std::to_string(platform::Device::ScreenHeight()));
    return device;
}

// False for a node that is no array as well as for an empty one, so send leaves the score fields
// out when there is nothing to merge.
bool hasEntries(const JSONNode& scores)
{
    return scores.IsArray() && scores.Count() > 0;
}

// One sign-in from its first send until its last callback.
struct UserExchange : std::enable_shared_from_this<UserExchange> {
    JSONNode data_user;
    std::string typeLogin;
    UserController::Complete onSuccess;
    UserController::Error onError;
    int countRequest = 0;

    // Gathers everything at the moment of sending, so a repeated attempt carries the balance,
    // scores and unlocked level as they are then, not as they were at the first try.
    void send()
    {
        JSONNode query = JSONNode::NewObject();
        query.Add("action", "insert_user");
        JSONNode form = JSONNode::NewObject();
        form.Add("jewels", JSONNode(UserController::GetDiamonds()));
        if (!typeLogin.empty())
            form.Add("typeLogin", typeLogin);
        const JSONNode stored = UserController::GetInfo();
        // A copy made by way of text is independent of data_user. The "UserId" and "Jewel" set
        // below therefore stay out of the caller's record, and each retry starts from the data as
        // it was given.
        JSONNode user = JSONNode::Parse(data_user.ToString());
        // When a record is already stored, its id and the device's current balance replace
        // whatever data_user holds under these keys. A guest's data goes out as it came.
        if (!stored.IsNone()) {
            user.Set("UserId", stored.Get("UserId"));
            user.Set("Jewel", JSONNode(UserController::GetDiamonds()));
        }
        // The nested records travel as JSON text inside form fields, not as nested nodes.
        form.Add("data_user", user.ToString());
        form.Add("data_device", deviceRecord().ToString());
        const JSONNode scores = LevelData::getScoresToSync();
        if (hasEntries(scores))
            form.Add("data_scores", scores.ToString());
        const JSONNode scoresAdventure = LevelDataAdventure::getScoresToSync();
        if (hasEntries(scoresAdventure))
            form.Add("data_scores_adventure", scoresAdventure.ToString());
        form.Add("LevelUnlockAdventure", std::to_string(LevelDataAdventure::getLevelUnlockLast()));
        // The callback shares ownership, so the exchange outlives InsertUser and lasts through its
        // retries.
        auto self = shared_from_this();
        NetworkController::requestToServer(
            query, WebService::Method::POST,
            [self](const WebService::ResultNetwork& result) { self->heard(result); }, {}, form, kUserTimeout,
            kUserChangeHost, WebService::getServerUutien(), true);
    }

    void fail(const std::string& type)
    {
        if (onError)
            onError({{"type", type}});
    }

    // Takes over the server's account in a fixed order: record, balance, scores, unlocked level,
    // and only then the event and the callback, so that both find the new state in place. Parts
    // the answer leaves out keep their device values. The caller has checked that "user" is an
    // object with a "UserId".
    void signedIn(const JSONNode& data)
    {
        // Has to come before SetDiamonds, which treats a device without a record as a guest's.
        // With the two swapped, a guest with 40 who signs in to an account with 500 would have 500
        // written to "numJewelsDevice" and lose the 40 that Logout brings back.
        Stored::SaveDataApp("User", data.Get("user"));
        const JSONNode user = data.Get("user");
        // The true stops SetDiamonds from reporting the server's own number back to it.
        if (user.HasKey("Jewel"))
            UserController::SetDiamonds(user.Get("Jewel").AsInt(), true);
        if (data.Get("scores").IsArray())
            LevelData::synchronization(data.Get("scores"));
        if (data.Get("scores_adventure").IsArray()) {
            LevelDataAdventure::synchronization(data.Get("scores_adventure"));
            // A sign-in by the player also sets the unlocked level after the merge; the automatic
            // one at start-up skips this step.
            if (typeLogin != "auto")
                LevelDataAdventure::setLevelUnlock();
        }
        // Saved after the merge, so the server's number is the last one written to this key before
        // the listeners run.
        if (data.HasKey("LevelUnlockAdventure"))
            Stored::SaveDataApp("LevelUnlockAdventure", JSONNode(data.Get("LevelUnlockAdventure").AsInt()));
        EventManager::DispatchEvent("login");
        if (onSuccess)
            onSuccess();
    }

    // Sends again at once on an error, up to the limit. Any answer without an error ends the
    // exchange, whatever its code: 1 goes to signedIn, the others become a language key for
    // onError.
    void heard(const WebService::ResultNetwork& result)
    {
        if (result.hasError()) {
            countRequest += 1;
            if (countRequest <= kMaxRetries)
                send();
            else
                fail(result.error);
            return;
        }
        const JSONNode data = result.data;
        if (!data.HasKey("result")) {
            fail("unknown_error");
            return;
        }
        switch (data.Get("result").AsInt()) {
        case 1:
            // Stored as it came, a success without an account record would sign the player out.
            if (!data.Get("user").IsObject() || !data.Get("user").HasKey("UserId")) {
                fail("unknown_error");
                return;
            }
            signedIn(data);
            return;
        case 2:
            // GetInfo reads an empty object as nobody signed in. It is saved before the event, so
            // listeners that ask GetInfo see a guest.
            Stored::SaveDataApp("User", JSONNode::NewObject());
            EventManager::DispatchEvent("login");
            fail("locked_user");
            return;
        case 3:
            fail("account_exist");
            return;
        case 4:
            // The automatic sign-in of a record the server no longer knows signs the device out.
            if (typeLogin == "auto")
                Stored::SaveDataApp("User", JSONNode::NewObject());
            // "login" is sent for a refused sign-in too, and for a locked account above. Listeners
            // must ask GetInfo who is signed in and not take the event as a success.
            EventManager::DispatchEvent("login");
            fail("error_login");
            return;
        case 5:
            fail("account_limit");
            return;
        default:
            fail("unknown_error");
        }
    }
};

} // namespace

// Returns at once; the outcome comes through the callbacks, either of which may be empty. Data
// that is not an object is replaced by an empty one, so send has an object to put its keys in.
void UserController::InsertUser(JSONNode data_user, Complete onSuccess, Error onError,
                                const std::string& typeLogin)
{
    auto exchange = std::make_shared<UserExchange>();
    exchange->data_user = data_user.IsObject() ? data_user : JSONNode::NewObject();
    exchange->typeLogin = typeLogin;
    exchange->onSuccess = std::move(onSuccess);
    exchange->onError = std::move(onError);
    exchange->send();
}

// Three steps, each started by the callback of the one before: the Facebook login, the profile,
// then InsertUser. A failure in either of the first two reaches onError as "login_error"; after
// that the result codes of InsertUser apply.
void UserController::LoginFacebook(Complete onSuccess, Error onError)
{
    auto loginError = [onError] {
        if (onError)
            onError({{"type", "login_error"}});
    };
    FacebookConnect::Login([onSuccess, onError, loginError](const std::map<std::string, std::string>& login) {
        // at() throws on a missing key, so both answers must carry "status", and a successful
        // profile must also carry "data" holding a UserInfo.
        if (login.at("status") != "login_success") {
            loginError();
            return;
        }
        // The server checks the token with Facebook before it signs anyone in by a Facebook id.
        const std::string token = login.count("AccessToken") ? login.at("AccessToken") : std::string();
        FacebookConnect::GetMe(
            [onSuccess, onError, loginError, token](const std::map<std::string, FacebookConnect::Value>& me) {
                if (std::get<std::string>(me.at("status")) != "get_success") {
                    loginError();
                    return;
                }
                const auto& info = std::get<FacebookConnect::UserInfo>(me.at("data"));
                JSONNode user = JSONNode::NewObject();
                user.Add("fb_id", info.id);
                user.Add("name", info.name);
                user.Add("gender", "1");
                user.Add("first_name", info.first_name);
                user.Add("last_name", info.last_name);
                user.Add("middle_name", info.middle_name);
                user.Add("access_token", token);
                InsertUser(user, onSuccess, onError);
            });
    });
}

// Without callbacks, a failure shows no message. The type "auto" is sent to the server, skips
// setLevelUnlock and lets result 4 clear the stored record.
void UserController::AutoLogin()
{
    const JSONNode user = GetInfo();
    if (!user.IsNone())
        InsertUser(user, {}, {}, "auto");
}

// Collects the account's data, resets the device, then tells the server. For a guest nothing is
// reset, sent or dispatched and only onSuccess runs.
void UserController::Logout(Complete onSuccess)
{
    const JSONNode user = GetInfo();
    if (!user.IsNone()) {
        // The form must be complete before the stores are reset below; filled later, it would
        // report the cleared scores and not the player's.
        JSONNode form = JSONNode::NewObject();
        for (const char* key : {"UserId", "UserName", "Pwd", "Fb_Id"})
            form.Add(key, user.Get(key));
        form.Add("jewels", JSONNode(GetDiamonds()));
        form.Add("data_scores", LevelData::getScoresToSync().ToString());
        form.Add("data_scores_adventure", LevelDataAdventure::getScoresToSync().ToString());
        form.Add("LevelUnlockAdventure", std::to_string(LevelDataAdventure::getLevelUnlockLast()));

        Stored::SetDefaultDataApp();
        Stored::SaveDataApp();
        LevelData::clearData();
        LevelDataAdventure::clearData();
        // Needs "numJewelsDevice" to hold its value through the reset above. The true keeps the
        // guest balance from being reported as a change.
        SetDiamonds(Stored::GetDataApp("numJewelsDevice").AsInt(), true);

        JSONNode query = JSONNode::NewObject();
        query.Add("action", "logout");
        // The answer is ignored because the device is already signed out by now; nothing waits for
        // it.
        NetworkController::requestToServer(
            query, WebService::Method::POST, [](const WebService::ResultNetwork&) {}, {}, form, kUserTimeout,
            kUserChangeHost, WebService::getServerUutien(), true);
        EventManager::DispatchEvent("logout");
    }
    if (onSuccess)
        onSuccess();
}

// A false return means onSuccess was dropped and will not be called, so the caller must not wait
// for it.
bool UserController::ShowBoxLogin(Complete onSuccess)
{
    if (!GetInfo().IsNone() || !gBoxLogin)
        return false;
    gBoxLogin(std::move(onSuccess));
    return true;
}

void UserController::SetBoxLogin(BoxLogin opener)
{
    gBoxLogin = std::move(opener);
}
