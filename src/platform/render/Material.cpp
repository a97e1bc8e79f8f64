// Material: named colour and number properties.
#include "platform/render/Material.h"

namespace platform {

Material::Material(std::string materialName, Color mainColor, ShaderKind kind)
    : name(std::move(materialName)), shader(kind)
{
    // The key is fixed, while color() reads mainColorProperty. Once that names another property,
    // color() gives transparent black until the new one is set.
    colors["_Color"] = mainColor;
    // Both ends start equal, so the gradient looks flat until one of them is changed.
    if (kind == ShaderKind::Gradient) {
        colors["Color_Top"] = mainColor;
        colors["Color_Bottom"] = mainColor;
    }
}

std::shared_ptr<Material> Material::Clone() const
{
    // The blank colour passed here is replaced when the whole colour map is copied below. The
    // texture pointer is copied too, so both materials use one texture.
    auto copy = std::make_shared<Material>(name, Color(), shader);
    copy->blendMode = blendMode;
    copy->mainColorProperty = mainColorProperty;
    copy->mainTexture = mainTexture;
    copy->fog = fog;
    copy->colors = colors;
    copy->floats = floats;
    copy->name = name + " (Instance)";
    return copy;
}

void Material::SetColor(std::string_view property, const Color& value)
{
    // The maps compare with std::less<>, so a string_view is looked up directly and a std::string
    // is built only on first insertion.
    auto it = colors.find(property);
    if (it == colors.end())
        colors.emplace(std::string(property), value);
    else
        it->second = value;
}

Color Material::GetColor(std::string_view property) const
{
    auto it = colors.find(property);
    return it == colors.end() ? Color(0, 0, 0, 0) : it->second;
}

void Material::SetFloat(std::string_view property, float value)
{
    auto it = floats.find(property);
    if (it == floats.end())
        floats.emplace(std::string(property), value);
    else
        it->second = value;
}

float Material::GetFloat(std::string_view property) const
{
    auto it = floats.find(property);
    return it == floats.end() ? 0.0f : it->second;
}

bool Material::HasProperty(std::string_view property) const
{
    return colors.find(property) != colors.end() || floats.find(property) != floats.end();
}

} // namespace platform
