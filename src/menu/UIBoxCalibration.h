// UIBoxCalibration: the audio offset calibration, a full-screen box over the menu that the settings'
// offset row opens. A click track plays; the player taps on each click; the median lateness of the
// last taps becomes the offset shown, which the −/+ buttons nudge and Save stores as "audioOffsetMs".
// Cancel and the back key leave the stored offset as it was.
#pragma once

#include "menu/CalibrationTaps.h"
#include "menu/ClickTrack.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioClip;
class AudioSource;
class Image;
class Text;
class Transform;
} // namespace platform

class UIBoxCalibration : public platform::Behaviour {
public:
    using Callback = std::function<void()>;
    static inline UIBoxCalibration* Instance = nullptr;
    static constexpr int kNudgeMs = 5;

    platform::Ref<platform::GameObject> panel;
    platform::Ref<platform::AudioSource> clicks;
    platform::Ref<platform::Text> textValue;
    platform::Ref<platform::Text> textStatus;
    platform::Ref<platform::Image> pad;
    Callback _onClose;

    CalibrationTaps taps;
    int offsetMs = 0; // what Save stores: the last result, nudged by hand

    // Opens the box with the offset in force and starts the clicks; onClose runs once it has closed,
    // saved or not.
    static void Show(Callback onClose = {});
    static void Hide(Callback onComplete = {});
    static bool IsShowing();
    // True when an open box took the back key (it closes as Cancel does).
    static bool backPressed();

    // A press on the box outside its buttons (a finger, or Space) at tapTime on the game clock.
    void onTap(double tapTime);
    void onClickSave();
    void onClickCancel();
    void nudge(int deltaMs);

    // "+40 ms", "0 ms", "-15 ms" in the current language.
    static std::string FormatOffset(int ms);

    // Builds the box (hidden) over a canvas.
    static UIBoxCalibration* Create(platform::Transform* canvas);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void refresh();
    void close(bool save);

    std::shared_ptr<platform::AudioClip> clickClip;
    const std::vector<double> clickSeconds = ClickTrack::ClickSeconds();
    bool open = false; // shown and not closed yet: the clicks hold the music stream the menu's song gets back
    float flash = 0;   // the pad's glow after a tap, fading to 0
};
