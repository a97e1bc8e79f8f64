// Toast: a short message that fades in, stays and fades out by itself. One toast lives for the
// whole run on a canvas above every scene, so a message shown just before a scene change (the
// download error on the way back to the menu) is still read after it; a new message replaces the
// one on screen at once. Every message is also written to the log as "Toast: <text>".
#pragma once

#include "Library/TimerId.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class CanvasGroup;
class Image;
class Text;
} // namespace platform

class Toast : public platform::Behaviour {
public:
    static inline Toast* Instance = nullptr;
    platform::Ref<platform::CanvasGroup> canvasGroup;
    platform::Ref<platform::Image> bgMessage;
    platform::Ref<platform::Text> textMessage;
    static inline std::shared_ptr<Library::TimerId> timer_id; // the pending hide
    static inline platform::RoutineHandle coroutine_id;       // the running fade

    // Where the message sits: at the foot of the screen, or at its top, clear of a panel that
    // fills the middle and the foot with buttons of its own (the continue offer).
    enum class Place { Foot, Top };
    // Creates the persistent toast on first use.
    static void Show(const std::string& message, int timeHideMs = 3000, Place place = Place::Foot);
    static void Hide(int timeHideMs = 3000);
    // Whether a message is on screen.
    static bool IsShowing();

    void FadeIn(float seconds = 1.0f, std::function<void()> onComplete = {});
    void FadeOut(float seconds = 1.0f, std::function<void()> onComplete = {});

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    platform::Routine fade(float target, float seconds, std::function<void()> onComplete);
};
