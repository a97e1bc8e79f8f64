// The CPU-side frame: what is drawn, in what order, and what is left out.
#include "platform/render/SceneDrawList.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture2D.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Puts a cube on the z axis. The fixture's camera looks along +z, so z serves as the cube's depth
// and a negative z lies behind the camera. Cubes given the same material pointer share that
// material until a test asks a renderer for its own.
GameObject* cubeAt(const char* name, float z, const std::shared_ptr<Material>& m)
{
    GameObject* g = CreatePrimitive(PrimitiveType::Cube, name, nullptr, m);
    g->transform().localPosition = Vector3(0, 0, z);
    return g;
}

// Turns draw items back into object names so a test can compare orders as text. Items carry no
// name, so each is matched by the translation column of its model matrix against the objects'
// world positions. Objects must therefore stand at different places: two at one spot would both be
// listed for each item there. An item that matches no object adds nothing.
std::vector<std::string> names(const std::vector<SceneDrawItem>& items,
                               const std::vector<GameObject*>& objects)
{
    std::vector<std::string> out;
    for (const SceneDrawItem& item : items) {
        // A particle item has no mesh object to look up, so it gets a fixed word that keeps its
        // place in the order.
        if (item.isParticles()) {
            out.push_back("particles");
            continue;
        }
        for (GameObject* g : objects)
            if (g->GetComponent<MeshRenderer>() &&
                glm::all(glm::equal(Vector3(item.model[3]), g->transform().position())))
                out.push_back(g->name);
    }
    return out;
}

// Gives each test a camera and two shared materials, one with the default blend mode and one
// transparent, which decides the list a cube lands in.
class DrawList : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameObject* cam = GameObject::Create("Main Camera");
        camera = cam->AddComponent<Camera>();
        opaque = std::make_shared<Material>("Opaque");
        glass = std::make_shared<Material>("Glass", Color(1, 1, 1, 0.5f));
        glass->blendMode = BlendMode::Transparent;
    }
    void TearDown() override { World::Clear(); }
    Camera* camera = nullptr;
    std::shared_ptr<Material> opaque, glass;
    // Tests build into this same list several times, so a build has to replace the earlier
    // contents rather than add to them.
    SceneDrawList list;
};

} // namespace

TEST_F(DrawList, OpaqueFrontToBackTransparentBackToFront)
{
    // Neither group is created in its expected order, so creation order cannot pass for sorting.
    // Opaque cubes go near to far so that the depth test can reject hidden pixels; transparent
    // ones go far to near because blending needs what lies behind to be drawn first.
    std::vector<GameObject*> all{cubeAt("o10", 10, opaque), cubeAt("o5", 5, opaque),
                                 cubeAt("o20", 20, opaque), cubeAt("t3", 3, glass),
                                 cubeAt("t15", 15, glass),  cubeAt("t8", 8, glass)};
    BuildSceneDrawList(camera, 720, 1280, list);
    EXPECT_EQ(names(list.opaque, all), (std::vector<std::string>{"o5", "o10", "o20"}));
    EXPECT_EQ(names(list.transparent, all), (std::vector<std::string>{"t15", "t8", "t3"}));

    // A higher sorting order draws later whatever its depth.
    all[3]->GetComponent<MeshRenderer>()->sortingOrder = -1;
    // t3 now has -1, t8 keeps its default and t15 has 1, which gives t3, t8, t15: the exact
    // reverse of the order by depth.
    all[4]->GetComponent<MeshRenderer>()->sortingOrder = 1;
    BuildSceneDrawList(camera, 720, 1280, list);
    EXPECT_EQ(names(list.transparent, all), (std::vector<std::string>{"t3", "t8", "t15"}));
}

TEST_F(DrawList, HiddenAndOutOfViewMeshesAreLeftOut)
{
    std::vector<GameObject*> all{cubeAt("seen", 10, opaque), cubeAt("behind", -10, opaque),
                                 cubeAt("inactive", 12, opaque), cubeAt("disabled", 14, opaque),
                                 cubeAt("far", 5000, opaque)};
    // This cube is not in the vector, so names() would not report it if it were drawn; the culled
    // count below covers it.
    GameObject* side = cubeAt("aside", 10, opaque);
    // 200 units sideways at a depth of 10 is far outside the view's angle, although the depth
    // alone would be visible.
    side->transform().localPosition = Vector3(200, 0, 10);
    all[2]->SetActive(false);
    all[3]->GetComponent<MeshRenderer>()->SetEnabled(false);
    BuildSceneDrawList(camera, 720, 1280, list);
    EXPECT_EQ(names(list.opaque, all), (std::vector<std::string>{"seen"}));
    // The three are the cubes behind, too far and aside. The inactive and the disabled cube are
    // left out without being counted as culled.
    EXPECT_EQ(list.culled, 3);
}

TEST_F(DrawList, CameraSkyAndLightAreCarriedOver)
{
    auto sky = std::make_shared<Material>("Sky", Color(), ShaderKind::Gradient);
    sky->SetColor("Color_Top", Color(0.1f, 0.2f, 0.9f, 1));
    sky->SetColor("Color_Bottom", Color(0.9f, 0.6f, 0.3f, 1));
    // The sky comes from a Skybox on the camera's own object, and its two named colours become
    // skyTop and skyBottom.
    camera->gameObject().AddComponent<Skybox>()->material = sky;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetLocalEulerAngles({90, 0, 0}); // shining straight down
    Light* light = sun->AddComponent<Light>();
    light->color = Color(1, 0.5f, 0.25f, 1);
    light->intensity = 2;

    BuildSceneDrawList(camera, 720, 1280, list);
    EXPECT_TRUE(list.drawSky);
    EXPECT_EQ(list.skyTop, Color(0.1f, 0.2f, 0.9f, 1));
    EXPECT_EQ(list.skyBottom, Color(0.9f, 0.6f, 0.3f, 1));
    ASSERT_TRUE(list.hasLight);
    // A turn of 90 degrees about x takes the forward direction from +z to -y. The tolerance allows
    // for rounding in the rotation.
    EXPECT_NEAR(list.lightDirection.y, -1, 1e-5f);
    // Intensity multiplies red, green and blue but not alpha: 1, 0.5 and 0.25 times 2 give 2, 1
    // and 0.5. The red of 2 shows that the result is not clamped to 1.
    EXPECT_EQ(list.lightColor, Color(2, 1, 0.5f, 1));

    // The Skybox is still attached here, so the clear flag alone has to switch the sky off.
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0, 0, 0, 1);
    BuildSceneDrawList(camera, 720, 1280, list);
    EXPECT_FALSE(list.drawSky);
    EXPECT_EQ(list.clearColor, Color(0, 0, 0, 1));

    // Building without a camera is allowed; callers can tell from hasCamera that there is no view
    // to draw.
    BuildSceneDrawList(nullptr, 720, 1280, list);
    EXPECT_FALSE(list.hasCamera);
    EXPECT_TRUE(list.opaque.empty());
}

TEST_F(DrawList, ParticlesBecomeCameraFacingQuadsAmongTheTransparentItems)
{
    // The depths 4 and 30 lie on either side of the burst at 12, so the particles must be sorted
    // in between the cubes, not put before or after them all.
    std::vector<GameObject*> all{cubeAt("near", 4, glass), cubeAt("far", 30, glass)};
    GameObject* fx = GameObject::Create("Burst");
    fx->transform().localPosition = Vector3(0, 0, 12);
    auto* ps = fx->AddComponent<ParticleSystem>();
    // Stopping first leaves Emit as the source of the particles, which makes the vertex count
    // exact. With no speed and no radius they also stay at the emitter's position.
    ps->Stop(true);
    ps->startSpeed = 0.0f;
    ps->startSize = 2.0f;
    ps->shapeRadius = 0;
    ps->startColor = Color(1, 0.5f, 0, 1);
    ps->Emit(3);

    BuildSceneDrawList(camera, 720, 1280, list);
    EXPECT_EQ(names(list.transparent, all), (std::vector<std::string>{"far", "particles", "near"}));
    // Three particles with four corners each make 12 vertices. This is an ASSERT because the lines
    // below index into the vector.
    ASSERT_EQ(list.particleVertices.size(), 12u);
    // Vertices 0 and 2 are opposite corners of the first quad, so their difference gives its full
    // width and height.
    const ParticleVertex& a = list.particleVertices[0];
    const ParticleVertex& c = list.particleVertices[2];
    // Facing a camera that looks along +z: the quad spans x and y, 2 units wide, at z 12.
    EXPECT_NEAR(c.x - a.x, 2, 1e-4f);
    EXPECT_NEAR(c.y - a.y, 2, 1e-4f);
    EXPECT_NEAR(a.z, 12, 1e-4f);
    EXPECT_NEAR(a.g, 0.5f, 1e-6f);
}

TEST_F(DrawList, OpaqueCopiesThatLookAlikeShareOneDrawWithTheirOwnColours)
{
    // 200 cubes, each with its own colour and glow: one draw, its copies front to back.
    for (int i = 0; i < 200; ++i) {
        // Created from z 200 down to z 1, so the sort has to turn the whole row around.
        GameObject* g = cubeAt("tile", static_cast<float>(200 - i), opaque);
        // material() gives this renderer a material of its own, so the colours set below do not
        // spread to the other cubes.
        Material& own = g->GetComponent<MeshRenderer>()->material();
        own.SetMainColor(Color(static_cast<float>(i) / 200, 0.5f, 0.25f, 1));
        own.SetEmission(Color(0, 0, static_cast<float>(i) / 400, 1));
    }
    BuildSceneDrawList(camera, 720, 1280, list);
    ASSERT_EQ(list.opaque.size(), 200u);
    ASSERT_EQ(list.opaqueBatches.size(), 1u);
    const SceneBatch& batch = list.opaqueBatches[0];
    ASSERT_EQ(batch.instanceCount, 200u);
    for (uint32_t k = 0; k < batch.instanceCount; ++k) {
        // Batches index into one common instance array, so k has to be offset by firstInstance.
        const MeshInstance& in = list.instances[batch.firstInstance + k];
        // Element 14 of the column-major matrix is the z translation. For k = 0 it is 1, the cube
        // made last with i = 199, whose red is 199/200 = 0.995.
        EXPECT_FLOAT_EQ(in.model[14], static_cast<float>(k + 1)); // z of the k-th nearest
        // The k-th instance must belong to the k-th opaque item; otherwise cubes would swap
        // colours inside the shared draw.
        EXPECT_FLOAT_EQ(in.color[0], list.opaque[k].material->color().r);
        EXPECT_FLOAT_EQ(in.emission[2], list.opaque[k].material->emission().b);
    }
}

TEST_F(DrawList, CopiesDrawApartWhenTheirMaterialsDifferInMoreThanColour)
{
    // The lambda runs at once and yields one white texel, four bytes for a 1 by 1 texture.
    auto textured = [] {
        auto t = std::make_shared<Texture2D>();
        t->width = t->height = 1;
        t->rgba = {255, 255, 255, 255};
        return t;
    }();
    struct Case {
        const char* name;
        std::function<void(Material&)> change;
        bool apart;
    };
    const std::vector<Case> cases{
        {"colour", [](Material& m) { m.SetMainColor(Color(0, 1, 0, 1)); }, false},
        {"emission", [](Material& m) { m.SetEmission(Color(1, 0, 0, 1)); }, false},
        {"unlit", [](Material& m) { m.shader = ShaderKind::Unlit; }, true},
        {"texture", [&](Material& m) { m.mainTexture = textured; }, true},
        {"no fog", [](Material& m) { m.fog = false; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Clear();
        // Clearing the World also removes the camera made in SetUp, so the pointer has to be
        // renewed before the next build.
        camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        cubeAt("a", 5, opaque);
        cubeAt("b", 6, opaque);
        // Changing the cube's own material leaves the shared opaque one untouched, so no case
        // leaks into the next. The changed cube is the farthest, which keeps a and b next to each
        // other.
        c.change(cubeAt("c", 7, opaque)->GetComponent<MeshRenderer>()->material());
        BuildSceneDrawList(camera, 720, 1280, list);
        EXPECT_EQ(list.opaqueBatches.size(), c.apart ? 2u : 1u);
    }
    // Gradients share a draw only with the same two colours.
    World::Clear();
    camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    auto gradient = std::make_shared<Material>("Backdrop", Color(), ShaderKind::Gradient);
    gradient->SetColor("Color_Top", Color(0, 0, 1, 1));
    cubeAt("a", 5, gradient);
    // The clone is a different object with equal values, so sharing a draw must depend on what a
    // material holds, not on its address.
    cubeAt("b", 6, gradient->Clone());
    cubeAt("c", 7, gradient)
        ->GetComponent<MeshRenderer>()
        ->material()
        .SetColor("Color_Top", Color(1, 0, 0, 1));
    BuildSceneDrawList(camera, 720, 1280, list);
    // a and b form one draw, and c with its red top colour forms the other.
    EXPECT_EQ(list.opaqueBatches.size(), 2u);
    // Another mesh is another draw.
    CreatePrimitive(PrimitiveType::Sphere, "ball", nullptr, gradient)->transform().localPosition =
        Vector3(0, 0, 8);
    BuildSceneDrawList(camera, 720, 1280, list);
    EXPECT_EQ(list.opaqueBatches.size(), 3u);
}

// Merging may not disturb the far-to-near order that blending depends on, so equal cubes on either
// side of the ball stay in separate draws.
TEST_F(DrawList, TransparentDrawsKeepTheOrderAndMergeOnlyNeighbours)
{
    // Far to near: cube 20, cube 15, ball 10, cube 8, cube 3: the ball parts the cubes.
    std::vector<GameObject*> all{cubeAt("c20", 20, glass), cubeAt("c15", 15, glass), cubeAt("c8", 8, glass),
                                 cubeAt("c3", 3, glass)};
    CreatePrimitive(PrimitiveType::Sphere, "ball", nullptr, glass)->transform().localPosition =
        Vector3(0, 0, 10);
    BuildSceneDrawList(camera, 720, 1280, list);
    ASSERT_EQ(list.transparentBatches.size(), 3u);
    std::vector<uint32_t> counts;
    std::vector<float> zs;
    for (const SceneBatch& b : list.transparentBatches) {
        counts.push_back(b.instanceCount);
        // Reading the batches in turn, and the instances within each, gives the real drawing order
        // across all draws.
        for (uint32_t k = 0; k < b.instanceCount; ++k)
            zs.push_back(list.instances[b.firstInstance + k].model[14]);
    }
    // The groups are the cubes at 20 and 15, the ball at 10, and the cubes at 8 and 3.
    EXPECT_EQ(counts, (std::vector<uint32_t>{2, 1, 2}));
    EXPECT_EQ(zs, (std::vector<float>{20, 15, 10, 8, 3}));
}

TEST_F(DrawList, NeighbouringParticleSystemsOfOneBlendAreOneRunInDrawOrder)
{
    // Makes a burst whose particles stay at depth z, so that its depth, blend, count and colour
    // are the things that tell it from another.
    auto burst = [](float z, ParticleBlend blend, int count, Color colour) {
        GameObject* fx = GameObject::Create("Burst");
        fx->transform().localPosition = Vector3(0, 0, z);
        auto* ps = fx->AddComponent<ParticleSystem>();
        ps->Stop(true);
        ps->startSpeed = 0.0f;
        ps->shapeRadius = 0;
        ps->blend = blend;
        ps->startColor = colour;
        ps->Emit(count);
        return ps;
    };
    // Made near to far, drawn far to near: the quads are laid out in the order they are drawn.
    burst(5, ParticleBlend::Alpha, 2, Color(1, 0, 0, 1));
    burst(10, ParticleBlend::Alpha, 3, Color(0, 1, 0, 1));
    BuildSceneDrawList(camera, 720, 1280, list);
    ASSERT_EQ(list.transparentBatches.size(), 1u);
    EXPECT_EQ(list.transparentBatches[0].firstQuad, 0u);
    // The 3 quads at z 10 and the 2 at z 5 join into one run of 5, which at four corners each
    // makes the 20 vertices checked next.
    EXPECT_EQ(list.transparentBatches[0].quadCount, 5u);
    ASSERT_EQ(list.particleVertices.size(), 20u);
    EXPECT_FLOAT_EQ(list.particleVertices[0].g, 1);  // the far, green one first
    EXPECT_FLOAT_EQ(list.particleVertices[19].r, 1); // the near, red one last

    // Another blend between them parts the run; a glass cube too.
    burst(7, ParticleBlend::Additive, 1, Color(0, 0, 1, 1));
    BuildSceneDrawList(camera, 720, 1280, list);
    // From far to near: alpha at 10, additive at 7, alpha at 5. The two alpha bursts are no longer
    // neighbours, so they cannot share a run.
    EXPECT_EQ(list.transparentBatches.size(), 3u);
    cubeAt("glass", 8.5f, glass);
    BuildSceneDrawList(camera, 720, 1280, list);
    // The glass cube at 8.5 falls between the alpha burst at 10 and the additive one at 7 and adds
    // a mesh draw of its own.
    EXPECT_EQ(list.transparentBatches.size(), 4u);
}
