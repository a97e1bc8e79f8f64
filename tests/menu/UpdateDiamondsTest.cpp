// The header's diamond counter: the balance in digits, the diamond just left of them and the plate
// grown to fit, redrawn on "updateDiamonds", and its listener gone with the menu.
#include "MenuFixture.h"

#include "app/scene/EventManager.h"
#include "app/services/UserController.h"
#include "menu/UpdateDiamonds.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

class UpdateDiamondsTest : public MenuFixture {
protected:
    // Gives null if either the object or its component is missing, so a test can assert on it
    // instead of crashing.
    UpdateDiamonds* counter()
    {
        GameObject* go = find("Header/UpdateDiamonds");
        return go ? go->GetComponent<UpdateDiamonds>() : nullptr;
    }
};

TEST_F(UpdateDiamondsTest, TheCounterShowsTheBalanceAndGrowsWithItsDigits)
{
    UserController::SetDiamonds(7, true);
    openMenu();
    UpdateDiamonds* c = counter();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->textDiamond && c->imageDiamond && c->bg);
    float lastWidth = 0;
    for (int balance : {7, 1234, 987654}) {
        SCOPED_TRACE(balance);
        UserController::SetDiamonds(balance, true);
        EXPECT_EQ(c->textDiamond->text, std::to_string(balance));
        // The turned icon lies wholly on the plate, left of the digits.
        const float plateWidth = RectTransform::Of(c->bg->gameObject())->sizeDelta().x;
        const float iconX = c->imageDiamond->transform().localPosition.x;
        const float iconHalfSpan = 34 * 1.4143f / 2;
        const float digitsLeft =
            c->textDiamond->transform().localPosition.x - c->textDiamond->preferredWidth();
        EXPECT_GE(iconX - iconHalfSpan, -plateWidth);
        EXPECT_LT(iconX + iconHalfSpan, digitsLeft);
        EXPECT_FLOAT_EQ(c->imageDiamond->transform().localPosition.y, 0);
        EXPECT_GT(plateWidth, lastWidth);
        lastWidth = plateWidth;
    }
}

TEST_F(UpdateDiamondsTest, TheListenerGoesWithTheMenu)
{
    openMenu();
    // Serves only as an identity to match listeners against, since the counter no longer exists at
    // the second count.
    const void* shown = counter();
    auto& lists = *EventManager::instance()->eventDictionary;
    // Looks the list up again on each call, so the same lambda gives the count before and after
    // the scene change.
    auto heard = [&] {
        return std::count_if(lists["updateDiamonds"].begin(), lists["updateDiamonds"].end(),
                             [&](const auto& l) { return l.object == shown; });
    };
    EXPECT_EQ(heard(), 1);
    SceneController::GotoScene("GamePlay");
    step(2);
    EXPECT_EQ(heard(), 0);
    UserController::SetDiamonds(3, true); // nobody left to redraw
}

} // namespace
