// UserController: the balance, its Base64 store and the "update_jewel" exchange with its retries.
#include "app/services/UserController.h"

#include "Library/WebService.h"
#include "Library/libString.h"
#include "app/scene/EventManager.h"
#include "app/services/NetworkController.h"
#include "app/store/Stored.h"

#include <cstdlib>
#include <memory>

using Library::WebService;
using platform::JSONNode;

namespace {

// A failed exchange is sent again up to five more times.
constexpr int kMaxRetries = 5;
constexpr double kJewelTimeout = 10;
constexpr double kJewelChangeHost = 10;

// One balance update from its first send until its last callback.
struct JewelExchange : std::enable_shared_from_this<JewelExchange> {
    int diamonds_update = 0;
    bool isPlus = false;
    int numDiamondsPrev = 0;
    JSONNode user;
    UserController::Complete onComplete;
    UserController::Error onError;
    int countRequest = 0;

    // Builds the whole request anew for each attempt. The account record and the change stay those
    // of the first send, while the balance is read again.
    void send()
    {
        JSONNode query = JSONNode::NewObject();
        query.Add("action", JSONNode("update_jewel"));
        // Every send, a repeated one too, reports the balance stored at that moment.
        JSONNode form = JSONNode::NewObject();
        form.Add("jewels", JSONNode(UserController::GetDiamonds()));
        form.Add("jewelsUpdate", JSONNode(diamonds_update));
        form.Add("isPlus", JSONNode(isPlus));
        if (user.HasKey("UserId"))
            form.Add("UserId", user.Get("UserId"));
        // The server changes an account's balance only for its signed-in device, known by the
        // session token the account record keeps as "Pwd".
        if (user.HasKey("UserId") && user.HasKey("Pwd"))
            form.Add("Pwd", user.Get("Pwd"));
        // The callback holds a shared pointer to the exchange, which keeps it alive after
        // SetDiamonds has returned. This works only for an exchange made by make_shared, as
        // SetDiamonds does.
        auto self = shared_from_this();
        NetworkController::requestToServer(
            query, WebService::Method::POST,
            [self](const WebService::ResultNetwork& result) { self->heard(result); }, {}, form, kJewelTimeout,
            kJewelChangeHost, WebService::getServerUutien(), true);
    }

    // Leaves the stored balance as it is: SetDiamonds wrote it before the first send, and a
    // failure does not roll it back. The event goes out before onError, so listeners have run when
    // the caller hears of the failure.
    void fail(const std::string& type)
    {
        EventManager::DispatchEvent("updateDiamonds");
        if (onError)
            onError({{"type", type}});
    }

    // Only an answer with an error is sent again; an answer with a result code is final. Errors
    // one to five each cause another send, the sixth ends in fail, so there are at most six sends.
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
        if (data.Get("result").AsInt() != 1) {
            fail("unknown_error");
            return;
        }
        const JSONNode isHack = data.Get("isHack");
        // A missing or non-boolean "isHack" counts as false.
        const bool hack = isHack.IsBool() && isHack.AsBool();
        // The server's own number comes first; the balance from before the change is restored only
        // on a hack answer without "numJewels". Passing true for isNotPost keeps the correction
        // from starting another exchange.
        if (data.HasKey("numJewels"))
            UserController::SetDiamonds(data.Get("numJewels").AsInt(), true);
        else if (hack)
            UserController::SetDiamonds(numDiamondsPrev, true);
        if (!hack) {
            if (onComplete)
                onComplete();
        } else if (onError) {
            onError({{"type", "hack"}});
        }
    }
};

} // namespace

// An empty "User" object counts as a guest, which is how the sign-in code signs a device out: it
// saves such an object.
JSONNode UserController::GetInfo()
{
    JSONNode user = Stored::GetDataApp("User");
    if (user.IsObject() && user.HasKey("UserId"))
        return user;
    return {};
}

// Nothing stored and a plain 0 are answered before decoding. Otherwise the Base64 text is decoded
// and read as decimal: "MTUw" gives "150", then 150. Text without leading digits gives 0.
int UserController::GetDiamonds()
{
    const JSONNode stored = Stored::GetDataApp("numDiamonds");
    if (stored.IsNone() || stored.ToString() == "0")
        return 0;
    const std::string digits = Library::libString::Base64Decode(stored.Value());
    return static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}

void UserController::SetDiamonds(int diamonds, bool isNotPost, int diamonds_update, bool isPlus,
                                 Complete onComplete, Error onError)
{
    auto exchange = std::make_shared<JewelExchange>();
    // Must be read before the save below, or the balance to restore would already be the new one.
    exchange->numDiamondsPrev = GetDiamonds();
    Stored::SaveDataApp("numDiamonds", JSONNode(Library::libString::Base64Encode(std::to_string(diamonds))));
    exchange->user = GetInfo();
    // Only a guest's balance goes into the device copy. An account's balance must stay out of it,
    // since Logout takes the guest balance from there.
    if (exchange->user.IsNone())
        Stored::SaveDataApp("numJewelsDevice", JSONNode(diamonds));
    if (isNotPost) {
        EventManager::DispatchEvent("updateDiamonds");
        return;
    }
    exchange->diamonds_update = diamonds_update;
    exchange->isPlus = isPlus;
    exchange->onComplete = std::move(onComplete);
    exchange->onError = std::move(onError);
    exchange->send();
}

bool UserController::UpdateDiamonds(int diamonds, bool isPlus, Complete onComplete, Error onError)
{
    const int change = std::abs(diamonds);
    // The sign of diamonds plays no part in the sum, isPlus alone gives the direction. With 100
    // stored, spending 30 leaves 70, while spending 120 gives -20 and is refused.
    const int balance = GetDiamonds() + (isPlus ? change : -change);
    if (balance < 0)
        return false;
    SetDiamonds(balance, false, diamonds, isPlus, std::move(onComplete), std::move(onError));
    return true;
}
