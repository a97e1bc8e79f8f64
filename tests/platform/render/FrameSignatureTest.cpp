// The frame's signature: the same for a frame built again from an unchanged scene, different for
// every change a player could see (UI triangles, textures redrawn in place, clips, the camera, a
// material's colour, a mesh reshaped, particles, the window's size).
#include "platform/render/FrameSignature.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneDrawList.h"
#include "platform/render/UIDrawList.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// The fixture sets up one camera, one cube and one UI quad, small enough that each case can change
// a single thing. The cube lives in the World and the quad in the fixture's own UI list. Scene
// changes therefore reach the signature through a rebuild of the draw list, while UI changes are
// read straight from the list.
class FrameSignatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameObject::Create("Main Camera")->AddComponent<Camera>();
        material = std::make_shared<Material>("Tile", Color(0.2f, 0.6f, 0.9f));
        cube = CreatePrimitive(PrimitiveType::Cube, "Tile", nullptr, material);
        cube->transform().localPosition = Vector3(0, 0, 6);
        texture = Texture2D::Solid(4, 4, 0xFFFFFFFF);
        for (auto [x, y] : {std::pair{10.0f, 10.0f}, {110.0f, 10.0f}, {110.0f, 60.0f}, {10.0f, 60.0f}})
            ui.vertices.push_back({x, y, 0, 0, 1, 1, 1, 1});
        // Both triangles use corners 0 and 2, so a change to vertex 2 touches the whole quad. The
        // command's indexCount of 6 has to cover these six indices.
        ui.indices = {0, 1, 2, 0, 2, 3};
        UIDrawCommand command;
        command.texture = texture;
        command.indexCount = 6;
        ui.commands.push_back(command);
    }
    void TearDown() override { World::Clear(); }

    uint64_t signature(int width = 720, int height = 1280)
    {
        // Building again on each call lets a change to the cube, its material or the camera show
        // up, and proves that the rebuild itself does not alter the result.
        BuildSceneDrawList(Camera::main(), width, height, scene);
        return FrameSignature(scene, &ui, width, height);
    }

    std::shared_ptr<Material> material;
    GameObject* cube = nullptr;
    std::shared_ptr<Texture2D> texture;
    SceneDrawList scene;
    UIDrawList ui;
};

} // namespace

TEST_F(FrameSignatureTest, AnUnchangedFrameKeepsItsSignatureAndEverySeenChangeAltersIt)
{
    const uint64_t still = signature();
    EXPECT_EQ(signature(), still);
    // A null UI list is accepted and must not count the same as the list with the quad. The scene
    // is the one left by the call above.
    EXPECT_NE(FrameSignature(scene, nullptr, 720, 1280), still);

    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The changes pile up and are never undone, so their order matters: the reshaping case edits
    // the mesh that the case before it put on the cube.
    const std::vector<Case> cases{
        {"a UI vertex fades", [&] { ui.vertices[2].a = 0.5f; }},
        {"a UI quad moves by a pixel", [&] { ui.vertices[0].x += 1; }},
        {"a text is drawn again into its texture", [&] { texture->MarkChanged(); }},
        {"a UI run is clipped", [&] { ui.commands[0].clip = true; }},
        {"the camera moves", [&] { Camera::main()->transform().localPosition.y += 0.01f; }},
        {"a tile changes colour", [&] { material->SetMainColor(Color(1, 0, 0)); }},
        {"a tile glows", [&] { material->SetEmission(Color(0.3f, 0.3f, 0.3f)); }},
        {"a tile turns",
         [&] {
             cube->transform().SetLocalEulerAngles({0, 10, 0});
         }},
        {"a tile takes another mesh", [&] { cube->GetComponent<MeshRenderer>()->mesh = Mesh::CreateCube(); }},
        {"its mesh is reshaped",
         [&] {
             const std::shared_ptr<Mesh>& mesh = cube->GetComponent<MeshRenderer>()->mesh;
             mesh->vertices[0].y += 0.2f;
             // The renderer still holds the same mesh object after the edit, so MarkChanged
             // announces the new contents, as it does for the redrawn texture.
             mesh->MarkChanged();
         }},
    };
    uint64_t previous = signature();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        const uint64_t now = signature();
        EXPECT_NE(now, previous);
        EXPECT_EQ(signature(), now); // and steady again once nothing more changes
        // The next case is compared with this state, not with the first frame, so an earlier
        // change cannot pass for a later one.
        previous = now;
    }
    // Swapping the sides keeps the number of pixels the same, so the shape of the window has to
    // count, not just its area.
    EXPECT_NE(signature(1280, 720), previous);
}
