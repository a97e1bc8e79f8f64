// Slider: value clamping and rounding, the pointer along the track, the fill and handle anchors.
#include "platform/ui/Slider.h"

#include "platform/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace platform {

float Slider::clampValue(float v) const
{
    // The limits may be given in reverse order, but std::clamp needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::set(float v, bool notify)
{
    v = clampValue(v);
    bool changed = v != current;
    current = v;
    // Redrawn even when the value is unchanged, so setting it again after a change of range or
    // direction moves the fill and handle. The value is stored before the event, so listeners read
    // the new one.
    updateVisuals();
    if (changed && notify)
        onValueChanged.Invoke(current);
}

void Slider::SetValue(float v)
{
    set(v, true);
}
void Slider::SetValueWithoutNotify(float v)
{
    set(v, false);
}

float Slider::normalizedValue() const
{
    // An empty range would divide by zero. A reversed one works: from 10 down to 0, a value of 7.5
    // gives -2.5 / -10 = 0.25.
    if (maxValue == minValue)
        return 0;
    return Clamp01((current - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n)
{
    SetValue(minValue + (maxValue - minValue) * Clamp01(n));
}

void Slider::updateVisuals()
{
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
        // Only the anchors along the slider's axis change. At 0.25 from right to left the fill
        // spans 0.75 to 1 and the handle sits at 0.75.
        lo[axis] = reversed ? 1 - n : 0;
        hi[axis] = reversed ? 1 : n;
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 lo = handle->anchorMin(), hi = handle->anchorMax();
        lo[axis] = hi[axis] = reversed ? 1 - n : n;
        handle->SetAnchors(lo, hi);
    }
}

void Slider::updateDrag(const PointerEventData& eventData)
{
    // The track is the handle's parent (the handle area), else the fill's parent, else the slider.
    RectTransform* track = &rectTransform();
    // The handle's anchors are fractions of its parent, so measuring the pointer in that same
    // rectangle puts the handle under the finger.
    RectTransform* inner = handleRect.get() ? handleRect.get() : fillRect.get();
    if (inner && inner->transform().parent())
        if (auto* p = inner->transform().parent()->gameObject().GetComponent<RectTransform>())
            track = p;
    int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    Rect r = track->rect();
    float length = axis == 0 ? r.width : r.height;
    // A track without length has no position to read, so the value stays.
    if (length <= 0)
        return;
    Vector2 local = track->ScreenToLocal(eventData.position);
    // On a track from -100 to 100, a pointer at 50 gives 0.75, or 0.25 when reversed.
    float n = Clamp01((local[axis] - r.min()[axis]) / length);
    SetNormalizedValue(reversed ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& eventData)
{
    // The base records the press first; the value then jumps to the pressed point without waiting
    // for a drag.
    Selectable::OnPointerDown(eventData);
    if (IsInteractable())
        updateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData)
{
    if (IsInteractable())
        updateDrag(eventData);
}

} // namespace platform
