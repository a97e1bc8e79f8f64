// The CPU-side frame: what is drawn, in what order, and what is left out.
#include "platform/render/SceneDrawList.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds draw lists from small scenes without a window and inspects the result. cubeAt places
// cubes at chosen depths in front of a camera at the origin looking along +z, BuildSceneDrawList
// fills the fixture's list, and names turns its items back into object names so that order can be
// compared as text. The same list is filled again within a test, so a build has to replace what
// the previous one left.
GameObject* cubeAt(const char* name, float z, const std::shared_ptr<Material>& m)
{
    GameObject* g = CreatePrimitive(PrimitiveType::Cube, name, nullptr, m);
    g->transform().localPosition = Vector3(0, 0, z);
    return g;
}

// Draw items carry no object, so they are matched by position: the fourth column of the model
// matrix is the translation, compared exactly with the object's world position. Objects therefore
// need distinct positions, or one item yields several names. An item whose object is not in the
// given list adds nothing.
std::vector<std::string> names(const std::vector<SceneDrawItem>& items,
                               const std::vector<GameObject*>& objects)
{
    std::vector<std::string> out;
    for (const SceneDrawItem& item : items) {
        if (item.isParticles()) {
            // Particle items have no mesh object to match, so a fixed word marks their place in
            // the order.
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

class DrawList : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameObject* cam = GameObject::Create("Main Camera");
        camera = cam->AddComponent<Camera>();
        opaque = std::make_shared<Material>("Opaque");
        glass = std::make_shared<Material>("Glass", Color(1, 1, 1, 0.5f));
        // Items with this mode go to the transparent list, the rest to the opaque one.
        glass->blendMode = BlendMode::Transparent;
    }
    void TearDown() override { World::Clear(); }
    Camera* camera = nullptr;
    std::shared_ptr<Material> opaque, glass;
    SceneDrawList list;
};

} // namespace

TEST_F(DrawList, OpaqueFrontToBackTransparentBackToFront)
{
    std::vector<GameObject*> all{cubeAt("o10", 10, opaque), cubeAt("o5", 5, opaque),
                                 cubeAt("o20", 20, opaque), cubeAt("t3", 3, glass),
                                 cubeAt("t15", 15, glass),  cubeAt("t8", 8, glass)};
    BuildSceneDrawList(camera, 720, 1280, list);
    // Opaque cubes go nearest first so that hidden pixels behind them can be rejected by depth,
    // while blended ones go farthest first because they mix with what is already drawn.
    EXPECT_EQ(names(list.opaque, all), (std::vector<std::string>{"o5", "o10", "o20"}));
    EXPECT_EQ(names(list.transparent, all), (std::vector<std::string>{"t15", "t8", "t3"}));

    // A higher sorting order draws later whatever its depth.
    all[3]->GetComponent<MeshRenderer>()->sortingOrder = -1;
    // The orders are now -1 for t3, 0 for t8 and 1 for t15, exactly the reverse of the depth
    // order, so depth can no longer explain the result.
    all[4]->GetComponent<MeshRenderer>()->sortingOrder = 1;
    BuildSceneDrawList(camera, 720, 1280, list);
    EXPECT_EQ(names(list.transparent, all), (std::vector<std::string>{"t3", "t8", "t15"}));
}

TEST_F(DrawList, HiddenAndOutOfViewMeshesAreLeftOut)
{
    std::vector<GameObject*> all{cubeAt("seen", 10, opaque), cubeAt("behind", -10, opaque),
                                 cubeAt("inactive", 12, opaque), cubeAt("disabled", 14, opaque),
                                 cubeAt("far", 5000, opaque)};
    // Kept out of the name list, so names would pass over it if it were drawn; the culled count is
    // what covers it.
    GameObject* side = cubeAt("aside", 10, opaque);
    side->transform().localPosition = Vector3(200, 0, 10);
    all[2]->SetActive(false);
    all[3]->GetComponent<MeshRenderer>()->SetEnabled(false);
    BuildSceneDrawList(camera, 720, 1280, list);
    EXPECT_EQ(names(list.opaque, all), (std::vector<std::string>{"seen"}));
    // Behind, far and aside were tested against the view and rejected. Inactive and disabled ones
    // are left out earlier and are not counted.
    EXPECT_EQ(list.culled, 3);
}

TEST_F(DrawList, CameraSkyAndLightAreCarriedOver)
{
    auto sky = std::make_shared<Material>("Sky", Color(), ShaderKind::Gradient);
    sky->SetColor("Color_Top", Color(0.1f, 0.2f, 0.9f, 1));
    sky->SetColor("Color_Bottom", Color(0.9f, 0.6f, 0.3f, 1));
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
    EXPECT_NEAR(list.lightDirection.y, -1, 1e-5f);
    // Intensity is already multiplied in: (1, 0.5, 0.25) * 2 = (2, 1, 0.5). Alpha stays 1, and
    // values above 1 are kept.
    EXPECT_EQ(list.lightColor, Color(2, 1, 0.5f, 1));

    // The Skybox is still attached, so this shows that the clear flags decide whether it is drawn.
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0, 0, 0, 1);
    BuildSceneDrawList(camera, 720, 1280, list);
    EXPECT_FALSE(list.drawSky);
    EXPECT_EQ(list.clearColor, Color(0, 0, 0, 1));

    // With no camera the list is still emptied, so nothing from the previous build remains to be
    // drawn.
    BuildSceneDrawList(nullptr, 720, 1280, list);
    EXPECT_FALSE(list.hasCamera);
    EXPECT_TRUE(list.opaque.empty());
}

TEST_F(DrawList, ParticlesBecomeCameraFacingQuadsAmongTheTransparentItems)
{
    std::vector<GameObject*> all{cubeAt("near", 4, glass), cubeAt("far", 30, glass)};
    GameObject* fx = GameObject::Create("Burst");
    fx->transform().localPosition = Vector3(0, 0, 12);
    auto* ps = fx->AddComponent<ParticleSystem>();
    // The system starts playing when it is added. Stopped, it holds just the three particles
    // emitted below.
    ps->Stop(true);
    ps->startSpeed = 0.0f;
    ps->startSize = 2.0f;
    // No radius and no speed keep all three at the emitter, so vertex positions can be predicted.
    ps->shapeRadius = 0;
    ps->startColor = Color(1, 0.5f, 0, 1);
    ps->Emit(3);

    BuildSceneDrawList(camera, 720, 1280, list);
    // The whole system sorts as a single item by its depth: 12 lies between 30 and 4.
    EXPECT_EQ(names(list.transparent, all), (std::vector<std::string>{"far", "particles", "near"}));
    // Three particles with four corners each.
    ASSERT_EQ(list.particleVertices.size(), 12u);
    const ParticleVertex& a = list.particleVertices[0];
    // Corners 0 and 2 are diagonally opposite, so their difference gives width and height
    // together.
    const ParticleVertex& c = list.particleVertices[2];
    // Facing a camera that looks along +z: the quad spans x and y, 2 units wide, at z 12.
    EXPECT_NEAR(c.x - a.x, 2, 1e-4f);
    EXPECT_NEAR(c.y - a.y, 2, 1e-4f);
    EXPECT_NEAR(a.z, 12, 1e-4f);
    EXPECT_NEAR(a.g, 0.5f, 1e-6f);
}
