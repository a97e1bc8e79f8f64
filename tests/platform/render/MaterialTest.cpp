// Materials: named colour and number properties, and shared versus per-renderer instances.
#include "platform/render/Material.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

using namespace platform;

// Checks that a material stores values under free-form names and that renderers share one until a
// private copy is requested. Reading a name that was not set gives zeros, so HasProperty is the
// way to tell unset from zero. MeshRenderer::material() makes the copy on first use and puts it in
// that renderer's sharedMaterial, while reading sharedMaterial leaves the sharing intact.
TEST(Material, ColoursAndNumbersByPropertyName)
{
    Material sky("Sky", Color(1, 1, 1, 1), ShaderKind::Gradient);
    // The gradient shader kind brings these two names with it, before any colour is set.
    EXPECT_TRUE(sky.HasProperty("Color_Top"));
    EXPECT_TRUE(sky.HasProperty("Color_Bottom"));
    sky.SetColor("Color_Top", Color::FromHex(0x3366CC));
    sky.SetColor("Color_Bottom", Color(1, 0.5f, 0, 1));
    EXPECT_EQ(sky.GetColor("Color_Top"), Color::FromHex(0x3366CC));
    EXPECT_EQ(sky.GetColor("Color_Bottom"), Color(1, 0.5f, 0, 1));

    Material ground("Ground");
    EXPECT_FALSE(ground.HasProperty("Color_40147E0F"));
    // An unknown colour reads as zero in all four channels, alpha included, and the read is no
    // error.
    EXPECT_EQ(ground.GetColor("Color_40147E0F"), Color(0, 0, 0, 0));
    // Redirects SetMainColor and color() to this name, so setting the main colour is what creates
    // the property.
    ground.mainColorProperty = "Color_40147E0F";
    ground.SetMainColor(Color(0.2f, 0.8f, 0.4f, 1));
    EXPECT_TRUE(ground.HasProperty("Color_40147E0F"));
    EXPECT_EQ(ground.color(), Color(0.2f, 0.8f, 0.4f, 1));

    EXPECT_FALSE(ground.HasProperty("_Glossiness"));
    EXPECT_FLOAT_EQ(ground.GetFloat("_Glossiness"), 0.0f);
    ground.SetFloat("_Glossiness", 0.3f);
    EXPECT_TRUE(ground.HasProperty("_Glossiness"));
    EXPECT_FLOAT_EQ(ground.GetFloat("_Glossiness"), 0.3f);

    ground.SetEmission(Color(0.1f, 0.1f, 0.1f, 1));
    EXPECT_EQ(ground.emission(), Color(0.1f, 0.1f, 0.1f, 1));
}

TEST(Material, ARendererGetsItsOwnInstanceOnlyWhenItAsks)
{
    auto shared = std::make_shared<Material>("Tiles", Color(1, 0, 0, 1));
    GameObject* a = CreatePrimitive(PrimitiveType::Cube, "A", nullptr, shared);
    GameObject* b = CreatePrimitive(PrimitiveType::Cube, "B", nullptr, shared);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();

    // Recolouring the shared material shows on both.
    shared->SetMainColor(Color(0, 1, 0, 1));
    EXPECT_EQ(ra->sharedMaterial->color(), Color(0, 1, 0, 1));
    EXPECT_EQ(rb->sharedMaterial->color(), Color(0, 1, 0, 1));

    // A's own instance starts as a copy and then goes its own way.
    Material& own = ra->material();
    EXPECT_EQ(own.color(), Color(0, 1, 0, 1));
    own.SetMainColor(Color(0, 0, 1, 1));
    // A second call must return the same instance; a new copy on each call would lose the blue
    // just set.
    EXPECT_EQ(&ra->material(), &own);
    EXPECT_EQ(shared->color(), Color(0, 1, 0, 1));
    EXPECT_EQ(rb->sharedMaterial.get(), shared.get());
    // The renderer now points at its copy even through sharedMaterial, so later changes to the
    // original no longer reach A.
    EXPECT_NE(ra->sharedMaterial.get(), shared.get());
    World::Clear();
}
