// Language: the fifteen app languages, the current language's table of texts by key with English
// as the fallback, and the component that labels a text object by key (refreshed when it is shown
// after the language changed).
#pragma once

#include "platform/core/Component.h"
#include "platform/json/JSONNode.h"

#include <optional>
#include <string>

class Language : public platform::Behaviour {
public:
    // {"code", "name", "codes"} for each app language, in the chooser's order.
    static inline platform::JSONNode Names;
    // The current language's texts by key.
    static inline platform::JSONNode Data;
    static inline bool isInit = false;

    static void Init();
    static platform::JSONNode GetListLanguage();
    // The text of key in the current language, else in English, else the empty text.
    static std::string Get(const std::string& key);
    // Chooses a language by code (and country, matched against each language's locale list), loads
    // its table and gives the code chosen; "en" when nothing matches or the file is missing.
    static std::string SetLanguage(const std::string& language_code, const std::string& country_code = "");
    // The text resource "Language/<code>", a ".json" ending removed first; none when absent.
    static std::optional<std::string> LoadResourceTextfile(std::string path);
    // The text with "{0}" replaced by value (the message texts that carry a name).
    static std::string Format(const std::string& text, const std::string& value);
    // The text upper-cased, letters of every script the game ships included.
    static std::string ToUpper(const std::string& text);

    // The label: its key, whether it shows in upper case, and the language last applied.
    std::string key;
    bool isUpper = false;
    std::string language;

    void Start() override;
    void OnEnable() override;
    // Re-labels the text now whatever language was applied last.
    void Refresh();

private:
    void apply();
    static inline std::optional<platform::JSONNode> english; // the fallback table, read once
};
