// UIListRank: the song ranking screen of the menu. It covers the tabs while the menu's header is
// hidden; its close button and the back key hide it and bring the menu back.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform {
class Transform;
}
class ListRankTableView;

class UIListRank : public platform::Behaviour {
public:
    platform::Ref<ListRankTableView> listRankTableView;

    // Builds the screen over the whole canvas, hidden.
    static UIListRank* Create(platform::Transform* canvas);

    // Shows the ranking of ListRankTableView::dataSong and hides the menu.
    void Show();
    void onCloseListRank();
    void backPressed();
    bool isShowing() const;

    void Start() override;
    void OnDestroy() override;
};
