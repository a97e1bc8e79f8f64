// Material: how a mesh or a particle looks. Colours and numbers are kept by property name, the way
// the game's scenes address them ("_Color", "Color_Top", "Color_Bottom", "Color_40147E0F", ...); a
// material is shared by every renderer that holds it until one asks for its own instance.
#pragma once

#include "platform/core/Math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct Texture2D;

enum class ShaderKind {
    Lit,     // lambert diffuse from the scene's light plus ambient, emission added
    Unlit,   // the main colour as it is
    Gradient // a vertical blend from "Color_Bottom" to "Color_Top" (skies and backdrops)
};

enum class BlendMode { Opaque, Transparent, Additive };

class Material {
public:
    explicit Material(std::string materialName = "Material", Color mainColor = Color(1, 1, 1, 1),
                      ShaderKind kind = ShaderKind::Lit);
    // A copy with its own properties (what a renderer's `material()` hands out).
    std::shared_ptr<Material> Clone() const;

    std::string name;
    ShaderKind shader = ShaderKind::Lit;
    BlendMode blendMode = BlendMode::Opaque;
    // The colour property the shader reads as its base colour. The ground's shader, for one,
    // takes its colour from "Color_40147E0F".
    std::string mainColorProperty = "_Color";
    std::shared_ptr<Texture2D> mainTexture;
    bool fog = true; // whether the scene's fog applies

    void SetColor(std::string_view property, const Color& value);
    // A property never set reads as transparent black.
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    Color color() const { return GetColor(mainColorProperty); }
    void SetMainColor(const Color& value) { SetColor(mainColorProperty, value); }
    Color emission() const { return GetColor("_EmissionColor"); }
    void SetEmission(const Color& value) { SetColor("_EmissionColor", value); }
    bool isTransparent() const { return blendMode != BlendMode::Opaque; }

private:
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;
};

} // namespace platform
