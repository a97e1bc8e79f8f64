// AudioOffset: the setting as stored, its range, the run's override and the command line's form.
#include "StoreFixture.h"

#include "app/audio/AudioOffset.h"
#include "app/store/Stored.h"

using platform::JSONNode;

namespace {

// Tests the audio offset in milliseconds as it passes between the settings file, the running game
// and the command line. Stored values are clamped to -300 to 300, while command-line text outside
// that range is refused. An override set for the run hides the stored setting without changing it.
// The override is static, so the fixture clears it before the store fixture is torn down.
class AudioOffsetTest : public StoreFixture {
protected:
    void TearDown() override
    {
        AudioOffset::ClearOverride();
        StoreFixture::TearDown();
    }
};

} // namespace

TEST_F(AudioOffsetTest, ReadsTheSettingWithinItsRange)
{
    Stored::Load();
    EXPECT_EQ(AudioOffset::Ms(), 0); // a fresh install has no offset
    struct Case {
        JSONNode stored;
        int expected;
    };
    // Text holding a number is read as that number, so "75" gives 75, and text without one gives
    // 0. Numbers beyond the range stop at its ends: 900 gives 300 and -301 gives -300.
    for (const Case& c : std::vector<Case>{{JSONNode(40), 40},
                                           {JSONNode(-120), -120},
                                           {JSONNode("75"), 75},
                                           {JSONNode(900), 300},
                                           {JSONNode(-301), -300},
                                           {JSONNode("loud"), 0}}) {
        SCOPED_TRACE(c.stored.ToString());
        Stored::SetDataSetting(AudioOffset::SettingKey, c.stored);
        EXPECT_EQ(AudioOffset::Ms(), c.expected);
    }
    // The last case left the offset at 0, hence 0.0 seconds.
    EXPECT_DOUBLE_EQ(AudioOffset::Seconds(), 0.0);
}

TEST_F(AudioOffsetTest, SaveKeepsTheClampedValueInTheSettingsFile)
{
    Stored::Load();
    AudioOffset::Save(-45);
    EXPECT_EQ(readFile(Stored::filenameDataSetting).Get("audioOffsetMs").AsInt(), -45);
    AudioOffset::Save(1000);
    EXPECT_EQ(readFile(Stored::filenameDataSetting).Get("audioOffsetMs").AsInt(), 300);
    EXPECT_EQ(AudioOffset::Ms(), 300);
}

TEST_F(AudioOffsetTest, TheRunsOverrideWinsOverTheSettingAndLeavesItAlone)
{
    Stored::Load();
    AudioOffset::Save(25);
    AudioOffset::SetOverride(-80);
    EXPECT_TRUE(AudioOffset::HasOverride());
    EXPECT_EQ(AudioOffset::Ms(), -80);
    // The file still holds 25 while Ms answers -80, so clearing the override brings 25 back.
    EXPECT_EQ(readFile(Stored::filenameDataSetting).Get("audioOffsetMs").AsInt(), 25);
    AudioOffset::ClearOverride();
    EXPECT_EQ(AudioOffset::Ms(), 25);
}

TEST_F(AudioOffsetTest, CommandLineValuesAreWholeMillisecondsInRange)
{
    struct Case {
        const char* text;
        bool ok;
        int ms;
    };
    // Nothing is clamped or cut here: 301 is refused, not lowered to 300, and "40ms" is not read
    // as 40.
    for (const Case& c : std::vector<Case>{{"40", true, 40},
                                           {"-300", true, -300},
                                           {"+300", true, 300},
                                           {"0", true, 0},
                                           {"301", false, 0},
                                           {"-301", false, 0},
                                           {"12.5", false, 0},
                                           {"", false, 0},
                                           {"40ms", false, 0}}) {
        SCOPED_TRACE(c.text);
        // The starting value matches no expected result, so an accepted text that failed to set ms
        // would show.
        int ms = 12345;
        EXPECT_EQ(AudioOffset::Parse(c.text, ms), c.ok);
        if (c.ok)
            EXPECT_EQ(ms, c.ms);
    }
}
