// Language: choosing a language by code and locale with its fallbacks, lookups with the English
// fallback, "{0}" texts, upper case for the cased scripts, and the label component.
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/device/Resources.h"
#include "platform/ui/Text.h"
#include "support/FrameLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using platform::GameObject;
using platform::JSONNode;
using platform::Text;

namespace {

// Small tables of its own, so each case shows which file the text came from; French has none.
class LanguageTest : public ::testing::Test {
protected:
    std::filesystem::path assets;

    void SetUp() override
    {
        assets = std::filesystem::temp_directory_path() /
                 ("tambrel-language-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(assets);
        std::filesystem::create_directories(assets / "Language");
        platform::Resources::SetAssetsPath(assets.string());
        write("en",
              R"({"language_name": "English", "tab_settings": "Settings", "only_en": "Only in English"})");
        write("id", R"({"language_name": "Bahasa Indonesia", "tab_settings": "Pengaturan"})");
        write("vi", R"({"language_name": "Tiếng Việt", "tab_settings": "Cài đặt"})");
        write("ko", R"({"language_name": "한국어", "tab_settings": "설정"})");
        write("cs", R"({"language_name": "Čeština", "tab_settings": "Nastavení"})");
    }
    void TearDown() override
    {
        platform::World::Clear();
        platform::Resources::SetAssetsPath("");
        std::filesystem::remove_all(assets);
    }

    void write(const std::string& code, const std::string& json)
    {
        std::ofstream(assets / "Language" / (code + ".json"), std::ios::binary) << json;
    }
    // The stored setting the labels compare with, and the table that goes with it.
    static void useLanguage(const std::string& code)
    {
        Stored::SetDataSetting("language", JSONNode(code));
        Language::SetLanguage(code);
    }
    // A text object labelled by key, the way scene builders make one.
    static Language* label(const std::string& key, bool isUpper = false)
    {
        GameObject* g = GameObject::Create("Label-" + key);
        g->AddComponent<Text>();
        auto* l = g->AddComponent<Language>();
        l->key = key;
        l->isUpper = isUpper;
        return l;
    }
    static const std::string& textOf(const Language* l) { return l->gameObject().GetComponent<Text>()->text; }
};

} // namespace

TEST_F(LanguageTest, SetLanguageMatchesLocalesInTableOrderAndFallsBackToEnglish)
{
    struct Case {
        const char* language;
        const char* country;
        const char* code;
        const char* name; // "language_name" of the table loaded
    };
    for (const Case& c : std::vector<Case>{
             {"in", "ID", "id", "Bahasa Indonesia"}, // the old code is in Indonesian's locale list
             {"id", "ID", "id", "Bahasa Indonesia"},
             {"pt", "PT", "en", "English"},
             {"pt", "", "en", "English"},
             {"vi", "VN", "vi", "Tiếng Việt"},
             {"ko", "", "ko", "한국어"},
             {"xx", "", "en", "English"},
             {"vi", "US", "en", "English"}, // a locale no language lists
             {"fr", "", "en", "English"},   // listed, but its file is missing
             {"fr", "FR", "en", "English"},
         }) {
        Language::SetLanguage("cs");
        EXPECT_EQ(Language::SetLanguage(c.language, c.country), c.code) << c.language << "_" << c.country;
        EXPECT_EQ(Language::Get("language_name"), c.name) << c.language << "_" << c.country;
    }
}

TEST_F(LanguageTest, WithoutEvenTheEnglishFileTheOldTableStays)
{
    EXPECT_EQ(Language::SetLanguage("vi"), "vi");
    std::filesystem::remove(assets / "Language" / "en.json");
    EXPECT_EQ(Language::SetLanguage("fr"), "fr");
    EXPECT_EQ(Language::SetLanguage("xx"), "en");
    EXPECT_EQ(Language::Data.Get("language_name").Value(), "Tiếng Việt");
}

TEST_F(LanguageTest, TheLanguageTableListsFifteenLanguagesInChooserOrder)
{
    std::vector<std::string> codes;
    for (JSONNode lang : Language::GetListLanguage().Children())
        codes.push_back(lang.Get("code").Value());
    EXPECT_EQ(codes, (std::vector<std::string>{"en", "es", "fr", "ru", "vi", "ko", "ja", "cs", "de", "hr",
                                               "id", "it", "zh", "th", "lo"}));
    EXPECT_EQ(Language::GetListLanguage().Children()[8].Get("name").Value(), "Deutsch");
    EXPECT_EQ(Language::GetListLanguage().Children()[10].Get("codes").ToString(), R"(["id_ID","in_ID"])");
}

TEST_F(LanguageTest, GetFallsBackToEnglishThenToTheEmptyText)
{
    Language::SetLanguage("vi");
    EXPECT_EQ(Language::Get("tab_settings"), "Cài đặt");
    EXPECT_EQ(Language::Get("only_en"), "Only in English");
    EXPECT_EQ(Language::Get("no_such_key"), "");
    EXPECT_EQ(Language::Get(""), "");
    Language::SetLanguage("ko");
    EXPECT_EQ(Language::Get("only_en"), "Only in English");
    // The English table is read once and kept for the rest of the run.
    std::filesystem::remove(assets / "Language" / "en.json");
    EXPECT_EQ(Language::Get("only_en"), "Only in English");
}

TEST_F(LanguageTest, FormatPutsTheValueInEveryPlaceholder)
{
    struct Case {
        const char* text;
        const char* value;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"Best {0}", "1250", "Best 1250"},
             {"{0} 계정에서 로그아웃할까요?", "Mai", "Mai 계정에서 로그아웃할까요?"},
             {"{0} / {0}", "7", "7 / 7"},
             {"No placeholder", "7", "No placeholder"},
             {"Level {0}", "", "Level "},
             {"{0}!", "{0}", "{0}!"}, // a value holding the marker is not expanded again
             {"{1} {0", "7", "{1} {0"},
         })
        EXPECT_EQ(Language::Format(c.text, c.value), c.expected) << c.text;
}

TEST_F(LanguageTest, ToUpperCoversTheCasedScriptsOfEveryLanguage)
{
    struct Case {
        const char* language;
        const char* text;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"en", "Tap to start", "TAP TO START"},
             {"es", "¿Continuar? Canción, ñandú", "¿CONTINUAR? CANCIÓN, ÑANDÚ"},
             {"fr", "Réglages, chaîne, œuvre, ça, L'Haÿ", "RÉGLAGES, CHAÎNE, ŒUVRE, ÇA, L'HAŸ"},
             {"ru", "Настройки, ещё, съёмка", "НАСТРОЙКИ, ЕЩЁ, СЪЁМКА"},
             {"vi", "Tiếng Việt, đăng nhập, ưu đãi, ơn, kỷ lục", "TIẾNG VIỆT, ĐĂNG NHẬP, ƯU ĐÃI, ƠN, KỶ LỤC"},
             {"cs", "Žebříček, kůň, ďábel, ťuk, Úroveň", "ŽEBŘÍČEK, KŮŇ, ĎÁBEL, ŤUK, ÚROVEŇ"},
             {"de", "Größe, Übung, Straße", "GRÖSSE, ÜBUNG, STRASSE"},
             {"hr", "Đurđica, čaša, ćup, šuma, žaba", "ĐURĐICA, ČAŠA, ĆUP, ŠUMA, ŽABA"},
             {"id", "Petualangan {0}", "PETUALANGAN {0}"},
             {"it", "Novità, più, perché", "NOVITÀ, PIÙ, PERCHÉ"},
             // Scripts without case pass unchanged; Latin letters among them still change.
             {"ko", "Facebook으로 계속하기", "FACEBOOK으로 계속하기"},
             {"ja", "ランキング・設定", "ランキング・設定"},
             {"zh", "排行榜：第 {0} 关", "排行榜：第 {0} 关"},
             {"th", "ตั้งค่า เพลงใหม่!", "ตั้งค่า เพลงใหม่!"},
             {"lo", "ຕັ້ງຄ່າ ຫຼິ້ນຕໍ່", "ຕັ້ງຄ່າ ຫຼິ້ນຕໍ່"},
             // Bytes that are no UTF-8 pass through as they are.
             {"en",
              "\xFF"
              "ab\xC3",
              "\xFF"
              "AB\xC3"},
         })
        EXPECT_EQ(Language::ToUpper(c.text), c.expected) << c.language;
}

TEST_F(LanguageTest, ALabelShowsItsTextWhenStarted)
{
    useLanguage("vi");
    Language* plain = label("tab_settings");
    Language* upper = label("tab_settings", true);
    Language* english = label("only_en", true);
    testing_support::StepFrame();
    EXPECT_EQ(textOf(plain), "Cài đặt");
    EXPECT_EQ(textOf(upper), "CÀI ĐẶT");
    EXPECT_EQ(textOf(english), "ONLY IN ENGLISH");
    EXPECT_EQ(plain->language, "vi");
}

TEST_F(LanguageTest, AHiddenLabelShowsTheNewLanguageWhenShownAgain)
{
    useLanguage("vi");
    Language* shown = label("tab_settings");
    Language* hidden = label("tab_settings", true);
    testing_support::StepFrame();
    hidden->gameObject().SetActive(false);

    useLanguage("cs");
    testing_support::StepFrame();
    EXPECT_EQ(textOf(shown), "Cài đặt"); // labels refresh when shown, not while on screen
    hidden->gameObject().SetActive(true);
    EXPECT_EQ(textOf(hidden), "NASTAVENÍ");
    EXPECT_EQ(hidden->language, "cs");

    // Shown again in the language it already has, a label leaves its text alone.
    hidden->gameObject().GetComponent<Text>()->text = "set by the screen";
    hidden->gameObject().SetActive(false);
    hidden->gameObject().SetActive(true);
    EXPECT_EQ(textOf(hidden), "set by the screen");
}
