// Language: the language table, the choice of a language by code and locale, the lookup with its
// English fallback, upper-casing for the shipped scripts, and the label component.
#include "app/store/Language.h"

#include "app/store/Stored.h"
#include "platform/core/GameObject.h"
#include "platform/device/Resources.h"
#include "platform/ui/Text.h"

#include <vector>

using platform::JSONNode;

namespace {

struct Entry {
    const char* code;
    const char* name;
    std::vector<const char*> codes;
};

// The chooser lists the languages in this order, each named in itself as its own table names it
// ("language_name").
const std::vector<Entry> kLanguages = {
    {"en", "English", {"en_US"}},
    {"es", "Español", {"es_ES"}},
    {"fr", "Français", {"fr_FR"}},
    {"ru", "Русский", {"ru_RU"}},
    {"vi", "Tiếng Việt", {"vi_VN"}},
    {"ko", "한국어", {"ko_KR"}},
    {"ja", "日本語", {"ja_JP"}},
    {"cs", "Čeština", {"cs_CZ"}},
    {"de", "Deutsch", {"de_DE"}},
    {"hr", "Hrvatski", {"hr_HR"}},
    {"id", "Bahasa Indonesia", {"id_ID", "in_ID"}},
    {"it", "Italiano", {"it_IT"}},
    {"zh", "简体中文", {"zh_CN"}},
    {"th", "ภาษาไทย", {"th_TH"}},
    {"lo", "ພາສາລາວ", {"lo_LO"}},
};

JSONNode loadTable(const std::string& code)
{
    std::optional<std::string> text = Language::LoadResourceTextfile("Language/" + code);
    if (!text)
        return {};
    JSONNode table = JSONNode::Parse(*text);
    return table.IsObject() ? table : JSONNode();
}

// UTF-8 decoding and encoding for the upper-case mapping; malformed bytes pass through unchanged.
bool decode(const std::string& s, size_t& i, char32_t& cp)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= s.size())
        return false;
    cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += extra + 1;
    return true;
}

void encode(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Upper case for the Latin, Vietnamese and Cyrillic letters of the shipped languages; the other
// scripts (Han, Hangul, kana, Thai, Lao) have no case.
char32_t upper(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs: upper case first, except the runs 0139..0148 and 0179..017E.
        const bool oddUpperRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        if (oddUpperRun)
            return (c % 2 == 0) ? c - 1 : c;
        return (c % 2 == 1) ? c - 1 : c;
    }
    if (c == 0x1A1 || c == 0x1B0)
        return c - 1; // ơ, ư
    if (c >= 0x1E00 && c <= 0x1EFF && c % 2 == 1)
        return c - 1; // Latin Extended Additional: the Vietnamese tone letters
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

} // namespace

void Language::Init()
{
    if (isInit)
        return;
    isInit = true;
    Names = JSONNode::NewArray();
    for (const Entry& e : kLanguages) {
        JSONNode item = JSONNode::NewObject();
        item.Set("code", JSONNode(e.code));
        item.Set("name", JSONNode(e.name));
        JSONNode codes = JSONNode::NewArray();
        for (const char* c : e.codes)
            codes.Add(JSONNode(c));
        item.Set("codes", codes);
        Names.Add(item);
    }
}

JSONNode Language::GetListLanguage()
{
    Init();
    return Names;
}

std::optional<std::string> Language::LoadResourceTextfile(std::string path)
{
    const std::string ending = ".json";
    if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
        path.erase(path.size() - ending.size());
    return platform::Resources::LoadText(path);
}

std::string Language::SetLanguage(const std::string& language_code, const std::string& country_code)
{
    Init();
    std::string chosen;
    if (!country_code.empty()) {
        const std::string locale = language_code + "_" + country_code;
        for (JSONNode lang : Names.Children()) {
            for (const JSONNode& c : lang.Get("codes").Children())
                if (c.Value() == locale) {
                    chosen = lang.Get("code").Value();
                    break;
                }
            if (!chosen.empty())
                break;
        }
    } else {
        for (JSONNode lang : Names.Children())
            if (lang.Get("code").Value() == language_code) {
                chosen = language_code;
                break;
            }
    }
    if (chosen.empty())
        chosen = "en";

    JSONNode table = loadTable(chosen);
    std::string loaded = chosen;
    if (table.IsNone() && chosen != "en") {
        loaded = "en";
        table = loadTable(loaded);
    }
    // With neither file the old table stays and the caller still learns the language it chose.
    if (table.IsNone())
        return chosen;
    Data = table;
    return loaded;
}

std::string Language::Get(const std::string& key)
{
    if (Data.HasKey(key) && !Data.Get(key).IsNone())
        return Data.Get(key).Value();
    // The fallback table is read once and kept: labels look keys up on every language change and
    // the shipped English file never changes while the game runs.
    if (!english)
        english = loadTable("en");
    if (english->HasKey(key) && !english->Get(key).IsNone())
        return english->Get(key).Value();
    return "";
}

std::string Language::Format(const std::string& text, const std::string& value)
{
    std::string out = text;
    const std::string marker = "{0}";
    for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + value.size()))
        out.replace(at, marker.size(), value);
    return out;
}

std::string Language::ToUpper(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const size_t start = i;
        if (!decode(text, i, cp)) {
            out += text[start];
            i = start + 1;
            continue;
        }
        // ß has no single capital in common use; German writes it as SS in capitals.
        if (cp == 0xDF)
            out += "SS";
        else
            encode(upper(cp), out);
    }
    return out;
}

void Language::Start()
{
    apply();
}

void Language::OnEnable()
{
    apply();
}

void Language::apply()
{
    // Builders set the key after AddComponent, whose OnEnable comes first: Start labels those.
    if (key.empty() || language == Stored::GetLanguage())
        return;
    Refresh();
}

void Language::Refresh()
{
    std::string value = Get(key);
    if (isUpper)
        value = ToUpper(value);
    if (platform::Text* label = gameObject().GetComponent<platform::Text>())
        label->text = value;
    language = Stored::GetLanguage();
}
