// FrameBench: the engine's cost of one game frame with a busy scene: 1,000 active behaviours,
// 200 running tweens and 100 trigger colliders crossed by a moving piece that probes the ground
// with a ray every frame. Reports the median and the worst frame in nanoseconds.
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

using namespace platform;

namespace {

struct Spinner : Behaviour {
    float phase = 0;
    void Update() override
    {
        phase += Time::deltaTime;
        transform().localPosition.x = std::sin(phase);
    }
};

// The piece: rides forward along the course, wraps to the start, and casts the ground probe.
struct Piece : Behaviour {
    int contacts = 0;
    int hits = 0;
    void Update() override
    {
        Vector3 p = transform().localPosition;
        p.z += 20 * Time::deltaTime;
        if (p.z > 1000)
            p.z = 0;
        transform().localPosition = p;
        RaycastHit hit;
        if (Physics::Raycast(p, Vector3(0, -1, -0.5f), 5, hit))
            ++hits;
    }
    void OnTriggerEnter(Collider&) override { ++contacts; }
    void OnTriggerExit(Collider&) override { --contacts; }
};

void buildScene()
{
    for (int i = 0; i < 999; ++i) {
        GameObject* g = GameObject::Create("Cube");
        g->AddComponent<Spinner>();
        if (i < 200)
            Tween::MoveLocalY(g, 3.f, 0.5f + 0.01f * i).SetEase(Ease::InOutSine).SetLoopPingPong();
    }
    for (int i = 0; i < 100; ++i) {
        GameObject* tile = GameObject::Create("Tile");
        tile->tag = "Tiles";
        tile->transform().localPosition = Vector3(i % 2 ? 2.f : -2.f, -1, i * 10.f);
        auto* box = tile->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->center = Vector3(0, 0, 4);
        box->size = Vector3(2, 1, 8);
    }
    GameObject* piece = GameObject::Create("Player");
    piece->tag = "Player";
    piece->transform().localPosition = Vector3(-2, 0, 0);
    piece->AddComponent<SphereCollider>()->radius = 0.5f;
    piece->AddComponent<Rigidbody>();
    piece->AddComponent<Piece>();
}

// Time spent in the tween and physics phases of the last frame, to show where a frame goes.
double tweenNs = 0, physicsNs = 0;

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

void frame()
{
    Time::Advance(1.0 / 60.0);
    World::RunStart();
    World::RunUpdate();
    Routines::RunFrame();
    auto t0 = std::chrono::steady_clock::now();
    Tween::UpdateAll();
    tweenNs = since(t0);
    t0 = std::chrono::steady_clock::now();
    Physics::Step();
    physicsNs = since(t0);
    World::RunLateUpdate();
    Routines::RunEndOfFrame();
    World::FlushDestroyed();
}

double median(std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Frame(benchmark::State& state)
{
    World::Clear();
    Tween::Clear();
    Time::Reset();
    buildScene();
    for (int i = 0; i < 120; ++i) // warm up: every Start has run, tweens are under way
        frame();
    std::vector<double> ns, tweens, physics;
    ns.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const auto t1 = std::chrono::steady_clock::now();
        const double d = std::chrono::duration<double, std::nano>(t1 - t0).count();
        ns.push_back(d);
        tweens.push_back(tweenNs);
        physics.push_back(physicsNs);
        state.SetIterationTime(d * 1e-9);
    }
    std::sort(ns.begin(), ns.end());
    // Colliders are behaviours too (they follow their object's life), so this reads 1,000 + 101.
    state.counters["behaviours"] = World::BehaviourCount();
    state.counters["tweens"] = Tween::Count();
    state.counters["colliders"] = Physics::ColliderCount();
    state.counters["median_ns"] = ns[ns.size() / 2];
    state.counters["p99_ns"] = ns[std::min(ns.size() - 1, ns.size() * 99 / 100)];
    state.counters["worst_ns"] = ns.back();
    state.counters["tween_median_ns"] = median(tweens);
    state.counters["physics_median_ns"] = median(physics);
    World::Clear();
    Tween::Clear();
}

} // namespace

BENCHMARK(BM_Frame)->UseManualTime()->Iterations(6000)->Unit(benchmark::kMicrosecond);
