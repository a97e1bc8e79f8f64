// RankingWidgets: rows are drawn from the engine's procedural shapes and the shipped fonts, so the
// lists need no picture files; a player without a picture shows the first letter of their name.
#include "app/ranking/RankingWidgets.h"

#include "Library/Download.h"
#include "Plugins/TableView/TableView.h"
#include "app/dialogs/RotateIconLoading.h"
#include "app/services/UserController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"

using namespace platform;

namespace RankingWidgets {

namespace {

const Color kAvatarBack = Color::FromHex(0x6C4CD9);

// The first letter of a UTF-8 text, upper-cased when it is a Latin one.
std::string initialOf(const std::string& name)
{
    // An empty name has no first byte to classify, so the disc shows a question mark instead.
    if (name.empty())
        return "?";
    const unsigned char lead = static_cast<unsigned char>(name[0]);
    // The lead byte tells how many bytes the character takes: below 0x80 one, from 0xC0 two, from
    // 0xE0 three, from 0xF0 four. The tests run from the highest bound down because each would
    // also match the ranges above it. A name starting with 0xC3 0x89 keeps both bytes; cutting
    // after one would leave broken UTF-8. A stray continuation byte (0x80 to 0xBF) counts as one
    // byte.
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // substr stops at the end of the text, so a name cut off inside its first character yields
    // just the bytes that are there.
    std::string first = name.substr(0, length);
    // Only a to z are raised; an accented letter takes more than one byte and keeps its case.
    if (length == 1 && first[0] >= 'a' && first[0] <= 'z')
        first[0] = static_cast<char>(first[0] - 'a' + 'A');
    return first;
}

} // namespace

std::shared_ptr<Sprite> ClearSprite()
{
    // Built on the first call and then shared, so every avatar holds the same transparent 1x1
    // sprite.
    static std::shared_ptr<Sprite> sprite = Sprite::FromTexture(Texture2D::Solid(1, 1, 0x00000000), "Clear");
    return sprite;
}

std::shared_ptr<Sprite> CoverPlaceholder()
{
    return ShapeSprites::CornerGradient(0xF07AA8FF, 0x7B5CE6FF);
}

GameObject* ScrollList(Transform* parent, const std::string& name, float rowHeight)
{
    return &Plugins::TableView::TableView::CreateList(parent, name, rowHeight)->gameObject();
}

GameObject* Card(Transform* parent, const std::string& name, Vector2 size)
{
    GameObject* root = GameObject::Create(name, parent);
    RectTransform::Of(*root)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
    // The rim image sits on the root itself because Highlight looks for the Image on the card
    // object it is given.
    Image* rim = root->AddComponent<Image>();
    rim->sprite = ShapeSprites::RoundedRect(22);
    rim->type = Image::Type::Sliced;
    rim->color = kRim;
    rim->raycastTarget = false;
    GameObject* face = GameObject::Create("Card", &root->transform());
    // The face is inset by 3 on each side, which leaves the rim visible as a band: a card 100 wide
    // has a face 94 wide.
    RectTransform::Of(*face)->Stretch({3, 3}, {3, 3});
    Image* fill = face->AddComponent<Image>();
    fill->sprite = ShapeSprites::RoundedRect(20);
    fill->type = Image::Type::Sliced;
    fill->color = kCard;
    fill->raycastTarget = false;
    return root;
}

Text* Label(Transform* parent, const std::string& name, int size, FontStyle style, Color color,
            TextAnchor align, Vector2 pos, Vector2 box)
{
    GameObject* go = GameObject::Create(name, parent);
    RectTransform::Of(*go)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    Text* t = go->AddComponent<Text>();
    t->fontSize = size;
    t->fontStyle = style;
    t->color = color;
    t->alignment = align;
    // Integer halving sets the smallest size: a label of 25 may shrink to 12.
    t->FitOneLine(size / 2);
    t->raycastTarget = false;
    return t;
}

GameObject* Avatar(Transform* parent, const std::string& name, const std::string& maskName,
                   const std::string& imageName, Vector2 pos, float size)
{
    GameObject* avatar = GameObject::Create(name, parent);
    RectTransform::Of(*avatar)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, pos, {size, size});
    Image* disc = avatar->AddComponent<Image>();
    disc->sprite = ShapeSprites::Disc();
    disc->color = kAvatarBack;
    disc->raycastTarget = false;
    // ShowAvatar finds this label by the name "Initial" among the avatar's children, so the two
    // must agree. It is created before the picture so that the picture draws over it. The font
    // size is half the avatar's, cut to a whole number: 75 gives 37.
    Label(&avatar->transform(), "Initial", static_cast<int>(size * 0.5f), FontStyle::Bold, kInk,
          TextAnchor::MiddleCenter, {0, 0}, {size, size});
    // Without a mask name the avatar clips its picture itself.
    GameObject* mask = avatar;
    if (!maskName.empty()) {
        mask = GameObject::Create(maskName, &avatar->transform());
        RectTransform::Of(*mask)->Stretch();
    }
    // The mask goes on the separate child when there is one, otherwise on the avatar itself.
    mask->AddComponent<RectMask2D>();
    // With 15% off each side, an avatar of 100 gets a 70 by 70 picture. Its corners lie about 49.5
    // from the centre, just inside the disc's radius of 50.
    const float inset = size * 0.15f;
    GameObject* picture = GameObject::Create(imageName, &mask->transform());
    RectTransform::Of(*picture)->Stretch({inset, inset}, {inset, inset});
    Image* image = picture->AddComponent<Image>();
    image->raycastTarget = false;
    image->preserveAspect = true;
    // The transparent sprite lets the initial show through until a download replaces it.
    image->sprite = ClearSprite();
    return avatar;
}

void ShowAvatar(Behaviour* host, GameObject* avatar, Image* picture, const JSONNode& entry)
{
    // The avatar, its "Initial" child and the text may each be missing; the picture step below
    // still runs.
    if (avatar)
        if (Transform* initial = avatar->transform().Find("Initial"))
            if (Text* text = initial->gameObject().GetComponent<Text>())
                text->text = initialOf(entry.Get("FullName").Value());
    // "UserId" alone starts no download: the entry needs "Picture" or "Fb_Id". Otherwise the image
    // keeps the sprite it has.
    if (!picture || (!entry.HasKey("Picture") && !entry.HasKey("Fb_Id")))
        return;
    Library::Download::downloadAvatar(host, picture, entry, 150);
}

GameObject* Spinner(Transform* parent)
{
    GameObject* spinner = GameObject::Create("Loading", parent);
    RectTransform::Of(*spinner)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {64, 64});
    Image* ring = spinner->AddComponent<Image>();
    ring->sprite = ShapeSprites::Ring(0.14f);
    ring->type = Image::Type::Filled;
    ring->fillMethod = Image::FillMethod::Radial360;
    // Three quarters of the ring leaves a gap, without which the turning could not be seen.
    ring->fillAmount = 0.75f;
    ring->color = kGold;
    ring->raycastTarget = false;
    spinner->AddComponent<RotateIconLoading>();
    spinner->SetActive(false);
    return spinner;
}

bool IsOwnEntry(const JSONNode& entry)
{
    const JSONNode user = UserController::GetInfo();
    const std::string id = user.Get("UserId").Value();
    // The check for an empty id matters when nobody is signed in: an entry without a "UserId"
    // would otherwise equal the empty id and count as the player's own.
    return !id.empty() && entry.Get("UserId").Value() == id;
}

void Highlight(GameObject* card, bool own)
{
    // Both colours are written, so a card reused for another player loses the gold rim. A null
    // card or one without an Image is ignored.
    if (Image* rim = card ? card->GetComponent<Image>() : nullptr)
        rim->color = own ? kOwnRim : kRim;
}

} // namespace RankingWidgets
