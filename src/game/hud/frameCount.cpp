// frameCount: sets the frame rate when the scene starts and, while its label is shown, prints the
// frames per second every `_hudRefreshRate` seconds.
#include "game/hud/frameCount.h"

#include "platform/App.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

#include <string>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

using namespace platform;

void frameCount::Awake()
{
#if defined(__ANDROID__) || (defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
    // FIXME: the phone builds also set the screen to `width` × `height`, full screen, once the
    // device layer can change the resolution.
    App::SetTargetFrameRate(60);
#else
    // -1 keeps the platform's own rate.
    if (frameRate > 0)
        App::SetTargetFrameRate(frameRate);
#endif
}

void frameCount::Update()
{
    if (!fpsText || !fpsText->gameObject().activeInHierarchy())
        return;
    if (Time::unscaledTime > _timer) {
        const float dt = Time::unscaledDeltaTime;
        fpsText->text = "FPS: " + std::to_string(dt > 0 ? static_cast<int>(1.0f / dt) : 0);
        _timer = Time::unscaledTime + _hudRefreshRate;
    }
}
