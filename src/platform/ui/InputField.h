// InputField: a one-line text field. A tap focuses it (and asks the window, through the text
// input hook, to start SDL text input); typed characters come from Input::inputString(), and
// Backspace, Delete, Left, Right, Home and End edit at the caret. Return or a tap elsewhere ends
// the edit (onEndEdit). A password field shows one '*' per character.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

#include <functional>
#include <string>

namespace platform {

class Text;
class Image;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class ContentType { Standard, Password };

    Ref<Text> textComponent;
    Ref<Graphic> placeholder; // shown while the text is empty
    ContentType contentType = ContentType::Standard;
    char32_t asteriskChar = U'*';
    int characterLimit = 0; // 0: no limit; counted in characters, not bytes
    Color caretColor{0.2f, 0.2f, 0.2f, 1};
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return value; }
    void SetText(const std::string& utf8);
    void SetTextWithoutNotify(const std::string& utf8);
    bool isFocused() const { return focused; }
    int caretPosition() const { return caret; }
    void SetCaretPosition(int index);

    void ActivateInputField();
    void DeactivateInputField();

    // The window starts or stops SDL text input (the on-screen keyboard on phones) here.
    static void SetTextInputHook(std::function<void(bool active)> hook);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void set(const std::string& utf8, bool notify);
    void insert(const std::u32string& chars);
    void updateLabel();
    std::u32string chars() const;
    std::string value;
    int caret = 0;
    bool focused = false;
    Ref<Image> caretImage;
};

} // namespace platform
