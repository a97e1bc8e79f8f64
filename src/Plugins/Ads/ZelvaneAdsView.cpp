// ZelvaneAdsView: built in code; positions are canvas units from the bottom left of the 720 by 1280
// design, so scripted touches can find the buttons; a wide window places the same parts in two columns.
#include "Plugins/Ads/ZelvaneAdsView.h"

#include "platform/core/GameObject.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutSwitch.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Plugins::Ads {

using namespace platform;

namespace {

// Builds the full-screen ad as a tree of objects and returns its root with no click handlers
// attached. The install and policy captions are filled in here, while pictures, name, description
// and countdown start empty. One helper makes a rectangle at a fixed spot, another turns such a
// rectangle into a button, and a third adds a caption to an object that already exists. The parts
// are found by object name and path, so names and nesting are as much a contract as the signature.
const Color kBack(0.05f, 0.06f, 0.10f, 1);
const Color kBox(0, 0, 0, 1);
const Color kInk(1, 1, 1, 1);
const Color kInkSoft(0.78f, 0.81f, 0.92f, 1);
const Color kInstall(0.20f, 0.72f, 0.38f, 1);
const Color kCloseBack(1, 1, 1, 0.16f);
constexpr int kSortingOrder = 2900; // above the game's dialogs and toast

// The anchor is the parent's bottom left corner and the pivot is the part's own middle, so the
// icon at {120, 340} with size 150 covers x 45 to 195 and y 265 to 415.
GameObject* part(const std::string& name, GameObject* parent, Vector2 centre, Vector2 size)
{
    GameObject* go = GameObject::Create(name, &parent->transform());
    RectTransform::Of(*go)->Place({0, 0}, {0.5f, 0.5f}, centre, size);
    return go;
}

Text* text(GameObject* go, int size, FontStyle style, Color color, TextAnchor anchor)
{
    Text* t = go->AddComponent<Text>();
    t->fontSize = size;
    t->fontStyle = style;
    t->color = color;
    t->alignment = anchor;
    // Captions let touches through, so a tap on a label reaches the button behind it.
    t->raycastTarget = false;
    return t;
}

GameObject* button(const std::string& name, GameObject* parent, Vector2 centre, Vector2 size, Color color)
{
    GameObject* go = part(name, parent, centre, size);
    Image* back = go->AddComponent<Image>();
    back->sprite = ShapeSprites::RoundedRect(24);
    // Slicing keeps the corners at their own size, so one sprite serves both the 480 by 100 and
    // the 90 by 90 button.
    back->type = Image::Type::Sliced;
    back->color = color;
    go->AddComponent<Button>()->targetGraphic = back;
    return go;
}

// A wide window: the picture or video on the left, the app's icon, name, text and buttons on the
// right, the close button and its countdown in the window's top-right corner.
void placeForWideWindows(GameObject& root, GameObject& ad)
{
    struct Spot {
        const char* path;
        Vector2 centre; // from the middle of the window
    };
    LayoutSwitch& layout = LayoutSwitch::On(root);
    for (const Spot& spot : {Spot{"BoxVideo", {-380, 0}}, Spot{"Info/Icon", {150, 150}},
                             Spot{"Info/Name", {490, 190}}, Spot{"Info/Description", {490, 90}},
                             Spot{"Info/ButtonInstall", {380, -110}}, Spot{"Info/ButtonPolicy", {380, -230}}})
        if (Transform* part = ad.transform().Find(spot.path))
            layout.Wide(*RectTransform::Of(part->gameObject()),
                        [at = spot.centre](RectTransform& rect, const ScreenLayout&) {
                            rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
                            rect.SetAnchoredPosition(at);
                        });
    if (Transform* close = ad.transform().Find("Info/ButtonClose"))
        layout.Wide(*RectTransform::Of(close->gameObject()), [](RectTransform& rect, const ScreenLayout&) {
            rect.SetAnchors({1, 1}, {1, 1});
            rect.SetAnchoredPosition({-70, -70});
        });
}

} // namespace

GameObject* BuildZelvaneAdsView(const std::string& installText, const std::string& policyText)
{
    GameObject* root = GameObject::Create("ZelvaneAds720x1280");
    GameObject::DontDestroyOnLoad(root);
    RectTransform::Of(*root);
    root->AddComponent<Canvas>()->sortingOrder = kSortingOrder;

    GameObject* ad = GameObject::Create("Ad", &root->transform());
    RectTransform::Of(*ad)->Stretch();
    ad->AddComponent<Image>()->color = kBack; // takes every touch meant for the game below

    GameObject* box = part("BoxVideo", ad, {360, 820}, {720, 720});
    box->AddComponent<Image>()->color = kBox;
    GameObject* fixWidth = part("FixWidth", box, {360, 360}, {720, 405});
    RectTransform::Of(*fixWidth)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {720, 405});
    GameObject* picture = GameObject::Create("Image", &fixWidth->transform());
    RectTransform::Of(*picture)->Stretch();
    Image* pictureImage = picture->AddComponent<Image>();
    pictureImage->preserveAspect = true;
    pictureImage->color = Color(1, 1, 1, 0); // clear until a picture arrives
    pictureImage->raycastTarget = false;
    GameObject* video = GameObject::Create("Video", &fixWidth->transform());
    RectTransform::Of(*video)->Stretch();
    GameObject* player = GameObject::Create("VideoPlayer", &video->transform());
    RectTransform::Of(*player)->Stretch();

    GameObject* info = GameObject::Create("Info", &ad->transform());
    RectTransform::Of(*info)->Stretch();
    GameObject* icon = part("Icon", info, {120, 340}, {150, 150});
    GameObject* iconImage = GameObject::Create("Image", &icon->transform());
    RectTransform::Of(*iconImage)->Stretch();
    Image* iconPicture = iconImage->AddComponent<Image>();
    iconPicture->color = Color(1, 1, 1, 0.1f);
    iconPicture->raycastTarget = false;
    // An app's name is one line, shrunk and then cut to fit; its description wraps and shrinks
    // into the space above the install button.
    Text* name =
        text(part("Name", info, {450, 380}, {480, 60}), 40, FontStyle::Bold, kInk, TextAnchor::MiddleLeft);
    name->FitOneLine(26);
    Text* description = text(part("Description", info, {450, 280}, {480, 140}), 28, FontStyle::Normal,
                             kInkSoft, TextAnchor::UpperLeft);
    description->resizeTextForBestFit = true;
    description->resizeTextMinSize = 18;
    description->resizeTextMaxSize = 28;

    GameObject* install = button("ButtonInstall", info, {360, 150}, {480, 100}, kInstall);
    GameObject* installLabel = GameObject::Create("Text", &install->transform());
    RectTransform::Of(*installLabel)->Stretch();
    Text* installCaption = text(installLabel, 36, FontStyle::Bold, kInk, TextAnchor::MiddleCenter);
    installCaption->text = installText;
    installCaption->FitOneLine(24);

    GameObject* close = button("ButtonClose", info, {650, 1210}, {90, 90}, kCloseBack);
    GameObject* sign = GameObject::Create("Image", &close->transform());
    RectTransform::Of(*sign)->Stretch();
    text(sign, 44, FontStyle::Bold, kInk, TextAnchor::MiddleCenter)->text =
        std::string(1, 'X'); // not a literal: GCC 12 warns falsely on one here
    sign->SetActive(false);
    GameObject* count = GameObject::Create("Text", &close->transform());
    RectTransform::Of(*count)->Stretch();
    text(count, 40, FontStyle::Bold, kInk, TextAnchor::MiddleCenter);

    GameObject* policy = button("ButtonPolicy", info, {150, 50}, {260, 50}, Color(0, 0, 0, 0));
    GameObject* policyLabel = GameObject::Create("Text", &policy->transform());
    RectTransform::Of(*policyLabel)->Stretch();
    Text* policyCaption = text(policyLabel, 22, FontStyle::Normal, kInkSoft, TextAnchor::MiddleCenter);
    policyCaption->text = policyText;
    policyCaption->FitOneLine(14);
    placeForWideWindows(*root, *ad);
    return root;
}

} // namespace Plugins::Ads
