// UserController: the account record and the diamond balance. The balance lives on the device as
// Base64 text and every change is reported to the server ("update_jewel"), whose answer may replace
// or undo it.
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
};
