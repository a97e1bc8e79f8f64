// LayoutSwitch: places a screen's parts for the window's size class, and again whenever the window
// is resized into another class (portrait ↔ landscape ↔ desktop), so a screen built for one shape
// follows the window live without being built again.
//
// A part handed to Wide keeps the placing it has when handed over (its phone layout) and gets it
// back exactly on a phone-shaped window; on a wide window the adjustment starts from that placing,
// so the phone layout stays the one truth and the wide one says only what differs.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/ScreenLayout.h"

#include <functional>
#include <vector>

namespace platform {

class GameObject;
class RectTransform;

// A RectTransform's whole placing: anchors, pivot, position, size and the object's scale.
struct RectPlacement {
    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vector2 position{0, 0}, size{100, 100};
    Vector3 scale{1, 1, 1};

    static RectPlacement Of(const RectTransform& rect);
    void ApplyTo(RectTransform& rect) const;
};

class LayoutSwitch : public Behaviour {
public:
    using Adjust = std::function<void(RectTransform&, const ScreenLayout&)>;
    using Place = std::function<void(const ScreenLayout&)>;

    // The switch on `host` (added on first use). It lives and checks the window while `host` is
    // active: each frame and when `host` becomes active again.
    static LayoutSwitch& On(GameObject& host);

    // `target` as placed now is its phone placing; on a wide window `wide` adjusts it from there.
    // Applied at once for the current window.
    LayoutSwitch& Wide(RectTransform& target, Adjust wide);
    // Runs `place` now and on every change of size class, after the parts handed to Wide.
    LayoutSwitch& Then(Place place);

    // Places again now if the size class changed since the last placing.
    void Refresh();

    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    struct Part {
        Ref<RectTransform> target;
        RectPlacement phone;
        Adjust wide;
    };
    // Places the entry just handed over for the current window, or everything if the class changed.
    void placeNewest(const Place& newest);
    void placeAll(const ScreenLayout& layout);
    static void placePart(const Part& part, const ScreenLayout& layout);

    std::vector<Part> parts;
    std::vector<Place> places;
    SizeClass placedFor = SizeClass::Phone;
    bool placed = false;
};

} // namespace platform
