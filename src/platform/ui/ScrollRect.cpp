// ScrollRect: dragging, the rubber band past the ends, inertia and the elastic return.
#include "platform/ui/ScrollRect.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// How far content pulled `overStretching` past an end really moves: less and less the further.
float rubberDelta(float overStretching, float viewSize)
{
    // The movement grows with the pull but flattens towards viewSize. A pull of 100 in a view of
    // 500 gives 1 - 1/1.11, about 0.099, so roughly 49.5 units, with the sign of the pull. The
    // guard keeps an empty view from dividing by zero.
    if (viewSize <= 0)
        return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring toward target (the classic smooth-damp step).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt)
{
    // The floor keeps omega finite when the elasticity is set to zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // If the step would carry the value past the target, it lands on it and drops its velocity, so
    // the content does not swing out the other side.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = 0;
    }
    return output;
}

} // namespace

RectTransform& ScrollRect::view()
{
    return viewport.get() ? *viewport.get() : rectTransform();
}

// Tells whether a phase (0 potential drag, 1 begin, 2 drag, 3 end) has already handled this event.
// Each phase remembers its own last serial, so one event may still pass through different phases.
// Serial 0 is not matched and goes through.
bool ScrollRect::repeat(int phase, const PointerEventData& e)
{
    if (e.serial != 0 && e.serial == seenSerial[phase])
        return true;
    seenSerial[phase] = e.serial;
    return false;
}

// Refreshes both cached rectangles in the viewport's own space. calculateOffset only reads them,
// so this has to run first whenever content or view may have moved. Without content the two are
// equal, which leaves nothing to scroll.
void ScrollRect::updateBounds()
{
    RectTransform& v = view();
    viewBounds = v.rect();
    RectTransform* c = content.get();
    if (!c) {
        contentBounds = viewBounds;
        return;
    }
    // Content corners in the viewport's space.
    auto corners = c->GetWorldCorners();
    Matrix4 m = v.transform().localToWorldMatrix();
    float a = m[0][0], b = m[0][1], cc = m[1][0], d = m[1][1];
    // Inverts the 2x2 part of the view's matrix by hand; m is indexed by column, with the
    // translation in m[3]. A zero determinant (a view scaled flat) cannot be inverted, so the
    // point is then only translated.
    float det = a * d - b * cc;
    Vector2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vector3& w : corners) {
        Vector2 q = Vector2(w) - Vector2(m[3][0], m[3][1]);
        Vector2 p = det != 0 ? Vector2((d * q.x - cc * q.y) / det, (-b * q.x + a * q.y) / det) : q;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Content smaller than the view behaves as if it filled it, around its pivot.
    Vector2 size = hi - lo, viewSize = viewBounds.size(), pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis)
        if (size[axis] < viewSize[axis]) {
            // With a view 500 high, content 300 high and a pivot y of 1, the excess of 200 all
            // goes below, so short content rests against the top.
            float excess = viewSize[axis] - size[axis];
            lo[axis] -= excess * pivot[axis];
            hi[axis] += excess * (1 - pivot[axis]);
        }
    contentBounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Returns the correction that closes the gap left at an end after moving the content by delta, or
// zero while it still covers the view. If the content's top would land 40 below the view's top,
// offset.y is 40. Padding in updateBounds makes the content at least as large as the view, so an
// axis has a gap on one side at a time.
Vector2 ScrollRect::calculateOffset(Vector2 delta) const
{
    Vector2 offset(0, 0);
    if (movementType == MovementType::Unrestricted)
        return offset;
    Vector2 lo = contentBounds.min(), hi = contentBounds.max();
    if (horizontal) {
        lo.x += delta.x;
        hi.x += delta.x;
        if (lo.x > viewBounds.x)
            offset.x = viewBounds.x - lo.x;
        else if (hi.x < viewBounds.xMax())
            offset.x = viewBounds.xMax() - hi.x;
    }
    if (vertical) {
        lo.y += delta.y;
        hi.y += delta.y;
        if (hi.y < viewBounds.yMax())
            offset.y = viewBounds.yMax() - hi.y;
        else if (lo.y > viewBounds.y)
            offset.y = viewBounds.y - lo.y;
    }
    return offset;
}

void ScrollRect::setContentPosition(Vector2 position)
{
    RectTransform* c = content.get();
    if (!c)
        return;
    Vector2 current = c->anchoredPosition();
    if (!horizontal)
        position.x = current.x;
    if (!vertical)
        position.y = current.y;
    // The bounds are measured again right after a move, because LateUpdate compares and reports
    // them later in the same call.
    if (position != current) {
        c->SetAnchoredPosition(position);
        updateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e)
{
    if (repeat(0, e))
        return;
    // A press stops gliding content even if no drag follows.
    speed = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e)
{
    if (repeat(1, e) || !isActiveAndEnabled() || !content.get())
        return;
    updateBounds();
    // The pointer is kept in the viewport's space, which does not move with the content; measured
    // against the content, the drag would chase its own movement.
    pointerStartLocal = view().ScreenToLocal(e.position);
    contentStartPosition = content->anchoredPosition();
    dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e)
{
    if (repeat(2, e) || !dragging || !isActiveAndEnabled() || !content.get())
        return;
    updateBounds();
    // The movement is taken from the start of the drag, not from the last event, so clamping or
    // stretching in earlier events does not add up.
    Vector2 pointerDelta = view().ScreenToLocal(e.position) - pointerStartLocal;
    Vector2 position = contentStartPosition + pointerDelta;
    Vector2 offset = calculateOffset(position - content->anchoredPosition());
    // The full correction puts the content exactly at its end. Elastic movement then gives back
    // the damped part: 100 past the end of a 500 view is first pulled back by 100, then let out by
    // about 49.5. Clamped stays at the end.
    position += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0)
            position.x -= rubberDelta(offset.x, viewBounds.width);
        if (offset.y != 0)
            position.y -= rubberDelta(offset.y, viewBounds.height);
    }
    setContentPosition(position);
}

void ScrollRect::OnScroll(Vector2 delta)
{
    if (!isActiveAndEnabled() || !content.get())
        return;
    updateBounds();
    // A wheel turned towards the user moves on through the list, as a finger dragging upwards does.
    Vector2 step(horizontal ? -delta.x : 0, vertical ? -delta.y : 0);
    // A plain vertical wheel also drives a horizontal-only view. The sign is kept here: a delta.y
    // of -1 moves a vertical list up by 60 at the default sensitivity, and this one left by 60,
    // both onward through the content.
    if (horizontal && !vertical && delta.x == 0)
        step.x = delta.y;
    Vector2 position = content->anchoredPosition() + step * scrollSensitivity;
    // The wheel never pulls past the ends: it stops at them instead of stretching.
    position += calculateOffset(position - content->anchoredPosition());
    // Leftover velocity would otherwise carry on from the new position in LateUpdate.
    StopMovement();
    setContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e)
{
    if (repeat(3, e))
        return;
    // The speed is left as LateUpdate measured it, which is what makes the content glide on after
    // release.
    dragging = false;
}

void ScrollRect::OnEnable()
{
    // The next LateUpdate then only records a baseline, so a position from before the disable
    // yields neither a false velocity nor a change event.
    hasPrev = false;
}

void ScrollRect::OnDisable()
{
    dragging = false;
    speed = {0, 0};
}

// Runs in three steps whose order matters: move free content by spring or inertia, measure the
// speed of dragged content, then compare with the last recorded state and notify. Unscaled time
// keeps scrolling alive while the game's time is slowed or paused.
void ScrollRect::LateUpdate()
{
    RectTransform* c = content.get();
    if (!c)
        return;
    updateBounds();
    float dt = Time::unscaledDeltaTime;
    Vector2 offset = calculateOffset({0, 0});
    if (dt > 0 && !dragging && (offset != Vector2(0, 0) || speed != Vector2(0, 0))) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // Past an end the spring takes over from inertia on that axis, starting with the speed
            // the content had. Speeds under 1 unit per second are cut to zero so the motion comes
            // to rest.
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float v = speed[axis];
                position[axis] = smoothDamp(position[axis], position[axis] + offset[axis], v, elasticity, dt);
                speed[axis] = std::abs(v) < 1 ? 0 : v;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 is down to 135 after one second, however many frames that took.
                speed[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(speed[axis]) < 1)
                    speed[axis] = 0;
                position[axis] += speed[axis] * dt;
            } else {
                speed[axis] = 0;
            }
        }
        if (!horizontal)
            speed.x = 0;
        if (!vertical)
            speed.y = 0;
        if (movementType == MovementType::Clamped) {
            // The step is corrected before it is applied, so clamped content is not shown past its
            // end.
            offset = calculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        setContentPosition(position);
    }
    Vector2 now = c->anchoredPosition();
    if (dragging && inertia && dt > 0 && hasPrev) {
        Vector2 fresh = (now - prevPosition) / dt;
        // Blending smooths uneven pointer input. At 60 frames a second the new speed weighs about
        // a sixth, and from 0.1 seconds a frame it replaces the old one. A finger held still
        // measures zero, so the stored speed drains before release.
        speed = glm::mix(speed, fresh, std::min(1.0f, dt * 10));
    }
    // Changed bounds count as well as a moved position, so resized content or a resized view is
    // also reported.
    if (!hasPrev || now != prevPosition || !(viewBounds == prevViewBounds) ||
        !(contentBounds == prevContentBounds)) {
        bool first = !hasPrev;
        // The state is stored before the event fires, so content moved by a listener shows up as a
        // new change on the next pass.
        prevPosition = now;
        prevViewBounds = viewBounds;
        prevContentBounds = contentBounds;
        hasPrev = true;
        if (!first)
            onValueChanged.Invoke(normalizedPosition());
    }
}

float ScrollRect::horizontalNormalizedPosition()
{
    updateBounds();
    // With nothing hidden the division below would be by zero, so the answer is just one of the
    // two ends.
    if (contentBounds.width <= viewBounds.width)
        return viewBounds.x > contentBounds.x ? 1.0f : 0.0f;
    // With a view from 0 to 100 and content from -150 to 250, 150 of the 300 hidden units lie to
    // the left, giving 0.5.
    return (viewBounds.x - contentBounds.x) / (contentBounds.width - viewBounds.width);
}

float ScrollRect::verticalNormalizedPosition()
{
    updateBounds();
    if (contentBounds.height <= viewBounds.height)
        return viewBounds.y > contentBounds.y ? 1.0f : 0.0f;
    // In a view from 0 to 500, content from -500 to 500 has its top in line with the view's top
    // and gives 1.
    return (viewBounds.y - contentBounds.y) / (contentBounds.height - viewBounds.height);
}

Vector2 ScrollRect::normalizedPosition()
{
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

void ScrollRect::SetNormalizedPosition(Vector2 v)
{
    setNormalized(v.x, 0);
    setNormalized(v.y, 1);
}

// Inverse of the normalized getters. With 300 units hidden, a view starting at 0 and a value of
// 0.5, the content's lower edge must be at -150, and the anchored position shifts by the distance
// from where that edge is now. It writes the content directly, so the horizontal and vertical
// switches do not hold it back.
void ScrollRect::setNormalized(float value, int axis)
{
    RectTransform* c = content.get();
    if (!c)
        return;
    updateBounds();
    float hidden = contentBounds.size()[axis] - viewBounds.size()[axis];
    float contentMin = viewBounds.min()[axis] - value * hidden;
    Vector2 position = c->anchoredPosition();
    float target = position[axis] + contentMin - contentBounds.min()[axis];
    // A difference of 0.01 or less counts as already there and leaves the velocity alone.
    if (std::abs(position[axis] - target) > 0.01f) {
        position[axis] = target;
        c->SetAnchoredPosition(position);
        speed[axis] = 0;
        updateBounds();
    }
}

} // namespace platform
