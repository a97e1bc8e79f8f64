// LanguageTableView: a row per language with its flag plate, its own name and a check toggle.
#include "menu/LanguageTableView.h"

#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "menu/MenuWidgets.h"
#include "menu/UIBoxLanguage.h"
#include "platform/core/Transform.h"
#include "platform/render/ShapeSprites.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <algorithm>

using namespace platform;
using Plugins::TableView::BaseRow;
using Plugins::TableView::RowOptions;
using Plugins::TableView::TableView;
using namespace MenuWidgets;

namespace {

const Color kInk(1, 1, 1, 1);
const Color kFlag = Color::FromHex(0x6C4CD9);
const Color kCheckBack(1, 1, 1, 0.16f);
const Color kCheck = Color::FromHex(0xFFC857);
constexpr float kRowHeight = 96;

// The row: its own image is the press shade, over it the flag plate, the name and the check.
GameObject* rowTemplate(Transform* parent)
{
    GameObject* root = GameObject::Create("RowLanguage", parent);
    RectTransform::Of(*root)->Stretch({8, 4}, {8, 4});
    // The shade sits on the row's root because onRowTouch looks for it there; it starts fully
    // transparent and is coloured only while the row is pressed.
    Image* shadeImage = root->AddComponent<Image>();
    shadeImage->sprite = ShapeSprites::RoundedRect(20);
    shadeImage->type = Image::Type::Sliced;
    shadeImage->color = rgba(0, 0, 0, 0);
    shadeImage->raycastTarget = false;

    // The flag stand-in: the language's code on a plate, as a flag would mark it.
    GameObject* flag = GameObject::Create("Flag", &root->transform());
    RectTransform::Of(*flag)->Place({0, 0.5f}, {0, 0.5f}, {16, 0}, {78, 54});
    Image* plate = flag->AddComponent<Image>();
    plate->sprite = ShapeSprites::RoundedRect(12);
    plate->type = Image::Type::Sliced;
    plate->color = kFlag;
    plate->raycastTarget = false;
    Text* code = text(&flag->transform(), "Code", 26, FontStyle::Bold, kInk, TextAnchor::MiddleCenter);
    code->fontStyle = FontStyle::Bold;
    RectTransform::Of(code->gameObject())->Stretch();

    Text* name = text(&root->transform(), "Name", 32, FontStyle::Normal, kInk, TextAnchor::MiddleLeft);
    // The insets keep a long name off its neighbours: the flag plate ends at 16 + 78 = 94 from the
    // left, and the check begins 52 + 26 = 78 from the right.
    RectTransform::Of(name->gameObject())->Stretch({124, 0}, {100, 0});

    GameObject* select = GameObject::Create("Select", &root->transform());
    RectTransform::Of(*select)->Place({1, 0.5f}, {0.5f, 0.5f}, {-52, 0}, {52, 52});
    Image* box = select->AddComponent<Image>();
    box->sprite = ShapeSprites::Disc();
    box->color = kCheckBack;
    GameObject* mark = GameObject::Create("Checkmark", &select->transform());
    RectTransform::Of(*mark)->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {30, 30});
    Image* dot = mark->AddComponent<Image>();
    dot->sprite = ShapeSprites::Disc();
    dot->color = kCheck;
    dot->raycastTarget = false;
    // The box is the toggle's target and the dot its mark; onRowRender and onRowTouch set the
    // state through this component and never touch the dot themselves.
    Toggle* toggle = select->AddComponent<Toggle>();
    toggle->targetGraphic = box;
    toggle->graphic = dot;
    return root;
}

} // namespace

// The template and title are set only after the component is added, so Awake must not rely on
// them; the rows that need the template are inserted in Start.
LanguageTableView* LanguageTableView::Create(Transform* parent, Text* title)
{
    TableView* table = TableView::CreateList(parent, "LanguageTableView", kRowHeight);
    LanguageTableView* screen = table->gameObject().AddComponent<LanguageTableView>();
    screen->RowTemplate = rowTemplate;
    screen->title = title;
    return screen;
}

void LanguageTableView::Awake()
{
    tableView = gameObject().GetComponent<TableView>();
    if (tableView)
        tableView->Bind(this);
}

void LanguageTableView::Start()
{
    if (!tableView)
        return;
    for (const JSONNode& lang : Language::GetListLanguage().Children()) {
        RowOptions row;
        // The code doubles as the row's id, by which scrollToCurrent finds the stored language;
        // the whole entry goes along as data for onRowRender to read.
        row.id = lang.Get("code").Value();
        row.data = lang;
        tableView->InsertRow(row);
    }
    // An OnEnable that runs before the rows exist returns early in scrollToCurrent, so the first
    // scroll has to be made here, after the last insert.
    scrollToCurrent();
}

void LanguageTableView::OnEnable()
{
    scrollToCurrent();
}

// The current language's row in the middle of the list, as far as the list's ends allow.
void LanguageTableView::scrollToCurrent()
{
    if (!tableView || tableView->GetNumRows() == 0)
        return;
    // When the stored language has no row, the list stays where it is.
    const BaseRow* row = tableView->GetRow(tableView->GetIndexAtId(Stored::GetLanguage()));
    if (!row)
        return;
    const float room = tableView->heightTableView;
    // The row's y is read as its centre, negative going down, so this is the distance from the
    // list's top to the row's upper edge: a 96 high row centred at -528 gives 480. In a 600 high
    // view it is then scrolled to 480 - (600 - 96) / 2 = 228.
    const float top = -(row->y + row->_height / 2);
    // A list shorter than its view would give a negative limit, and std::clamp is undefined when
    // its upper bound lies below its lower one.
    const float bottom = std::max(0.0f, tableView->_scrollHeight - room);
    tableView->ScrollToY(std::clamp(top - (room - row->_height) / 2, 0.0f, bottom), 0);
}

void LanguageTableView::onRowRender(TableView&, BaseRow& row)
{
    if (row.id == "empty")
        return;
    GameObject* art = TableView::CreateFromTemplate(&row._view->transform(), RowTemplate);
    const std::string code = row.data.Get("code").Value();
    ChildAt(art, "Name")->GetComponent<Text>()->text = row.data.Get("name").Value();
    ChildAt(art, "Flag/Code")->GetComponent<Text>()->text = Language::ToUpper(code);
    Toggle* select = ChildAt(art, "Select")->GetComponent<Toggle>();
    // Set silently and before the listener is added, so drawing the checked row does not count as
    // choosing it, which would store the language and close the box.
    select->SetIsOnWithoutNotify(Stored::GetLanguage() == code);
    // The listener is kept by the toggle, so it holds a Ref and checks it before the call, and has
    // its own copy of the code. Only switching on chooses a language.
    Ref<LanguageTableView> self(this);
    select->onValueChanged.AddListener([self, code](bool on) {
        if (self && on)
            self->onSelected(code);
    });
}

void LanguageTableView::onRowTouch(TableView&, const std::string& phase, BaseRow& row)
{
    GameObject* view = row._view.get();
    // The art is the view's first child, put there by onRowRender. A row without it has no shade
    // or check to change, yet its touch is still followed.
    GameObject* art =
        view && view->transform().childCount() > 0 ? &view->transform().GetChild(0)->gameObject() : nullptr;
    Image* shade = art ? art->GetComponent<Image>() : nullptr;
    if (phase == "began") {
        if (shade)
            shade->color = rgba(0, 0, 0, 40);
    } else if (phase == "ended") {
        if (shade)
            shade->color = rgba(0, 0, 0, 0);
        // Checked silently, since onSelected is called directly below; with a notification the
        // toggle's listener would run it a second time.
        if (Toggle* select = art ? ChildAt(art, "Select")->GetComponent<Toggle>() : nullptr)
            select->SetIsOnWithoutNotify(true);
        // Left to the end because onSelected reloads the table, after which the art and shade
        // found above may no longer be the row's.
        onSelected(row.data.Get("code").Value());
    } else if (phase == "cancelled") {
        if (shade)
            shade->color = rgba(0, 0, 0, 0);
    }
}

void LanguageTableView::onSelected(const std::string& lang)
{
    // The order matters: the choice is stored first, because both SetLanguage here and the check
    // marks drawn by the reload ask Stored::GetLanguage(). The title follows SetLanguage so that
    // its text is looked up in the new language, and the box closes last.
    Stored::SaveDataSetting("language", JSONNode(lang));
    Language::SetLanguage(Stored::GetLanguage());
    if (tableView)
        tableView->ReloadData(true);
    if (title)
        title->text = Language::Get("txt_language");
    if (UIBoxLanguage::Instance)
        UIBoxLanguage::Instance->onClickClose();
}
