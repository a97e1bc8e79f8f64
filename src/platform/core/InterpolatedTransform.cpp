// InterpolatedTransform: the step-to-step blend of local poses and its hooks in the main loop.
#include "platform/core/InterpolatedTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

#include <algorithm>

namespace platform {

namespace {

std::vector<InterpolatedTransform*>& all()
{
    static std::vector<InterpolatedTransform*> list;
    return list;
}

double& fraction()
{
    static double value = 0;
    return value;
}

} // namespace

InterpolatedTransform::InterpolatedTransform()
{
    all().push_back(this);
}

InterpolatedTransform::~InterpolatedTransform()
{
    auto& list = all();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void InterpolatedTransform::Teleport()
{
    teleported = true;
}

void InterpolatedTransform::TeleportAll()
{
    for (InterpolatedTransform* item : all())
        item->Teleport();
}

// An object shown again (a pooled one) was set up where it now stands while it was hidden.
void InterpolatedTransform::OnEnable()
{
    Teleport();
}

InterpolatedTransform::Pose InterpolatedTransform::poseOf(const Transform& t)
{
    return {t.localPosition, t.localRotation, t.localScale};
}

void InterpolatedTransform::apply(Transform& t, const Pose& pose)
{
    t.localPosition = pose.position;
    t.localRotation = pose.rotation;
    t.localScale = pose.scale;
}

void InterpolatedTransform::BeginStep()
{
    for (InterpolatedTransform* item : all()) {
        item->previous = poseOf(item->transform());
        item->previousParent = item->transform().parent();
    }
}

// A pose given in another parent's space, or one the game says it jumped to, has nothing to blend
// from: the object is drawn where the step left it until the next step moves it.
void InterpolatedTransform::EndStep()
{
    for (InterpolatedTransform* item : all()) {
        if (item->teleported || item->transform().parent() != item->previousParent)
            item->previous = poseOf(item->transform());
        item->teleported = false;
    }
}

void InterpolatedTransform::SetFraction(double value)
{
    fraction() = std::clamp(value, 0.0, 1.0);
}

double InterpolatedTransform::Fraction()
{
    return fraction();
}

InterpolatedTransform::DrawScope::DrawScope()
{
    const auto f = static_cast<float>(fraction());
    for (InterpolatedTransform* item : all()) {
        Transform& t = item->transform();
        if (!item->isActiveAndEnabled() || item->teleported || t.parent() != item->previousParent)
            continue;
        item->stepPose = poseOf(t);
        item->drawnNow = true;
        const Pose& a = item->previous;
        const Pose& b = item->stepPose;
        apply(t, {a.position + (b.position - a.position) * f, glm::slerp(a.rotation, b.rotation, f),
                  a.scale + (b.scale - a.scale) * f});
    }
}

InterpolatedTransform::DrawScope::~DrawScope()
{
    for (InterpolatedTransform* item : all())
        if (item->drawnNow) {
            apply(item->transform(), item->stepPose);
            item->drawnNow = false;
        }
}

} // namespace platform
