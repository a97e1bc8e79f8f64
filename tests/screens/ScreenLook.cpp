// ScreenLook: shape, language, window and the check of one screen.
#include "ScreenLook.h"

#include "TextBounds.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace screens {

// Drives a screen test through one look at a time. A caller takes looks from LooksAt, hands one to
// Apply, which sets the sizes, may open a window and then loads the language, and after building
// the screen calls Check, which reports breaches as test failures. The current look and the window
// flag live in ScreenLook, while sizes and the language table are process-wide, so one Apply
// replaces what the previous one set.
std::string NameOf(const Look& look)
{
    return look.language + "_" + std::to_string(look.width) + "x" + std::to_string(look.height);
}

const std::vector<std::string>& CheckedLanguages()
{
    static const std::vector<std::string> codes{"en", "ja", "th", "ru", "vi"};
    return codes;
}

const std::vector<std::string>& AllLanguages()
{
    static const std::vector<std::string> codes{"cs", "de", "en", "es", "fr", "hr", "id", "it",
                                                "ja", "ko", "lo", "ru", "th", "vi", "zh"};
    return codes;
}

std::vector<Look> LooksAt(int width, int height)
{
    std::vector<Look> looks;
    for (const std::string& code : CheckedLanguages())
        looks.push_back({code, width, height});
    looks.push_back({"longest", width, height});
    return looks;
}

void UseLongestTranslations()
{
    // The fifteen tables are read and every text laid out once a process; each look is given a copy,
    // so nothing a screen sets in its table reaches the next.
    static platform::JSONNode longest;
    // The static starts out as no object and is assigned after the last language is read, so a
    // failed read leaves it unset and the next call builds again.
    if (longest.IsObject()) {
        Language::Data = longest.Clone();
        return;
    }
    platform::JSONNode table = platform::JSONNode::NewObject();
    std::map<std::string, float> widths;
    for (const std::string& code : AllLanguages()) {
        const auto file = Language::LoadResourceTextfile("Language/" + code);
        ASSERT_TRUE(file) << code;
        const platform::JSONNode translations = platform::JSONNode::Parse(*file);
        for (const std::string& key : translations.Keys()) {
            const platform::JSONNode value = translations.Get(key);
            platform::TextLayoutParams p;
            p.text = value.Value();
            p.family = "Noto Sans";
            const float width = platform::TextLayout::Build(p).width;
            // A missing key starts at width 0, so a text that measures 0 in all languages stays
            // out of the table. Ties keep the earlier language: widths 80, 120, 120 for cs, de, en
            // keep de.
            if (width > widths[key]) {
                widths[key] = width;
                table.Set(key, value.Clone());
            }
        }
    }
    longest = table;
    Language::Data = longest.Clone();
}

void ScreenLook::Apply(const Look& l)
{
    // Stored first because ApplyLanguage, at the end, reads the member.
    look = l;
    platform::Canvas::SetScreenSize(look.width, look.height);
    platform::Input::SetScreenSize(platform::Vector2(look.width, look.height));
    platform::Device::SetScreenSize(look.width, look.height);
    // A window already open is kept by later calls until Close.
    if (!ScreenshotFolder().empty() && !windowOpen) {
        platform::RendererOptions options;
        options.width = look.width;
        options.height = look.height;
        options.hidden = true;
        options.vsync = false;
        options.targetFrameRate = 0;
        windowOpen = platform::Renderer::Open(options);
        // A failed open is recorded without returning, so the language is still set and Check runs
        // without pictures.
        if (windowOpen)
            platform::Canvas::DrawOnRenderer();
        else
            ADD_FAILURE() << "pictures were asked for but no window opens (run under xvfb-run)";
    }
    ApplyLanguage();
}

void ScreenLook::ApplyLanguage() const
{
    if (look.language == "longest") {
        // The language is set before its table is replaced, so the longest texts are what remains
        // in Language::Data.
        Language::SetLanguage("en");
        UseLongestTranslations();
        return;
    }
    // A mismatch returns here, before the setting is stored.
    ASSERT_EQ(Language::SetLanguage(look.language), look.language);
    Stored::SetDataSetting("language", platform::JSONNode(look.language));
}

void ScreenLook::Check(const std::string& screen) const
{
    int checked = 0;
    const std::vector<Breach> breaches = FindBreaches(look.width, look.height, checked);
    // Every screen shows texts; none seen means the screen never opened.
    EXPECT_GE(checked, 2) << screen << " in " << NameOf(look);
    // Expectations don't return, so a screen with breaches still gets its picture.
    EXPECT_TRUE(breaches.empty()) << screen << " in " << NameOf(look) << ":\n" << Describe(breaches);
    if (windowOpen) {
        platform::Renderer::RenderFrame();
        const std::filesystem::path folder = ScreenshotFolder();
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(
            platform::Renderer::SaveScreenshot((folder / (screen + "-" + NameOf(look) + ".png")).string()));
    }
}

void ScreenLook::Close()
{
    if (windowOpen)
        platform::Renderer::Close();
    // Cleared so a second Close does nothing and a later Apply can open a window again.
    windowOpen = false;
}

} // namespace screens
