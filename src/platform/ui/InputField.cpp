// InputField: focus, typing from the frame's input, caret editing, masking and the caret mark.
#include "platform/ui/InputField.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Edits a line of text held as UTF-8, with a caret that counts characters. Each edit decodes the
// value, changes the code points and stores the result through set(), which applies the limit,
// refreshes the label and notifies. Focus normally follows the event system's selection: a click
// selects the field, OnSelect activates it and OnDeselect ends the edit. Update handles keys only
// while focused. The text input hook is a single function shared by all fields.
std::function<void(bool)>& hook()
{
    static std::function<void(bool)> h;
    return h;
}

std::string encode(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s)
        AppendUtf8(out, c);
    return out;
}

} // namespace

void InputField::SetTextInputHook(std::function<void(bool active)> h)
{
    hook() = std::move(h);
}

std::u32string InputField::chars() const
{
    return DecodeUtf8(value);
}

void InputField::set(const std::string& utf8, bool notify)
{
    std::u32string c = DecodeUtf8(utf8);
    // Trimming happens on code points, so it can't cut a UTF-8 sequence in half.
    if (characterLimit > 0 && static_cast<int>(c.size()) > characterLimit)
        c.resize(characterLimit);
    std::string next = encode(c);
    bool changed = next != value;
    value = std::move(next);
    // The caret is only pulled back here, from 8 to 5 when the new text has 5 characters; edits
    // that move it do so before calling set().
    caret = std::min(caret, static_cast<int>(c.size()));
    updateLabel();
    // Notifying last lets a handler see the new value, caret and label.
    if (changed && notify)
        onValueChanged.Invoke(value);
}

void InputField::SetText(const std::string& utf8)
{
    set(utf8, true);
}
void InputField::SetTextWithoutNotify(const std::string& utf8)
{
    set(utf8, false);
}

void InputField::SetCaretPosition(int index)
{
    caret = std::clamp(index, 0, static_cast<int>(chars().size()));
    updateLabel();
}

void InputField::Start()
{
    updateLabel();
}

void InputField::ActivateInputField()
{
    // A repeated activation must not call the hook again or throw the caret to the end.
    if (!IsInteractable() || focused)
        return;
    focused = true;
    caret = static_cast<int>(chars().size());
    if (hook())
        hook()(true);
    updateLabel();
}

void InputField::DeactivateInputField()
{
    if (!focused)
        return;
    // Cleared before the hook and the event run, so a nested call returns at the check above and
    // onEndEdit fires once per edit.
    focused = false;
    if (hook())
        hook()(false);
    updateLabel();
    onEndEdit.Invoke(value);
}

void InputField::OnPointerClick(PointerEventData&)
{
    if (!IsInteractable())
        return;
    // DeactivateInputField leaves the selection alone, so a field can be selected but unfocused;
    // it is then activated directly.
    if (EventSystem::currentSelectedGameObject() == &gameObject())
        ActivateInputField();
    else
        EventSystem::SetSelectedGameObject(&gameObject());
}

void InputField::OnSelect()
{
    ActivateInputField();
}
void InputField::OnDeselect()
{
    DeactivateInputField();
}

void InputField::OnDisable()
{
    Selectable::OnDisable();
    // Gives up the selection before ending the edit. If that already led to OnDeselect, the call
    // below does nothing.
    if (EventSystem::currentSelectedGameObject() == &gameObject())
        EventSystem::SetSelectedGameObject(nullptr);
    DeactivateInputField();
}

void InputField::insert(const std::u32string& typed)
{
    std::u32string c = chars();
    for (char32_t ch : typed) {
        if (ch < 0x20 || ch == 0x7F)
            continue; // control characters never land in a one-line field
        // Checked per character, so input fills the room left: with a limit of 5 and 3 present,
        // two more fit. Stopping here also keeps set() from trimming the text behind the caret.
        if (characterLimit > 0 && static_cast<int>(c.size()) >= characterLimit)
            break;
        c.insert(c.begin() + caret, ch);
        ++caret;
    }
    set(encode(c), true);
}

void InputField::Update()
{
    if (!focused)
        return;
    const std::string& typed = Input::inputString();
    if (!typed.empty()) {
        std::u32string in = DecodeUtf8(typed);
        // A newline in the typed text submits, like the Return key.
        auto newline = std::find_if(in.begin(), in.end(), [](char32_t c) { return c == '\n' || c == '\r'; });
        // Text after the newline is dropped.
        insert(std::u32string(in.begin(), newline));
        if (newline != in.end()) {
            EventSystem::SetSelectedGameObject(nullptr);
            DeactivateInputField();
            return;
        }
    }
    // Decoded again because the insertion above may have changed the value.
    std::u32string c = chars();
    if (Input::GetKeyDown(Key::Backspace) && caret > 0) {
        c.erase(c.begin() + caret - 1);
        --caret;
        set(encode(c), true);
    }
    if (Input::GetKeyDown(Key::Delete) && caret < static_cast<int>(c.size())) {
        c.erase(c.begin() + caret);
        set(encode(c), true);
    }
    int length = static_cast<int>(chars().size());
    if (Input::GetKeyDown(Key::Left))
        caret = std::max(0, caret - 1);
    if (Input::GetKeyDown(Key::Right))
        caret = std::min(length, caret + 1);
    if (Input::GetKeyDown(Key::Home))
        caret = 0;
    if (Input::GetKeyDown(Key::End))
        caret = length;
    if (Input::GetKeyDown(Key::Return)) {
        EventSystem::SetSelectedGameObject(nullptr);
        DeactivateInputField();
        return;
    }
    // Refreshing every focused frame moves the caret mark and drives its blinking.
    updateLabel();
}

void InputField::updateLabel()
{
    Text* label = textComponent.get();
    if (label) {
        label->richText = false; // typed angle brackets are text, not tags
        if (contentType == ContentType::Password) {
            // One mask character per typed character keeps the caret index valid in the masked
            // label.
            std::u32string stars(chars().size(), asteriskChar);
            label->text = encode(stars);
        } else {
            label->text = value;
        }
    }
    if (Graphic* p = placeholder.get())
        p->SetEnabled(value.empty());

    if (!label)
        return;
    // The mark is made on first focus and reused. As the label's child it can be placed in the
    // label's space.
    if (!caretImage && focused) {
        GameObject* mark = GameObject::Create("Caret", &label->transform());
        Image* img = mark->AddComponent<Image>();
        img->raycastTarget = false;
        caretImage = img;
    }
    if (Image* img = caretImage.get()) {
        // The caret blinks twice a second while the field has focus.
        bool visible = focused && std::fmod(Time::unscaledTime, 1.0f) < 0.5f;
        img->SetEnabled(focused);
        img->color = caretColor;
        // Blinking changes only the alpha: at 12.3 seconds the mark shows, at 12.7 it is
        // transparent.
        img->color.a = visible ? caretColor.a : 0;
        float height = 0;
        Vector2 at = label->CaretPosition(caret, &height);
        RectTransform& rt = img->rectTransform();
        Vector2 pivot = label->rectTransform().pivot();
        // The label's pivot is the origin of its local space, so anchoring there makes the
        // position a plain local coordinate. The mark's zero pivot puts its bottom-left corner on
        // that point.
        rt.Place(pivot, {0, 0}, at, {2, height});
    }
}

} // namespace platform
