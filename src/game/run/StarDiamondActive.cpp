// StarDiamondActive: the course's one star. The piece or the camera's approach takes it; each
// collection counts once, sends an icon to the HUD and parks the star until the course places it.
#include "game/run/StarDiamondActive.h"

#include "Library/Timer.h"
#include "app/store/Stored.h"
#include "game/run/RunScreens.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

using namespace platform;

namespace {

// A star this close ahead of the camera is taken, whether or not the piece touches it.
constexpr float kCameraReach = 15;

} // namespace

GameObject* StarDiamondActive::model() const
{
    Transform* t = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

GameObject* StarDiamondActive::effect() const
{
    Transform* t = transform().childCount() > 1 ? transform().GetChild(1) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

void StarDiamondActive::Awake()
{
    _Instance = this;
    numStars = 0;
    _audioSource = gameObject().GetComponent<AudioSource>();
    if (GameObject* m = model()) {
        // The model's motion is the last behaviour put on it (its renderer comes first).
        const auto behaviours = m->GetComponents<Behaviour>();
        if (!behaviours.empty())
            _animator = behaviours.back();
    }
}

void StarDiamondActive::Start()
{
    _evaluate = false;
    Library::Timer::PerformWithDelay(
        1000, [this](const Library::Timer::EventTimer&) { HideIt(); }, 1, this);
}

void StarDiamondActive::OnDestroy()
{
    if (_Instance == this)
        _Instance = nullptr;
}

void StarDiamondActive::Update()
{
    GameObject* m = model();
    const bool modelShown = m && m->activeSelf();
    if (Camera* cam = Camera::main()) {
        const float z = transform().position().z;
        if (z > 0 && z <= cam->transform().position().z + kCameraReach && modelShown)
            EatStar();
    }
    m = model();
    if (m && !m->activeSelf() && !_evaluate) {
        _evaluate = true;
        numStars += 1;
        if (RunScreens::Current) {
            const float x = transform().position().x < 0 ? -315.0f : -140.0f;
            RunScreens::Current->setStar(numStars, x, -640);
        }
    }
}

void StarDiamondActive::OnTriggerEnter(Collider& other)
{
    if (!other.gameObject().CompareTag("Player"))
        return;
    GameObject* m = model();
    if (m && m->activeSelf())
        EatStar();
}

void StarDiamondActive::EatStar()
{
    if (_audioSource) {
        _audioSource->SetVolume(Stored::GetDataSetting("volumeSound").AsFloat());
        _audioSource->Play();
    }
    if (GameObject* m = model())
        m->SetActive(false);
    if (GameObject* e = effect())
        e->SetActive(true);
    Library::Timer::PerformWithDelay(
        1000, [this](const Library::Timer::EventTimer&) { Deactivate(); }, 1, this);
    if (transform().parent())
        transform().SetParent(nullptr, true);
}

void StarDiamondActive::Deactivate()
{
    if (numStars > 2) {
        GameObject::Destroy(&gameObject());
        return;
    }
    _evaluate = false;
    gameObject().SetActive(false);
    if (GameObject* m = model())
        m->SetActive(true);
    if (GameObject* e = effect())
        e->SetActive(false);
}

void StarDiamondActive::HideIt()
{
    gameObject().SetActive(false);
}
