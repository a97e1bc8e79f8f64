// UserController: the account record and the diamond balance. The balance lives on the device as
// Base64 text and every change is reported to the server ("update_jewel"), whose answer may replace
// or undo it. Sign-in, sign-up, the automatic and the Facebook sign-in go through "insert_user" and
// merge the device's scores with the server's; sign-out brings the guest balance back.
#pragma once

#include "platform/json/JSONNode.h"

#include <functional>
#include <map>
#include <string>

class UserController {
public:
    using Complete = std::function<void()>;
    // A failure as {"type": language key}, shown by the caller.
    using Error = std::function<void(const std::map<std::string, std::string>&)>;

    // The stored "User" record when somebody is signed in ("UserId" present), else none.
    static platform::JSONNode GetInfo();
    static int GetDiamonds();
    // Stores the balance (and, for a guest, its device copy). With isNotPost only "updateDiamonds"
    // is dispatched; otherwise the change goes to the server.
    static void SetDiamonds(int diamonds, bool isNotPost = false, int diamonds_update = 0,
                            bool isPlus = false, Complete onComplete = {}, Error onError = {});
    // Adds (isPlus) or spends |diamonds|. False, with nothing stored or sent, when the balance would
    // fall below 0; otherwise true at once, before the server answers.
    static bool UpdateDiamonds(int diamonds, bool isPlus = false, Complete onComplete = {},
                               Error onError = {});

    // data_user is {"UserName", "Pwd", "type": "signin" | "signup"}, a Facebook profile or, with
    // typeLogin "auto", the stored record. Result 1 signs in; every other code reaches onError.
    static void InsertUser(platform::JSONNode data_user, Complete onSuccess = {}, Error onError = {},
                           const std::string& typeLogin = "");
    static void LoginFacebook(Complete onSuccess = {}, Error onError = {});
    // Signs the stored record in again, silently; start-up calls it once.
    static void AutoLogin();
    // Signs out on the device at once whatever the server answers; onSuccess in every case.
    static void Logout(Complete onSuccess = {});
    // Opens the sign-in box for a guest; false when somebody is signed in or no box can open.
    static bool ShowBoxLogin(Complete onSuccess = {});

    // The scene's sign-in box registers how it opens (the box lives in the menu, out of this
    // layer's reach); an empty opener unregisters it.
    using BoxLogin = std::function<void(Complete onSuccess)>;
    static void SetBoxLogin(BoxLogin opener);
};
