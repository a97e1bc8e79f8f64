// FadeCanvas: the group-alpha fade every screen uses. Fades are keyed by the object's name (two
// objects of one name stop each other's fades) and run on a host behaviour, or on the persistent
// routine runner when none is given.
#pragma once

#include "platform/core/Routine.h"

#include <functional>
#include <map>
#include <string>

namespace platform {
class Behaviour;
class GameObject;
} // namespace platform

class FadeCanvas {
public:
    using Callback = std::function<void()>;

    static void FadeIn(platform::GameObject* object, float seconds = 1.0f, Callback onComplete = {},
                       platform::Behaviour* host = nullptr);
    static void FadeOut(platform::GameObject* object, float seconds = 1.0f, Callback onComplete = {},
                        platform::Behaviour* host = nullptr);
    // Moves the object's group alpha (a CanvasGroup is added when missing) toward alpha by frame
    // time ÷ time every frame; time 0 sets it at once and calls onComplete before returning.
    static void FadeTo(platform::GameObject* object, float alpha, float seconds = 1.0f,
                       Callback onComplete = {}, platform::Behaviour* host = nullptr);
    static void StopFade(platform::GameObject* object, platform::Behaviour* host = nullptr);

    // The running fade of each object name.
    static inline std::map<std::string, platform::RoutineHandle> coroutines;
};
