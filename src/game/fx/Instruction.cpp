// Instruction: shows how to hold, once per run, beside the first hold tile that comes near, and
// removes itself 5 s later (paused or not: the game clock keeps running in a pause).
#include "game/fx/Instruction.h"

#include "Library/Timer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

using namespace platform;

namespace {

constexpr float kSideX = 5.5f;
constexpr double kShowMs = 5000;

} // namespace

void Instruction::Awake()
{
    Instance = this;
}

void Instruction::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void Instruction::Location(const Vector3& position)
{
    // Once per run: a second hold tile never brings it back.
    if (isShow)
        return;
    isShow = true;
    if (transform().childCount() > 0)
        transform().GetChild(0)->gameObject().SetActive(true);
    const Vector3 at = transform().position();
    transform().SetPosition(Vector3(position.x < 0 ? -kSideX : kSideX, at.y, position.z));
    Library::Timer::PerformWithDelay(
        kShowMs, [this](const Library::Timer::EventTimer&) { GameObject::Destroy(&gameObject()); }, 1, this);
}
