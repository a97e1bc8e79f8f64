// SmokeEffect: one puff of smoke under the piece per landing; every hop arms the next one.
#include "game/run/SmokeEffect.h"

#include "Library/Timer.h"
#include "game/run/MovePlayer.h"
#include "game/run/PlayerJump.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;

void SmokeEffect::Awake()
{
    _Instance = this;
    if (!smoke && transform().childCount() > 0)
        smoke = transform().GetChild(0)->gameObject().GetComponent<ParticleSystem>();
}

void SmokeEffect::OnDestroy()
{
    if (_Instance == this)
        _Instance = nullptr;
}

void SmokeEffect::Update()
{
    if (MovePlayer::Instance && MovePlayer::Instance->playgame && PlayerJump::Instance &&
        PlayerJump::Instance->isJumping)
        playOnce = false;
}

void SmokeEffect::OnEffect(bool play)
{
    if (!play || playOnce)
        return;
    playOnce = true;
    if (smoke) {
        // A puff still fading keeps its particles; the burst starts over.
        smoke->Stop(false);
        smoke->Play();
    }
    if (PlayerJump::Instance)
        transform().SetPosition(PlayerJump::Instance->EffectPos(&gameObject()));
}

void SmokeEffect::DestroyEffect(bool destroy)
{
    if (!destroy)
        return;
    Library::Timer::PerformWithDelay(
        500, [this](const Library::Timer::EventTimer&) { GameObject::Destroy(&gameObject()); }, 1, this);
}
