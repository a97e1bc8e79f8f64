// The shipped language tables: each one parses, holds exactly the English keys in their order,
// keeps every "{0}" and link, is written in its own language and script, and every character
// it shows has a glyph in the fonts Text draws with.
#include "app/store/Language.h"
#include "platform/device/Resources.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

using platform::JSONNode;

namespace {

const std::string kFolder = std::string(TAMBREL_SOURCE_DIR) + "/assets/Language/";

JSONNode readTable(const std::string& code)
{
    std::ifstream in(kFolder + code + ".json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return JSONNode::Parse(text.str());
}

std::vector<std::string> codes()
{
    std::vector<std::string> out;
    for (JSONNode lang : Language::GetListLanguage().Children())
        out.push_back(lang.Get("code").Value());
    return out;
}

// Every link id, in order, and the count of each piece of markup.
std::string markupOf(const std::string& text)
{
    static const std::regex piece(R"(<link="[^"]*">|</link>|<u>|</u>|\{0\})");
    std::string out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), piece); it != std::sregex_iterator(); ++it)
        out += it->str();
    return out;
}

// Texts that rightly read as in English: words these languages took over as they are, and "ms",
// the millisecond's symbol, written alike in most of them.
const std::set<std::pair<std::string, std::string>> kSameAsEnglish = {
    {"fr", "txt_ok"},    {"fr", "txt_score"},    {"fr", "txt_pack"},  {"fr", "txt_version"},
    {"ja", "txt_ok"},    {"cs", "txt_ok"},       {"de", "tab_songs"}, {"de", "txt_ok"},
    {"de", "txt_level"}, {"de", "txt_version"},  {"id", "txt_ok"},    {"id", "txt_level"},
    {"it", "txt_ok"},    {"it", "txt_password"}, {"cs", "value_ms"},  {"de", "value_ms"},
    {"es", "value_ms"},  {"fr", "value_ms"},     {"hr", "value_ms"},  {"id", "value_ms"},
    {"it", "value_ms"},  {"ja", "value_ms"},     {"ko", "value_ms"},  {"lo", "value_ms"},
    {"th", "value_ms"},  {"vi", "value_ms"},
};

// Each language's name for itself, as its settings row shows it (Russian's begins with the Cyrillic
// Р here; only the chooser's table keeps the Latin P).
const std::map<std::string, std::string> kOwnName = {
    {"en", "English"},    {"es", "Español"},  {"fr", "Français"},         {"ru", "Русский"},
    {"vi", "Tiếng Việt"}, {"ko", "한국어"},   {"ja", "日本語"},           {"cs", "Čeština"},
    {"de", "Deutsch"},    {"hr", "Hrvatski"}, {"id", "Bahasa Indonesia"}, {"it", "Italiano"},
    {"zh", "简体中文"},   {"th", "ภาษาไทย"},  {"lo", "ພາສາລາວ"},
};

struct Range {
    char32_t from, to;
};
// Letters outside ASCII that each language's texts may use (ASCII covers brand names).
const std::vector<Range> kLatin = {{0xC0, 0x24F}};
const std::map<std::string, std::vector<Range>> kScripts = {
    {"en", {}},
    {"es", kLatin},
    {"fr", kLatin},
    {"ru", {{0x400, 0x4FF}}},
    {"vi", {{0xC0, 0x24F}, {0x300, 0x36F}, {0x1E00, 0x1EFF}}},
    {"ko", {{0x1100, 0x11FF}, {0x3130, 0x318F}, {0xAC00, 0xD7A3}}},
    {"ja", {{0x3040, 0x30FF}, {0x4E00, 0x9FFF}}},
    {"cs", kLatin},
    {"de", kLatin},
    {"hr", kLatin},
    {"id", kLatin},
    {"it", kLatin},
    {"zh", {{0x4E00, 0x9FFF}}},
    {"th", {{0xE01, 0xE5B}}},
    {"lo", {{0xE81, 0xEDF}}},
};
// Punctuation any language may use: no-break space, dashes, quotes, ellipsis, CJK and
// full-width punctuation.
const std::vector<Range> kPunctuation = {{0xA0, 0xBF}, {0x2010, 0x2027}, {0x3000, 0x303F}, {0xFF01, 0xFF65}};

bool inside(const std::vector<Range>& ranges, char32_t c)
{
    for (const Range& r : ranges)
        if (c >= r.from && c <= r.to)
            return true;
    return false;
}

std::string hex(char32_t c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

} // namespace

TEST(LanguageFiles, EveryTableHoldsTheEnglishKeysWithTheirPlaceholdersAndLinks)
{
    const JSONNode english = readTable("en");
    ASSERT_TRUE(english.IsObject());
    const std::vector<std::string> keys = english.Keys();
    for (const std::string& code : codes()) {
        SCOPED_TRACE(code);
        const JSONNode table = readTable(code);
        ASSERT_TRUE(table.IsObject());
        EXPECT_EQ(table.Keys(), keys);
        for (const std::string& key : keys) {
            const std::string text = table.Get(key).Value();
            const std::string original = english.Get(key).Value();
            EXPECT_TRUE(table.Get(key).IsString()) << key;
            EXPECT_FALSE(text.empty()) << key;
            EXPECT_EQ(markupOf(text), markupOf(original)) << key;
            if (code != "en") {
                EXPECT_TRUE(text != original || kSameAsEnglish.count({code, key}))
                    << key << " left in English";
            }
        }
        EXPECT_EQ(table.Get("language_name").Value(), kOwnName.at(code));
    }
}

TEST(LanguageFiles, AnEnglishWordIsAllowedOnlyWhereTheTableKeepsIt)
{
    const JSONNode english = readTable("en");
    for (const auto& [code, key] : kSameAsEnglish)
        EXPECT_EQ(readTable(code).Get(key).Value(), english.Get(key).Value()) << code << " " << key;
}

TEST(LanguageFiles, EveryTextIsWrittenInItsLanguagesScript)
{
    for (const std::string& code : codes()) {
        const JSONNode table = readTable(code);
        for (const std::string& key : table.Keys())
            for (char32_t c : platform::DecodeUtf8(table.Get(key).Value()))
                EXPECT_TRUE(c < 0x80 || inside(kScripts.at(code), c) || inside(kPunctuation, c))
                    << code << " " << key << " has " << hex(c);
    }
}

TEST(LanguageFiles, EveryLanguageLoadsItsOwnTable)
{
    platform::Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
    for (const std::string& code : codes()) {
        EXPECT_EQ(Language::SetLanguage(code), code);
        EXPECT_EQ(Language::Get("language_name"), kOwnName.at(code));
    }
    platform::Resources::SetAssetsPath("");
}

TEST(LanguageFiles, TheChooserNamesEveryLanguageInItself)
{
    for (JSONNode lang : Language::GetListLanguage().Children()) {
        const std::string code = lang.Get("code").Value();
        SCOPED_TRACE(code);
        EXPECT_EQ(lang.Get("name").Value(), readTable(code).Get("language_name").Value());
    }
}

TEST(LanguageFiles, EveryCharacterHasAGlyphInTheFontsTextUses)
{
    for (bool bold : {false, true}) {
        const std::vector<int>& chain =
            platform::FontLibrary::Chain(platform::FontLibrary::DefaultFamily, bold);
        ASSERT_FALSE(chain.empty()) << "no font found; scripts/install-deps.sh installs them";
        std::vector<JSONNode> names = Language::GetListLanguage().Children();
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string code = names[i].Get("code").Value();
            const JSONNode table = readTable(code);
            // The chooser shows each language's own name from the language table beside its texts.
            std::vector<std::string> texts{names[i].Get("name").Value()};
            for (const std::string& key : table.Keys())
                texts.push_back(table.Get(key).Value());
            std::set<char32_t> missing;
            for (const std::string& text : texts)
                for (char32_t c : platform::DecodeUtf8(text))
                    if (platform::FontLibrary::FaceFor(chain, c) < 0)
                        missing.insert(c);
            std::string list;
            for (char32_t c : missing)
                list += " " + hex(c);
            EXPECT_TRUE(missing.empty()) << code << (bold ? " bold" : "") << " has no glyph for" << list;
        }
    }
}
