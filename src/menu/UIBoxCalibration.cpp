// UIBoxCalibration: the title, what to do, the offset in large type with its −/+ buttons, the state
// of the tap test, a round pad to tap and Cancel / Save. Nothing on screen moves with the clicks: the
// test is by ear, and a flash on the beat would measure the eye instead. Taps anywhere but on a button
// count, Space too (its finger lands low in the middle, clear of the buttons).
#include "menu/UIBoxCalibration.h"

#include "app/audio/AudioBackground.h"
#include "app/audio/AudioOffset.h"
#include "app/dialogs/FadeCanvas.h"
#include "app/store/Language.h"
#include "game/rules/SongClock.h"
#include "menu/ClickTrack.h"
#include "menu/MenuWidgets.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>

using namespace platform;
using namespace MenuWidgets;

namespace {

const Color kScreen = Color::FromHex(0x141831);
const Color kValue = Color::FromHex(0xFFC857);
const Color kButton = Color::FromHex(0x3A3F73);
const Color kSave = Color::FromHex(0xFFC857);
const Color kSaveInk = Color::FromHex(0x1A1408);
const Color kPad = Color::FromHex(0x2A2D5A);
const Color kPadLit = Color::FromHex(0x6C4CD9);
const Color kTooUneven = Color::FromHex(0xFF8A7A);
constexpr float kFadeSeconds = 0.2f;
constexpr float kFlashSeconds = 0.15f;
constexpr float kPadSize = 340;
constexpr float kWideColumnX = 360; // a wide window's two columns, from the middle

// The whole box takes every press that no button takes: each one is a tap of the test.
class TapSurface : public Behaviour, public IPointerDownHandler {
public:
    Ref<UIBoxCalibration> box;
    void OnPointerDown(PointerEventData& eventData) override
    {
        // The press's own time is handed on instead of the current time, so onTap can take out the
        // delay between the press and this call.
        if (box)
            box->onTap(eventData.pressTime);
    }
};

// The position is that of the label's centre, measured from the middle of the parent's top edge,
// so a label lower down has a more negative y.
Text* placedText(Transform* parent, const std::string& name, int size, FontStyle style, Color color,
                 Vector2 position, Vector2 sizeValue)
{
    Text* t = text(parent, name, size, style, color, TextAnchor::MiddleCenter);
    RectTransform::Of(t->gameObject())->Place({0.5f, 1}, {0.5f, 0.5f}, position, sizeValue);
    return t;
}

// The anchor decides which edge the button keeps its distance from: Minus and Plus hang from the
// top, Cancel and Save stand on the bottom, whatever the screen's height.
GameObject* button(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                   Vector2 sizeValue, Color color, Color ink, std::function<void()> onClick)
{
    GameObject* go = uiObject(name, parent);
    RectTransform::Of(*go)->Place(anchor, {0.5f, 0.5f}, position, sizeValue);
    Image* back = go->AddComponent<Image>();
    back->sprite = ShapeSprites::RoundedRect(kCorner);
    back->type = Image::Type::Sliced;
    back->color = color;
    Button* b = go->AddComponent<Button>();
    b->targetGraphic = back;
    b->onClick.AddListener(std::move(onClick));
    Text* caption = text(&go->transform(), "Text", 34, FontStyle::Bold, ink, TextAnchor::MiddleCenter);
    RectTransform::Of(caption->gameObject())->Stretch({12, 0}, {12, 0});
    // A long translation shrinks from size 34 down to 20 to stay inside the button.
    caption->resizeTextForBestFit = true;
    caption->resizeTextMinSize = 20;
    caption->resizeTextMaxSize = 34;
    return go;
}

// The path leads from the panel to a child, such as "Minus/Text". A missing panel, child or Text
// is skipped without a word, so an object renamed in Create simply loses its caption.
void setCaption(const Ref<GameObject>& panel, const std::string& path, const std::string& value)
{
    if (!panel)
        return;
    if (Transform* t = panel->transform().Find(path))
        if (Text* caption = t->gameObject().GetComponent<Text>())
            caption->text = value;
}

} // namespace

UIBoxCalibration* UIBoxCalibration::Create(Transform* canvas)
{
    GameObject* root = uiObject("UIBoxCalibration", canvas);
    RectTransform::Of(*root)->Stretch();
    UIBoxCalibration* box = root->AddComponent<UIBoxCalibration>();
    box->clicks = root->AddComponent<AudioSource>();
    box->clicks->SetLoop(true);
    Ref<UIBoxCalibration> self(box);

    GameObject* panel = uiObject("Panel", &root->transform());
    RectTransform::Of(*panel)->Stretch();
    panel->AddComponent<Image>()->color = kScreen;
    panel->AddComponent<CanvasGroup>();
    panel->AddComponent<TapSurface>()->box = self;
    Transform* p = &panel->transform();

    placedText(p, "Title", 48, FontStyle::Bold, kInk, {0, -100}, {640, 70});
    Text* instruction = placedText(p, "Instruction", 30, FontStyle::Normal, kInkSoft, {0, -205}, {620, 110});
    instruction->wrap = true;
    instruction->lineSpacing = 1.1f;
    instruction->resizeTextForBestFit = true; // two lines of the longer languages fit at a smaller size
    instruction->resizeTextMinSize = 20;
    instruction->resizeTextMaxSize = 30;
    box->textValue = placedText(p, "Value", 110, FontStyle::Bold, kValue, {0, -350}, {420, 140});
    Text* hint = placedText(p, "Hint", 24, FontStyle::Normal, kInkSoft, {0, -445}, {620, 60});
    hint->wrap = true;
    hint->resizeTextForBestFit = true;
    hint->resizeTextMinSize = 18;
    hint->resizeTextMaxSize = 24;

    button(p, "Minus", {0.5f, 1}, {-160, -540}, {220, 96}, kButton, kInk, [self] {
        if (self)
            self->nudge(-kNudgeMs);
    });
    button(p, "Plus", {0.5f, 1}, {160, -540}, {220, 96}, kButton, kInk, [self] {
        if (self)
            self->nudge(kNudgeMs);
    });
    box->textStatus = placedText(p, "Status", 30, FontStyle::Bold, kInk, {0, -650}, {640, 90});
    box->textStatus->wrap = true;

    // The pad only shows where to tap; the press climbs to the panel's tap surface.
    GameObject* padObject = uiObject("Pad", p);
    RectTransform::Of(*padObject)->Place({0.5f, 0}, {0.5f, 0.5f}, {0, 405}, {kPadSize, kPadSize});
    box->pad = padObject->AddComponent<Image>();
    box->pad->sprite = ShapeSprites::Disc();
    box->pad->color = kPad;
    Text* tapLabel =
        text(&padObject->transform(), "Text", 44, FontStyle::Bold, kInk, TextAnchor::MiddleCenter);
    RectTransform::Of(tapLabel->gameObject())->Stretch({30, 0}, {30, 0});
    tapLabel->resizeTextForBestFit = true;
    tapLabel->resizeTextMinSize = 24;
    tapLabel->resizeTextMaxSize = 44;

    button(p, "Cancel", {0.5f, 0}, {-170, 96}, {300, 96}, kButton, kInk, [self] {
        if (self)
            self->onClickCancel();
    });
    button(p, "Save", {0.5f, 0}, {170, 96}, {300, 96}, kSave, kSaveInk, [self] {
        if (self)
            self->onClickSave();
    });

    // A wide window is too short for the phone's column of texts over the pad: the texts and the
    // offset's buttons take the left half, the pad with Cancel and Save the right half.
    LayoutSwitch& layout = LayoutSwitch::On(*root);
    for (int i = 0; i < p->childCount(); ++i) {
        GameObject& part = p->GetChild(i)->gameObject();
        const bool right = &part == padObject || part.name == "Cancel" || part.name == "Save";
        layout.Wide(*RectTransform::Of(part),
                    [right, pad = &part == padObject](RectTransform& rect, const ScreenLayout&) {
                        if (pad) {
                            rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                            rect.SetAnchoredPosition({kWideColumnX, 40});
                            return;
                        }
                        rect.SetAnchoredPosition(rect.anchoredPosition() +
                                                 Vector2(right ? kWideColumnX : -kWideColumnX, 0));
                    });
    }

    box->panel = panel;
    panel->SetActive(false);
    return box;
}

void UIBoxCalibration::Awake()
{
    platform::TakeInstance(Instance, this);
}

void UIBoxCalibration::OnDestroy()
{
    platform::ReleaseInstance(Instance, this);
}

std::string UIBoxCalibration::FormatOffset(int ms)
{
    // Only a positive number needs a sign added, as to_string writes the minus itself: 40 gives
    // "+40", -15 gives "-15" and 0 gets no sign.
    return Language::Format(Language::Get("value_ms"), (ms > 0 ? "+" : "") + std::to_string(ms));
}

bool UIBoxCalibration::IsShowing()
{
    return Instance && Instance->panel && Instance->panel->activeInHierarchy();
}

void UIBoxCalibration::Show(Callback onClose)
{
    UIBoxCalibration* box = Instance;
    if (!box || !box->panel)
        return;
    box->_onClose = std::move(onClose);
    box->offsetMs = AudioOffset::Ms();
    box->taps.clear();
    box->flash = 0;
    setCaption(box->panel, "Title", Language::Get("txt_audio_offset"));
    setCaption(box->panel, "Instruction", Language::Get("calibration_instruction"));
    setCaption(box->panel, "Hint", Language::Get("calibration_hint"));
    setCaption(box->panel, "Minus/Text", FormatOffset(-kNudgeMs));
    setCaption(box->panel, "Plus/Text", FormatOffset(kNudgeMs));
    setCaption(box->panel, "Pad/Text", Language::Get("txt_tap"));
    setCaption(box->panel, "Cancel/Text", Language::ToUpper(Language::Get("txt_cancel")));
    setCaption(box->panel, "Save/Text", Language::ToUpper(Language::Get("txt_save")));
    box->refresh();
    box->transform().SetAsLastSibling();
    box->panel->SetActive(true);
    FadeCanvas::FadeIn(box->panel.get(), kFadeSeconds);

    // The clicks take the music stream over from the menu's song, which comes back on close.
    AudioBackground::Stop();
    if (!box->clickClip)
        box->clickClip = ClickTrack::Load();
    if (box->clicks && box->clickClip) {
        box->clicks->clip = box->clickClip;
        box->clicks->Play();
    }
    box->open = true;
    // The box measures the player's taps: Space is one here, as in play.
    Input::SetSpaceIsTap(true);
}

void UIBoxCalibration::Hide(Callback onComplete)
{
    UIBoxCalibration* box = Instance;
    if (!box || !box->panel) {
        if (onComplete)
            onComplete();
        return;
    }
    if (box->open) {
        box->open = false;
        Input::SetSpaceIsTap(false);
        if (box->clicks)
            box->clicks->Stop();
        AudioBackground::Play();
    }
    Ref<GameObject> panel = box->panel;
    FadeCanvas::FadeOut(panel.get(), kFadeSeconds, [panel, onComplete] {
        if (panel)
            panel->SetActive(false);
        if (onComplete)
            onComplete();
    });
}

// The panel stays active until the fade-out ends, so a back key in that time is still reported as
// taken, though close then ignores it.
bool UIBoxCalibration::backPressed()
{
    if (!IsShowing())
        return false;
    Instance->onClickCancel();
    return true;
}

void UIBoxCalibration::onTap(double tapTime)
{
    flash = 1;
    if (!clicks || !clicks->isPlaying())
        return;
    // Where the track was when the finger went down, on the clocks a run judges a tap by: what the
    // speaker plays at this step (the device's reading less the wall clock's lead on the step; the
    // silent clock without a device), less the time since the tap.
    const SongClock::DeviceReading device = SongClock::Read(*clicks);
    const double atStep = device.playing ? device.seconds - device.leadSeconds : clicks->time();
    const double clipTime = atStep - (Time::timeAsDouble - tapTime);
    taps.addTap(CalibrationTaps::ErrorMs(clipTime, clickSeconds, ClickTrack::kLengthSeconds));
    const CalibrationTaps::Result result = taps.result();
    if (result.status == CalibrationTaps::Result::Status::Measured)
        offsetMs = result.offsetMs;
    refresh();
}

void UIBoxCalibration::nudge(int deltaMs)
{
    // The sum is clamped and kept, so presses beyond the limit do not pile up and one press the
    // other way takes effect at once.
    offsetMs = AudioOffset::Clamp(offsetMs + deltaMs);
    refresh();
}

void UIBoxCalibration::onClickSave()
{
    close(true);
}

void UIBoxCalibration::onClickCancel()
{
    close(false);
}

void UIBoxCalibration::close(bool save)
{
    // A second press while the box fades out does nothing.
    if (!open)
        return;
    // Stored before Hide, so that onClose, which runs after the fade, can already read the new
    // offset.
    if (save)
        AudioOffset::Save(offsetMs);
    Callback then = _onClose;
    Hide(then);
}

void UIBoxCalibration::refresh()
{
    using Status = CalibrationTaps::Result::Status;
    const CalibrationTaps::Result result = taps.result();
    // The spread is shown in whole milliseconds: 12.6 becomes "13".
    const std::string spread = std::to_string(std::lround(result.spreadMs));
    std::string status;
    // The colour starts from the normal ink on each call, so the warning colour goes away as soon
    // as the taps are no longer too uneven.
    Color color = kInk;
    switch (result.status) {
    case Status::NeedMoreTaps:
        status = Language::Format(Language::Get("calibration_taps_left"), std::to_string(result.tapsLeft));
        break;
    case Status::TooUneven:
        status = Language::Format(Language::Get("calibration_too_uneven"), spread);
        color = kTooUneven;
        break;
    case Status::Measured:
        status = Language::Format(Language::Get("calibration_measured"), spread);
        break;
    }
    if (textStatus) {
        textStatus->text = status;
        textStatus->color = color;
    }
    if (textValue)
        textValue->text = FormatOffset(offsetMs);
}

void UIBoxCalibration::Update()
{
    // A menu song whose file arrives after the box opened would take the one music stream over.
    AudioSource* song = AudioBackground::Instance ? AudioBackground::Instance->audioSource : nullptr;
    if (open && song && song->isPlaying()) {
        AudioBackground::Stop();
        // The clicks are started again only if the song has silenced them; a track still running
        // keeps its position.
        if (clicks && clickClip && !clicks->isPlaying())
            clicks->Play();
    }
    if (flash <= 0 || !pad)
        return;
    // The glow falls from 1 to 0 in 0.15 s of unscaled time, so a frame of 0.03 s takes off 0.2.
    // Stopping at exactly 0 makes the last pass write the plain pad colour, after which the check
    // above returns early.
    flash = std::max(0.0f, flash - Time::unscaledDeltaTime / kFlashSeconds);
    pad->color = Color::Lerp(kPad, kPadLit, flash);
}
