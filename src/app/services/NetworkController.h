// NetworkController: the form every game request takes. Turns JSON values into query and form
// fields, adds the launch counter and the app language, and hands the request to WebService.
#pragma once

#include "Library/WebService.h"
#include "platform/json/JSONNode.h"

#include <functional>
#include <string>

class NetworkController {
public:
    using Method = Library::WebService::Method;
    using Listener = Library::WebService::Listener;
    using CallBackId = Library::WebService::CallBackId;

    // dataStrings and body are JSON objects whose entries become query keys and form fields in their
    // order; "countPlayApp" and "LanguageApp" follow the caller's keys.
    static void requestToServer(const platform::JSONNode& dataStrings, Method method, Listener listener,
                                CallBackId callBackId = {}, const platform::JSONNode& body = {},
                                double timeoutSeconds = 30, double timeChangeHostSeconds = 10,
                                const std::string& server = "", bool isNotChangeHost = false,
                                bool isSequence = false);
    // A catalogue page ("get_list_songs", "get_songs_adventure"): "action", "limitStart" and, when the
    // catalogue held has a "date", "date_last" so the server can answer that nothing changed.
    static void requestCatalogue(const std::string& action, int limitStart,
                                 const platform::JSONNode& catalogue, Listener listener,
                                 CallBackId callBackId);
    // The server's data state, once per run; onComplete when the fetch ends either way.
    static void requestDataStateFromServer(std::function<void()> onComplete = {});
    // Whether the running build counts as approved by the store (the rate prompt needs it).
    static bool CheckApproval();
    // Opens the app's listing in the store.
    static void RateApp();

    // The query text and form requestToServer sends (the common device block aside).
    static std::string QueryText(const platform::JSONNode& dataStrings);
    static Library::WebService::Form FormFields(const platform::JSONNode& body);
};
