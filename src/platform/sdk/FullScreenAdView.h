// FullScreenAdView: the stand-in networks' full-screen ad, a dark panel over everything with the
// network's name, a bar that plays like a video, and a close button (top right) the player presses.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <functional>
#include <string>

namespace platform {
class Image;
}

namespace platform::sdk {

class FullScreenAdView : public Behaviour {
public:
    // Opens the view over every scene; onClosed runs once, when it closes. A closeAfterSeconds above
    // 0 closes it by itself after that long. Only one view is open at a time: opening a second one
    // closes the first.
    static void Open(const std::string& network, std::function<void()> onClosed,
                     double closeAfterSeconds = 0);
    static bool IsShowing();
    // Closes the open view as its close button does.
    static void Close();

    // The close button's centre in canvas units from the bottom left (for scripted touches).
    static constexpr float kCloseX = 650, kCloseY = 1210;

    void Update() override;
    void OnDestroy() override;

private:
    static inline FullScreenAdView* Instance = nullptr;
    std::function<void()> onClosed;
    Ref<Image> bar;
    double openedAt = 0;
    double closeAfter = 0;
    bool closing = false;
    void close();
};

} // namespace platform::sdk
