// InputField: focus by tap, typing and editing keys through Input, masking, limits and end of edit.
#include "UITestSupport.h"

#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace platform::testing {

namespace {

// Drives a text field the way a player would: pointer, key and text events are queued on Input, a
// frame is run, and the field's state is read back. SetUp builds an image with a label and a hint
// inside it, then records the text-input hook calls, value changes and ended edits in vectors that
// the tests compare. Queued input has no effect on the field until inputFrame runs, so each helper
// queues first and steps afterwards.
class InputFieldTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        Input::Reset();
        GameObject* g = make("Username", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 80});
        g->AddComponent<Image>();
        GameObject* label = make("Text", &g->transform(), {0.5f, 0.5f}, {0, 0}, {380, 60});
        GameObject* hint = make("Placeholder", &g->transform(), {0.5f, 0.5f}, {0, 0}, {380, 60});
        field = g->AddComponent<InputField>();
        field->textComponent = label->AddComponent<Text>();
        field->placeholder = hint->AddComponent<Text>();
        InputField::SetTextInputHook([this](bool on) { hookCalls.push_back(on); });
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
        frame();
    }
    void TearDown() override
    {
        // The hook is set through a static function and its lambda captures this fixture, so it
        // must be cleared before the fixture is destroyed.
        InputField::SetTextInputHook(nullptr);
        Input::Reset();
        UITest::TearDown();
    }
    // A frame driven through Input, the way the main loop runs it.
    void inputFrame()
    {
        Input::BeginFrame(Time::timeAsDouble);
        Time::Advance(1.0 / 60.0);
        EventSystem::Process();
        World::RunStart();
        World::RunUpdate();
        World::RunLateUpdate();
    }
    // Press and release each get their own frame, so the event system meets them as two separate
    // states of pointer 0.
    void tapThroughInput(Vector2 at)
    {
        Input::QueuePointer(0, at, true);
        inputFrame();
        Input::QueuePointer(0, at, false);
        inputFrame();
        inputFrame();
    }
    void key(Key k)
    {
        Input::QueueKey(k, true);
        inputFrame();
        Input::QueueKey(k, false);
        inputFrame();
    }
    void type(const std::string& s)
    {
        Input::QueueText(s);
        inputFrame();
    }

    InputField* field = nullptr;
    std::vector<bool> hookCalls;
    std::vector<std::string> changes;
    std::vector<std::string> ended;
};

} // namespace

TEST_F(InputFieldTest, TapFocusesTypingAndKeysEditAtTheCaret)
{
    type("ignored"); // not focused yet
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->placeholder->enabled());

    // The field is 400×80 around the canvas centre, so it covers x 160 to 560 and y 600 to 680;
    // the later tap at (50, 50) falls outside it.
    tapThroughInput({360, 640});
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(hookCalls, (std::vector<bool>{true}));

    type("tuan");
    EXPECT_EQ(field->text(), "tuan");
    EXPECT_EQ(field->textComponent->text, "tuan");
    EXPECT_FALSE(field->placeholder->enabled());
    key(Key::Backspace);
    EXPECT_EQ(field->text(), "tua");
    // The caret goes from 3 to 1, so the insertion lands after "t" and leaves the caret at 2,
    // where Delete removes the "u".
    key(Key::Left);
    key(Key::Left);
    type("ễ"); // multi-byte characters are one character
    EXPECT_EQ(field->text(), "tễua");
    key(Key::Delete);
    EXPECT_EQ(field->text(), "tễa");
    key(Key::Home);
    key(Key::Delete);
    EXPECT_EQ(field->text(), "ễa");
    key(Key::End);
    type("!");
    EXPECT_EQ(field->text(), "ễa!");
    EXPECT_EQ(changes.back(), "ễa!");

    // Tapping elsewhere ends the edit.
    tapThroughInput({50, 50});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(hookCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(ended, (std::vector<std::string>{"ễa!"}));
}

TEST_F(InputFieldTest, PasswordIsMaskedAndLimitHolds)
{
    field->contentType = InputField::ContentType::Password;
    field->characterLimit = 6;
    tapThroughInput({360, 640});
    type("secret123");
    // Nine characters arrive in one piece and the first six are kept; the excess is cut instead of
    // the whole input being refused.
    EXPECT_EQ(field->text(), "secret");
    EXPECT_EQ(field->textComponent->text, "******");
    field->contentType = InputField::ContentType::Standard;
    key(Key::Backspace);
    EXPECT_EQ(field->textComponent->text, "secre");

    key(Key::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"secre"}));
    field->characterLimit = 0;
    field->SetText("<b>x</b>");
    // Three characters for the opening tag, one for "x" and four for the closing tag make 8; had
    // the tags been parsed, one would remain.
    EXPECT_EQ(field->textComponent->layout().chars.size(), 8u); // typed tags stay text
}

} // namespace platform::testing
