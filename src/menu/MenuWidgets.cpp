// MenuWidgets: labels never catch the pointer, so a tap on a label reaches the control under it.
#include "menu/MenuWidgets.h"

#include "app/store/Language.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace MenuWidgets {

// The menu scene passes a null parent for its Canvas, so parent is not required here.
GameObject* uiObject(const std::string& name, Transform* parent)
{
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

// raycastTarget is left untouched, so a purely decorative image has to be switched off by its
// caller, as the menu scene does for its backdrop and bands.
Image* image(const std::string& name, Transform* parent, Color color)
{
    GameObject* go = uiObject(name, parent);
    Image* img = go->AddComponent<Image>();
    img->color = color;
    return img;
}

Text* label(Transform* parent, const std::string& name, const std::string& value, int size, Color color,
            TextAnchor anchor)
{
    GameObject* go = uiObject(name, parent);
    // Insets of 28 at the sides and 10 above and below keep the text off the parent's edges.
    RectTransform::Of(*go)->Stretch({28, 10}, {28, 10});
    Text* t = go->AddComponent<Text>();
    t->text = value;
    t->fontSize = size;
    t->color = color;
    t->alignment = anchor;
    t->wrap = false;
    t->raycastTarget = false;
    return t;
}

// Sets neither text nor position; until the caller does both, the label shows nothing useful.
Text* text(Transform* parent, const std::string& name, int size, FontStyle style, Color color,
           TextAnchor anchor)
{
    GameObject* go = uiObject(name, parent);
    Text* t = go->AddComponent<Text>();
    t->fontSize = size;
    t->fontStyle = style;
    t->color = color;
    t->alignment = anchor;
    t->wrap = false;
    t->raycastTarget = false;
    return t;
}

Color rgba(int r, int g, int b, int a)
{
    // Dividing by a float keeps the fraction: 120 becomes about 0.47. Values are not clamped, so
    // they must already lie in 0 to 255.
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

GameObject* rimmedCard(Transform* parent, const std::string& name, Vector2 size, float inset, Color rim,
                       Color card)
{
    GameObject* root = GameObject::Create(name, parent);
    RectTransform::Of(*root)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    Image* back = root->AddComponent<Image>();
    // The outer corner is larger by the inset so the rim keeps an even width round the curve: an
    // inset of 3 gives radii 27 and 24. A fractional inset is cut to a whole number for the radius
    // only.
    back->sprite = ShapeSprites::RoundedRect(24 + static_cast<int>(inset));
    back->type = Image::Type::Sliced;
    back->color = rim;
    back->raycastTarget = false;
    GameObject* fill = GameObject::Create("Card", &root->transform());
    RectTransform::Of(*fill)->Stretch({inset, inset}, {inset, inset});
    Image* fillImage = fill->AddComponent<Image>();
    fillImage->sprite = ShapeSprites::RoundedRect(24);
    fillImage->type = Image::Type::Sliced;
    fillImage->color = card;
    fillImage->raycastTarget = false;
    return root;
}

Text* languageLabel(Transform* parent, const std::string& name, const std::string& key, int size, Color color,
                    TextAnchor anchor)
{
    // The label starts empty and gets its text from Refresh, which therefore has to come after the
    // key is set.
    Text* t = label(parent, name, "", size, color, anchor);
    Language* language = t->gameObject().AddComponent<Language>();
    language->key = key;
    language->Refresh();
    return t;
}

} // namespace MenuWidgets
