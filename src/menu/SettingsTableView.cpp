// SettingsTableView: the rows, their drawing (title, subtitle or volume bar, icon), the touch colours
// and the row actions.
#include "menu/SettingsTableView.h"

#include "app/audio/AudioBackground.h"
#include "app/audio/AudioOffset.h"
#include "app/dialogs/Toast.h"
#include "app/dialogs/UIAlert.h"
#include "app/scene/EventManager.h"
#include "app/services/NetworkController.h"
#include "app/services/UserController.h"
#include "app/store/ConfigApp.h"
#include "app/store/FullScreen.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "menu/MenuWidgets.h"
#include "menu/UIBoxCalibration.h"
#include "menu/UIBoxLanguage.h"
#include "menu/UIMenu.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <map>

using namespace platform;
using Plugins::TableView::BaseRow;
using Plugins::TableView::RowOptions;
using Plugins::TableView::TableView;
using namespace MenuWidgets;

namespace {

// Look of the rows.
const Color kRest = rgba(255, 255, 255, 120);
// Differs from kRest only in brightness; the alpha is the same, so a touched row's rim darkens
// without growing more solid.
const Color kPressed = rgba(160, 160, 160, 120);
const Color kCard = Color::FromHex(0x2A2D5A);
const Color kIcon = Color::FromHex(0x6C4CD9);
// Inside this unnamed namespace kInk and kInkSoft hide the MenuWidgets constants of the same
// names. Code further down, outside the namespace, would find both and fail to compile as
// ambiguous.
const Color kInk(1, 1, 1, 1);
const Color kInkSoft = Color::FromHex(0xB8C0FF);
const Color kTrack(1, 1, 1, 0.18f);
const Color kFill = Color::FromHex(0xFFC857);
constexpr float kCardWidth = 660, kCardHeight = 116;

// The settings icons are drawn as symbols of the fonts the game ships, one per image name.
const std::map<std::string, std::string> kIconGlyphs = {
    {"language", "文"},        {"music", "\u266A"},    {"sound", "\u266B"},    {"contact", "\u2709"},
    {"rate", "\u2605"},        {"homepage", "\u2302"}, {"facebook", "f"},      {"youtube", "\u25B6"},
    {"restore", "\u21BA"},     {"info", "i"},          {"sign_out", "\u2192"}, {"audio_offset", "\u00B1"},
    {"full_screen", "\u25A3"},
};

// One template serves every kind of row. It holds both a description and a volume bar, and
// onRowRender chooses between them, finding the parts by their child names.
GameObject* rowTemplate(Transform* parent)
{
    GameObject* root = rimmedCard(parent, "RowSetting", {kCardWidth, kCardHeight}, 3, kRest, kCard);

    GameObject* icon = GameObject::Create("Image", &root->transform());
    // The disc covers x 26 to 98 from the card's left edge, which leaves 24 units before the texts
    // at 122.
    RectTransform::Of(*icon)->Place({0, 0.5f}, {0.5f, 0.5f}, {62, 0}, {72, 72});
    Image* disc = icon->AddComponent<Image>();
    disc->sprite = ShapeSprites::Disc();
    disc->color = kIcon;
    disc->raycastTarget = false;
    Text* glyph = text(&icon->transform(), "Glyph", 36, FontStyle::Bold, kInk, TextAnchor::MiddleCenter);
    RectTransform::Of(glyph->gameObject())->Stretch();

    constexpr float left = 122;
    Text* name = text(&root->transform(), "Name", 32, FontStyle::Bold, kInk, TextAnchor::MiddleLeft);
    RectTransform::Of(name->gameObject())
        ->Place({0, 0.5f}, {0, 0.5f}, {left, 20}, {kCardWidth - left - 30, 46});
    // Translated names differ in length, so a long one may shrink from 32 down to 20 to stay
    // within its 508 units (660 - 122 - 30).
    name->resizeTextForBestFit = true;
    name->resizeTextMinSize = 20;
    name->resizeTextMaxSize = 32;
    Text* description =
        text(&root->transform(), "Description", 24, FontStyle::Normal, kInkSoft, TextAnchor::MiddleLeft);
    RectTransform::Of(description->gameObject())
        ->Place({0, 0.5f}, {0, 0.5f}, {left, -22}, {kCardWidth - left - 30, 38});
    description->resizeTextForBestFit = true;
    description->resizeTextMinSize = 16;
    description->resizeTextMaxSize = 24;

    // The volume bar: a track, its fill and a round handle; the whole strip takes the finger.
    GameObject* bar = GameObject::Create("Bar", &root->transform());
    RectTransform::Of(*bar)->Place({0, 0.5f}, {0, 0.5f}, {left, -24}, {kCardWidth - left - 50, 44});
    // A fully clear image gives the strip an area to be touched. The track, fill and knob all
    // switch raycastTarget off, so they never take the touch away from it.
    bar->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    Image* track = nullptr;
    {
        GameObject* t = GameObject::Create("Track", &bar->transform());
        RectTransform::Of(*t)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kCardWidth - left - 50, 10});
        track = t->AddComponent<Image>();
        track->sprite = ShapeSprites::RoundedRect(5);
        track->type = Image::Type::Sliced;
        track->color = kTrack;
        track->raycastTarget = false;
    }
    GameObject* fillArea = GameObject::Create("FillArea", &bar->transform());
    // The same size and place as the track, so the fill lies exactly over it.
    RectTransform::Of(*fillArea)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {kCardWidth - left - 50, 10});
    GameObject* fillObject = GameObject::Create("Fill", &fillArea->transform());
    RectTransform::Of(*fillObject)->Stretch();
    Image* fillImage = fillObject->AddComponent<Image>();
    fillImage->sprite = ShapeSprites::RoundedRect(5);
    fillImage->type = Image::Type::Sliced;
    fillImage->color = kFill;
    fillImage->raycastTarget = false;
    GameObject* handleArea = GameObject::Create("HandleArea", &bar->transform());
    RectTransform::Of(*handleArea)->Stretch({0, 0}, {0, 0});
    GameObject* handle = GameObject::Create("Handle", &handleArea->transform());
    RectTransform::Of(*handle)->Place({0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {36, 36});
    Image* knob = handle->AddComponent<Image>();
    knob->sprite = ShapeSprites::Disc();
    knob->color = kInk;
    knob->raycastTarget = false;
    // Added once the fill and the handle exist, since the slider is given their rects.
    Slider* slider = bar->AddComponent<Slider>();
    slider->fillRect = RectTransform::Of(*fillObject);
    slider->handleRect = RectTransform::Of(*handle);
    // Hidden by default, so a row that is not a volume row needs no step to remove it.
    bar->SetActive(false);
    return root;
}

// The name serves as the row's id in the table and as the key runAction branches on. Texts are
// looked up here and stored as plain strings, so after a language change the rows have to be made
// again. With a null descriptionKey no "description" is set, and the caller can add a computed
// one.
JSONNode settingRow(const char* name, const char* textKey, const char* descriptionKey, const char* image)
{
    JSONNode row = JSONNode::NewObject();
    row.Set("name", JSONNode(name));
    row.Set("text", JSONNode(Language::Get(textKey)));
    if (descriptionKey)
        row.Set("description", JSONNode(Language::Get(descriptionKey)));
    row.Set("image", JSONNode(image));
    return row;
}

JSONNode barRow(const char* name, const char* textKey, const char* key)
{
    // The name doubles as the icon's name, so a new bar row needs an entry in kIconGlyphs under
    // that name. The key is the stored setting that the slider reads and writes.
    JSONNode row = settingRow(name, textKey, nullptr, name);
    row.Set("isBar", JSONNode(true));
    row.Set("key", JSONNode(key));
    return row;
}

// Start and OnDestroy both get their listener here, so the ones removed are bound exactly like the
// ones added.
EventManager::Listener accountListener(SettingsTableView* self)
{
    return EventManager::Listener::Bind(self, &SettingsTableView::onAccountChanged);
}

} // namespace

SettingsTableView* SettingsTableView::Create(Transform* parent)
{
    TableView* table = TableView::CreateList(parent, "SettingsTableView", kRowHeight);
    table->gameObject().AddComponent<UISettings>();
    SettingsTableView* screen = table->gameObject().AddComponent<SettingsTableView>();
    screen->RowTemplate = rowTemplate;
    return screen;
}

// The order here is the order on the screen. Names must be unique, because reloadData finds a row
// by its name, and the values shown are read at this moment, so a changed setting appears only
// after the next reload.
JSONNode SettingsTableView::getListSetting()
{
    JSONNode rows = JSONNode::NewArray();
    rows.Add(settingRow("language", "txt_language", "language_name", "language"));
    rows.Add(barRow("music", "txt_music", "volumeMusic"));
    rows.Add(barRow("sound", "txt_sound", "volumeSound"));
    JSONNode offset = settingRow("audio_offset", "txt_audio_offset", nullptr, "audio_offset");
    // The description is a formatted value and not a language key, so it is set after the row is
    // made; the rows for the hit sound, full screen, sign-out and version do the same.
    offset.Set("description", JSONNode(UIBoxCalibration::FormatOffset(AudioOffset::Ms())));
    rows.Add(offset);
    // A click on every landing that is not missed, for players who keep time by it.
    JSONNode hitSound = settingRow("hit_sound", "txt_hit_sound", nullptr, "sound");
    hitSound.Set("description",
                 JSONNode(Language::Get(Stored::GetDataSetting("hitSound").AsBool() ? "txt_on" : "txt_off")));
    rows.Add(hitSound);
    // The row exists only where full screen is available.
    if (FullScreen::Available()) {
        JSONNode full = settingRow("full_screen", "txt_full_screen", nullptr, "full_screen");
        full.Set("description",
                 JSONNode(Language::Get(FullScreen::IsOn() ? "txt_on" : "txt_off") + " (F11)"));
        rows.Add(full);
    }
    rows.Add(settingRow("contact", "txt_contact", "description_contact", "contact"));
    rows.Add(settingRow("rate", "txt_rate_app", "description_rate", "rate"));
    rows.Add(settingRow("homepage", "txt_homepage", "description_homepage", "homepage"));
    rows.Add(settingRow("fanpage", "txt_fanpage", "description_fanpage", "facebook"));
    rows.Add(settingRow("youtube", "txt_youtube_channel", "description_youtubechannel", "youtube"));
    rows.Add(settingRow("restore_setting", "txt_restore_setting", "description_restoresetting", "restore"));
    rows.Add(settingRow("privacy_policy", "txt_privacy_policy", "description_privacy_policy", "homepage"));
    // A signed-in player can sign out here too, as from the header.
    if (const JSONNode user = UserController::GetInfo(); !user.IsNone()) {
        JSONNode signOut = settingRow("sign_out", "txt_sign_out", nullptr, "sign_out");
        // The row shows who is signed in, in the place of a description.
        signOut.Set("description", user.Get("FullName"));
        rows.Add(signOut);
    }
    JSONNode info = settingRow("info", "txt_version", nullptr, "info");
    info.Set("description", JSONNode(ConfigApp::VersionName));
    rows.Add(info);
    return rows;
}

void SettingsTableView::Awake()
{
    tableView = gameObject().GetComponent<TableView>();
    if (tableView)
        tableView->Bind(this);
}

void SettingsTableView::Start()
{
    EventManager::AddEventListener("login", accountListener(this));
    EventManager::AddEventListener("logout", accountListener(this));
    // The rows are built here and not in Awake, because Create sets RowTemplate only after adding
    // the component.
    buildRows();
}

void SettingsTableView::OnDestroy()
{
    // Without this the event manager would keep listeners bound to a component that is gone.
    EventManager::RemoveEventListener("login", accountListener(this));
    EventManager::RemoveEventListener("logout", accountListener(this));
}

// Signing in or out adds or removes the "sign_out" row. reloadData can only refresh rows that are
// already there, so the table is emptied and built anew.
void SettingsTableView::onAccountChanged()
{
    if (tableView)
        tableView->DeleteAllRows();
    buildRows();
}

void SettingsTableView::Update()
{
    // Full screen can change without a touch on its row, so the real state is compared with the
    // one last drawn. reloadData stores the new state, which makes this run once per change and
    // not every frame.
    if (FullScreen::Available() && FullScreen::IsOn() != fullScreenShown)
        reloadData();
}

// Only appends, so the table must be empty when this is called: Start runs it on a new table and
// onAccountChanged clears the rows first.
void SettingsTableView::buildRows()
{
    if (!tableView)
        return;
    fullScreenShown = FullScreen::IsOn();
    listSetting = getListSetting();
    // A 20-unit gap above the first setting. It takes index 0, so a setting's place in listSetting
    // is one less than its row index.
    RowOptions spacer;
    spacer.id = "empty";
    spacer.rowHeight = 20;
    spacer.isTouchRow = false;
    tableView->InsertRow(spacer);
    for (const JSONNode& row : listSetting.Children()) {
        RowOptions options;
        options.id = row.Get("name").Value();
        // The row carries its whole description as data, which is all that onRowRender draws from.
        options.data = row;
        tableView->InsertRow(options);
    }
}

// Refreshes texts and values in place, without removing or adding rows.
void SettingsTableView::reloadData()
{
    if (!tableView)
        return;
    // Noted before the rows are redrawn, so that Update sees no difference on the next frame.
    fullScreenShown = FullScreen::IsOn();
    listSetting = getListSetting();
    for (const JSONNode& row : listSetting.Children()) {
        // Looked up by id because the spacer shifts the indices. A setting with no row in the
        // table gives a negative index and is skipped.
        const int index = tableView->GetIndexAtId(row.Get("name").Value());
        if (index >= 0)
            tableView->SetDataRow(index, row, true);
    }
}

void SettingsTableView::onRowRender(TableView&, BaseRow& row)
{
    // The spacer has no data, so nothing is drawn for it.
    if (row.id == "empty")
        return;
    GameObject* art = TableView::CreateFromTemplate(&row._view->transform(), RowTemplate);
    const JSONNode data = row.data;
    if (Text* name = ChildAt(art, "Name")->GetComponent<Text>())
        name->text = data.Get("text").Value();
    GameObject* description = ChildAt(art, "Description");
    GameObject* bar = ChildAt(art, "Bar");
    const JSONNode isBar = data.Get("isBar");
    // Only barRow sets "isBar", so the type is checked before the value is read from rows that
    // lack it.
    if (isBar.IsBool() && isBar.AsBool()) {
        description->SetActive(false);
        bar->SetActive(true);
        Slider* slider = bar->GetComponent<Slider>();
        const std::string key = data.Get("key").Value();
        // Shows the stored volume without raising a change, so drawing a row never writes the
        // setting back.
        slider->SetValueWithoutNotify(Stored::GetDataSetting(key).AsFloat());
        // The key is captured by value because the listener outlives this call. Every move of the
        // slider is saved at once; the music volume is also applied at once, while the sound
        // volume is only stored here.
        slider->onValueChanged.AddListener([key](float value) {
            Stored::SaveDataSetting(key, JSONNode(value));
            if (key == "volumeMusic")
                AudioBackground::SetVolume();
        });
    } else if (data.HasKey("description")) {
        description->GetComponent<Text>()->text = data.Get("description").Value();
    }
    if (data.HasKey("image")) {
        GameObject* icon = ChildAt(art, "Image");
        if (data.HasKey("width") || data.HasKey("height"))
            RectTransform::Of(*icon)->SetSizeDelta(
                {data.Get("width").AsFloat(), data.Get("height").AsFloat()});
        // An image name without a glyph leaves the disc empty instead of failing.
        auto glyph = kIconGlyphs.find(data.Get("image").Value());
        if (Text* t = ChildAt(icon, "Glyph")->GetComponent<Text>())
            t->text = glyph == kIconGlyphs.end() ? "" : glyph->second;
    }
}

// The action runs only on "ended". A touch that turns into "cancelled" just gets its resting
// colour back, so nothing is triggered by it.
void SettingsTableView::onRowTouch(TableView&, const std::string& phase, BaseRow& row)
{
    // The rim is the image on the template's root. The art may be missing, so each use of the rim
    // is guarded, yet the action still runs without it.
    GameObject* art = TableView::TemplateOf(row);
    Image* rim = art ? art->GetComponent<Image>() : nullptr;
    if (phase == "began") {
        if (rim)
            rim->color = kPressed;
    } else if (phase == "ended") {
        runAction(row.id);
        if (rim)
            rim->color = kRest;
    } else if (phase == "cancelled") {
        if (rim)
            rim->color = kRest;
    }
}

// The names are those given in getListSetting. "music", "sound" and "info" match no branch, so
// touching those rows only changes their colour.
void SettingsTableView::runAction(const std::string& name)
{
    if (name == "language") {
        Ref<SettingsTableView> self(this);
        // The rows are remade first, as their texts were looked up in the old language. The event
        // is sent even if this screen has gone meanwhile, since the rest of the menu still has to
        // relabel.
        UIBoxLanguage::Show([self] {
            if (self)
                self->reloadData();
            EventManager::DispatchEvent("changeLanguage");
        });
    } else if (name == "audio_offset") {
        Ref<SettingsTableView> self(this);
        // The row's description shows the offset, so it is read again when the box reports back.
        UIBoxCalibration::Show([self] {
            if (self)
                self->reloadData();
        });
    } else if (name == "full_screen") {
        // If the window's state changes only later than this reload, Update notices the difference
        // and reloads again.
        FullScreen::Toggle();
        reloadData();
    } else if (name == "hit_sound") {
        // Stores the opposite of the current value; the reload then turns the description from on
        // to off or back.
        Stored::SaveDataSetting("hitSound", JSONNode(!Stored::GetDataSetting("hitSound").AsBool()));
        reloadData();
    } else if (name == "contact") {
        Device::OpenURL("mailto:" + ConfigApp::SupportMail + "?subject=Support%20" + ConfigApp::AppName);
    } else if (name == "rate") {
        NetworkController::RateApp();
    } else if (name == "homepage") {
        Device::OpenURL(ConfigApp::homepage);
    } else if (name == "fanpage") {
        Device::OpenURL(ConfigApp::fanpage);
    } else if (name == "youtube") {
        Device::OpenURL(ConfigApp::channelYoutube);
    } else if (name == "privacy_policy") {
        Device::OpenURL(ConfigApp::PrivacyPolicy);
    } else if (name == "sign_out") {
        // Nothing is signed out here: the request goes to the menu's own handler, and the rows
        // change only when the "logout" event reaches onAccountChanged.
        if (UIMenu::Instance)
            UIMenu::Instance->onShowLogin();
    } else if (name == "restore_setting") {
        Ref<SettingsTableView> self(this);
        // Restoring also signs the player out and resets the app data, so it runs only from the
        // first button; the second callback does nothing.
        UIAlert::Show(
            Language::Get("txt_restore_setting"), Language::Get("restore_setting"),
            {Language::Get("txt_ok"), Language::Get("txt_cancel")},
            [self] {
                if (self)
                    self->restoreSettings();
            },
            [] {});
    }
}

// The order matters: the defaults are set and saved first, then applied to the music and the
// window, and only then are the rows remade, so that they show the restored values in the restored
// language.
void SettingsTableView::restoreSettings()
{
    UserController::Logout();
    Stored::SetDefaultDataApp();
    Stored::SaveDataApp();
    Stored::SetDefaultDataSetting(); // the volumes at 1 and the language chosen from the device
    // No offset is the setting's default too; an absent one reads as 0 as well.
    Stored::SetDataSetting(AudioOffset::SettingKey, JSONNode(0));
    // One save covers both the defaults and the offset set just above, so the offset has to be set
    // before it.
    Stored::SaveDataSetting();
    AudioBackground::SetVolume();
    FullScreen::Apply();
    reloadData();
    // The rest of the menu relabels too, as after a choice in the language box.
    EventManager::DispatchEvent("changeLanguage");
    // Comes last, so the message is looked up in the language that the defaults have chosen.
    Toast::Show(Language::Get("restore_setting_success"), 3000);
}
