// CPU cost of one frame's draw lists, without the GPU: the 3D scene (300 meshes, opaque and
// transparent, plus a particle burst) and the UI canvas (200 elements: images and labels), and of
// the signature that tells the window whether the frame changed. Reports the median and the worst.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameSignature.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SceneDrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

using namespace platform;

namespace {

// Fills the world with a fixed scene and canvas, then times the work of turning them into draw
// lists and the signature taken over those lists. Each benchmark calls buildScene before its loop
// and clears the world after reading its counters, so no run inherits objects from another. The
// loops advance no game time, so every pass works on the same unchanged input. Each pass is also
// timed by hand with a steady clock, because the median and worst need the individual samples.
void buildScene()
{
    World::Clear();
    // The fixed seed repeats the same positions on every call, so runs of one build compare like
    // with like.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-6, 6), y(-3, 3), z(2, 120);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->transform().localPosition = Vector3(0, 4, -8);
    cam->transform().SetLocalEulerAngles({20, 0, 0});
    cam->AddComponent<Camera>();
    GameObject::Create("Sun")->AddComponent<Light>();
    auto tiles = std::make_shared<Material>("Tiles", Color(0.9f, 0.4f, 0.3f));
    auto glass = std::make_shared<Material>("Glass", Color(1, 1, 1, 0.4f));
    glass->blendMode = BlendMode::Transparent;
    const PrimitiveType shapes[] = {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder,
                                    PrimitiveType::Pentagon};
    for (int i = 0; i < 300; ++i) {
        // Shape cycles by 4 and material by 5, so every shape appears in both materials: i = 0, 5,
        // 10 and 15 give a glass cube, sphere, cylinder and pentagon. In all, 60 of the 300 meshes
        // are transparent.
        GameObject* g = CreatePrimitive(shapes[i % 4], {}, nullptr, i % 5 == 0 ? glass : tiles);
        g->transform().localPosition = Vector3(x(rng), y(rng), z(rng));
        g->transform().localScale = Vector3(1, 0.3f, 4);
    }
    auto* burst = GameObject::Create("Burst")->AddComponent<ParticleSystem>();
    burst->transform().localPosition = Vector3(0, 0, 10);
    burst->Stop(true);
    burst->Emit(60);

    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    for (int i = 0; i < 200; ++i) {
        GameObject* g = GameObject::Create("Element", &canvasObject->transform());
        // Rows are 40 high but only 6 apart, so neighbours overlap: the offset runs from -20 at i
        // = 0 to -1214 at i = 199.
        RectTransform::Of(*g)->Place({0.5f, 1}, {0.5f, 1}, {0, -20.0f - static_cast<float>(i) * 6},
                                     {600, 40});
        // Every fifth element is a label, giving 40 labels and 160 images. Each label's text is
        // different, from "Row 0" to "Row 195".
        if (i % 5 == 0) {
            Text* t = g->AddComponent<Text>();
            t->text = "Row " + std::to_string(i);
        } else {
            g->AddComponent<Image>()->color = Color(0.2f, 0.2f, 0.3f, 0.9f);
        }
    }
}

void BM_FrameDrawLists(benchmark::State& state)
{
    buildScene();
    // Declared outside the loop, so every frame builds into the same list object and the counters
    // can read the last result.
    SceneDrawList scene;
    std::vector<double> micros;
    // The first frame renders every label's texture once; steady frames reuse them.
    BuildSceneDrawList(Camera::main(), 720, 1280, scene);
    Canvas::BuildDrawList(720, 1280);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BuildSceneDrawList(Camera::main(), 720, 1280, scene);
        const UIDrawList& ui = Canvas::BuildDrawList(720, 1280);
        benchmark::DoNotOptimize(ui.vertices.data());
        benchmark::DoNotOptimize(scene.opaque.data());
        // The elapsed time is computed before push_back runs, so growth of the vector never lands
        // in a sample.
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    // With an even number of samples this takes the upper of the two middle ones: for 4 samples it
    // is index 2, the third smallest.
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
    // Culled items are added back so the figure covers the whole scene, not just what the camera
    // sees. The one subtracted leaves out the particle burst, which is not a mesh: 301 entries,
    // drawn or culled, would give 300.
    state.counters["meshes"] =
        static_cast<double>(scene.opaque.size() + scene.transparent.size() - 1 + scene.culled);
    state.counters["ui_vertices"] = static_cast<double>(Canvas::LastDrawList().vertices.size());
    World::Clear();
}

void BM_SceneDrawListOnly(benchmark::State& state)
{
    buildScene();
    SceneDrawList scene;
    std::vector<double> micros;
    // No build is done ahead of this loop, so the first sample, which fills an empty list, counts
    // towards the worst.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BuildSceneDrawList(Camera::main(), 720, 1280, scene);
        benchmark::DoNotOptimize(scene.opaque.data());
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
    World::Clear();
}

// What the window pays each frame to know whether anything on screen changed: the signature of
// the same frame's two draw lists.
void BM_FrameSignature(benchmark::State& state)
{
    buildScene();
    SceneDrawList scene;
    BuildSceneDrawList(Camera::main(), 720, 1280, scene);
    // Both lists are built once, before timing, and must stay untouched through the loop: ui is
    // held by reference and read again for the counters, so the world is cleared only at the end.
    const UIDrawList& ui = Canvas::BuildDrawList(720, 1280);
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(FrameSignature(scene, &ui, 720, 1280));
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["worst_us"] = micros.back();
    state.counters["instances"] = static_cast<double>(scene.instances.size());
    state.counters["ui_vertices"] = static_cast<double>(ui.vertices.size());
    World::Clear();
}

} // namespace

// The unit applies to the library's own time column; the hand-made counters are in microseconds
// whatever is set here.
BENCHMARK(BM_FrameSignature)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameDrawLists)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneDrawListOnly)->Unit(benchmark::kMicrosecond);
