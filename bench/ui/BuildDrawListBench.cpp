// The CPU cost of one frame's UI draw list: 200 elements (sprite images, radial fills and labels
// whose textures are already cached), laid out and turned into window-pixel triangles; and of the
// frame in which the HUD's score changes, its label rendered again with or without its outline.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

using namespace platform;

namespace {

void buildScene(int elements)
{
    World::Clear();
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    auto sprite = Sprite::FromTexture(Texture2D::Solid(64, 64, 0xFFFFFFFF), "tile");
    for (int i = 0; i < elements; ++i) {
        GameObject* g = GameObject::Create("Element " + std::to_string(i), &root->transform());
        RectTransform* rt = RectTransform::Of(*g);
        rt->Place({0, 1}, {0, 1}, {20.0f + (i % 4) * 170, -20.0f - (i / 4) * 25}, {160, 24});
        if (i % 2 == 0) {
            Image* img = g->AddComponent<Image>();
            img->sprite = sprite;
            if (i % 10 == 0) {
                img->type = Image::Type::Filled;
                img->fillAmount = 0.6f;
            }
        } else {
            Text* t = g->AddComponent<Text>();
            t->text = "ROW " + std::to_string(i);
            t->fontSize = 20;
        }
    }
    Canvas::BuildDrawList(720, 1280); // renders every label once
}

void BM_BuildDrawList200(benchmark::State& state)
{
    buildScene(200);
    size_t vertices = 0;
    int64_t renderedBefore = Text::RenderedTextures();
    for (auto _ : state) {
        const UIDrawList& list = Canvas::BuildDrawList(720, 1280);
        vertices = list.vertices.size();
        benchmark::DoNotOptimize(list.indices.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    // Labels rendered inside the timed loop: 0 when the texture cache holds.
    state.counters["texts_rendered"] = static_cast<double>(Text::RenderedTextures() - renderedBefore);
    World::Clear();
}
BENCHMARK(BM_BuildDrawList200)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->Repetitions(5);

// The HUD score (56 px, bold) takes a new value every frame; state.range(0) is its outline in
// canvas units (0: none, 4: the HUD's).
void BM_ScoreRerender(benchmark::State& state)
{
    World::Clear();
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    GameObject* g = GameObject::Create("Score", &root->transform());
    RectTransform::Of(*g)->Place({0.5f, 0.5f}, {0, 0.5f}, {-340, -585}, {300, 80});
    Text* score = g->AddComponent<Text>();
    score->fontSize = 56;
    score->fontStyle = FontStyle::Bold;
    if (state.range(0) > 0) {
        score->outlineColor = Color(0.03f, 0.04f, 0.10f, 0.9f);
        score->outlineWidth = static_cast<float>(state.range(0));
    }
    int value = 10000;
    for (auto _ : state) {
        score->text = std::to_string(++value);
        benchmark::DoNotOptimize(Canvas::BuildDrawList(720, 1280).vertices.data());
    }
    World::Clear();
}
BENCHMARK(BM_ScoreRerender)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
