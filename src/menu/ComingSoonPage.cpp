// ComingSoonPage: the tab's own symbol, large and soft, above the text.
#include "menu/ComingSoonPage.h"

#include "menu/MenuArt.h"
#include "menu/MenuWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace platform;
using namespace MenuWidgets;

// Lays out both parts around the page's centre: the icon spans -30 to 170 and the label -130 to
// -50, which leaves 20 units between them. The label's size may shrink from 40 to 20 so that
// longer translations still fit the 640 by 80 box.
void BuildComingSoonPage(Transform* page, int tabIndex)
{
    Image* icon = image("Icon", page, Color(1, 1, 1, 0.18f));
    icon->sprite = MenuArt::TabIcon(tabIndex);
    icon->raycastTarget = false;
    RectTransform::Of(icon->gameObject())->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 70}, {200, 200});
    Text* text =
        languageLabel(page, "TextComingSoon", "txt_coming_soon", 40, kInkSoft, TextAnchor::MiddleCenter);
    RectTransform::Of(text->gameObject())->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -90}, {640, 80});
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 20;
    text->resizeTextMaxSize = 40;
}
