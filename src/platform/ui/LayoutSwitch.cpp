// LayoutSwitch: one placing a size class, so an object moved by a tween keeps its place until the
// window's class really changes.
#include "platform/ui/LayoutSwitch.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <utility>

namespace platform {

RectPlacement RectPlacement::Of(const RectTransform& rect)
{
    RectPlacement p;
    p.anchorMin = rect.anchorMin();
    p.anchorMax = rect.anchorMax();
    p.pivot = rect.pivot();
    p.position = rect.anchoredPosition();
    p.size = rect.sizeDelta();
    p.scale = rect.gameObject().transform().localScale;
    return p;
}

void RectPlacement::ApplyTo(RectTransform& rect) const
{
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    rect.gameObject().transform().localScale = scale;
}

LayoutSwitch& LayoutSwitch::On(GameObject& host)
{
    // Asking twice for the same host gives the same switch, so parts from several callers end up
    // in one list.
    if (auto* existing = host.GetComponent<LayoutSwitch>())
        return *existing;
    return *host.AddComponent<LayoutSwitch>();
}

LayoutSwitch& LayoutSwitch::Wide(RectTransform& target, Adjust wide)
{
    // The phone placing is recorded before `wide` can touch the target; once adjusted, the
    // original values are kept only here.
    parts.push_back({&target, RectPlacement::Of(target), std::move(wide)});
    placeNewest([this](const ScreenLayout& layout) { placePart(parts.back(), layout); });
    return *this;
}

LayoutSwitch& LayoutSwitch::Then(Place place)
{
    places.push_back(std::move(place));
    placeNewest(places.back());
    return *this;
}

void LayoutSwitch::placeNewest(const Place& newest)
{
    const ScreenLayout layout = ScreenLayout::Current();
    // A change of class since the last placing moves everything, the newest entry with it.
    if (placed && layout.sizeClass != placedFor) {
        // The newest entry is already in its list, so this places it too; running `newest` as well
        // would place it twice.
        placeAll(layout);
        return;
    }
    newest(layout);
    placedFor = layout.sizeClass;
    placed = true;
}

void LayoutSwitch::Refresh()
{
    const ScreenLayout layout = ScreenLayout::Current();
    if (placed && layout.sizeClass != placedFor)
        placeAll(layout);
}

void LayoutSwitch::placeAll(const ScreenLayout& layout)
{
    // Set before the callbacks run, so a Refresh called from one of them finds no change and does
    // not start over.
    placedFor = layout.sizeClass;
    placed = true;
    for (const Part& part : parts)
        placePart(part, layout);
    for (const Place& place : places)
        place(layout);
}

void LayoutSwitch::placePart(const Part& part, const ScreenLayout& layout)
{
    if (!part.target)
        return;
    // Restoring the phone placing first keeps adjustments from piling up: a `wide` that moves x
    // from 50 by 100 gives 150 on landscape and 150 again on desktop, not 250.
    part.phone.ApplyTo(*part.target);
    if (layout.wide() && part.wide)
        part.wide(*part.target, layout);
}

} // namespace platform
