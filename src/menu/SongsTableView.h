// SongsTableView: the song tab. The catalogue as a list with a lens at its middle: the song nearest
// the focus line is drawn full size and highlighted, the others shrink towards the edges, and a list
// coming to rest glides its nearest song onto the line. Tapping the focused song plays it, tapping
// another glides it into focus; each row's cover plays or stops a preview. The stored catalogue shows
// at once and is refreshed from the server once per run of the app.
#pragma once

#include "Library/WebService.h"
#include "Plugins/TableView/TableView.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/json/JSONNode.h"
#include "platform/ui/EventSystem.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {
class ScrollRect;
class Transform;
} // namespace platform

class SongsTableView : public platform::Behaviour,
                       public platform::IBeginDragHandler,
                       public platform::IEndDragHandler {
public:
    using TableView = Plugins::TableView::TableView;
    using BaseRow = Plugins::TableView::BaseRow;

    platform::Template RowTemplate;
    platform::Template RowGroupLevelTemplate;
    platform::Ref<TableView> tableView;
    platform::Ref<platform::ScrollRect> scrollRect;
    float posYTableViewPrev = -1;
    float posYTableViewBeginDrag = -1;
    bool isBeginDrag = false;
    bool isScrollRowFocus = false;
    int indexRowFocus = -1;
    float rowHeight = 180;
    float rowMax = 3;
    float yMax = 0;
    float haftYmax = 0;
    std::map<std::string, Library::WebService::RequestIdPtr> array_request_id;
    platform::JSONNode listData;
    bool isLoading = false;
    int limitStart = 0;
    std::optional<std::string> language;

    // The page: a scroll view with its table view and this screen, filling parent.
    static SongsTableView* Create(platform::Transform* parent);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    // The keyboard's up and down arrows move the focus one song.
    void Update() override;

    void reloadData();
    void onLogin();
    void onRowRender(TableView& table, BaseRow& row);
    void onRowTouch(TableView& table, const std::string& phase, BaseRow& row);
    void onValueChanged();
    void OnBeginDrag(platform::PointerEventData& data) override;
    void OnEndDrag(platform::PointerEventData& data) override;

    // Shows the stored catalogue and, unless the server confirmed it in this run, asks for it anew,
    // cancelling a request still running; true when a request went out.
    bool loadDataFromServer();
    bool insertDataListAvailable(bool isLoad);
    int insertData(const platform::JSONNode& list_data);
    // Deletes every row, then lays the top spacer and the player's own songs below it.
    void insertRowFirst();
    // The "My songs" heading and one row per file of the player's folder, from row index `at`; the
    // number of rows laid (none while the folder holds no song).
    int insertMySongs(int at);
    void insertRowLast();
    void delteRowLast();
    void setScaleRow(bool isSet);
    // Glides the focused row onto the focus line in durationMs (by default at 170 units a second).
    void setPositionRowFocus(double durationMs = -1, std::function<void()> onComplete = {});
    void setColorRowFocus();
    // The lens scale of a row whose top lies `top` below the top of the visible part (negative down).
    float scaleAt(float top) const;

    // The content position that puts row `index` on the focus line.
    float focusPosition(int index) const;

    // The song row in focus, or null while the focus is on no song.
    BaseRow* focusedSongRow() const;
    // Whether the focused song can be played now (a song of the player's still charting cannot).
    bool canPlayFocused() const;
    // Opens the game with the focused song, as Enter or a touch on the focused row does.
    void playFocused();

private:
    void onServerAnswer(const Library::WebService::ResultNetwork& result);
    // The visible height of the list, and keeping the focus through a change of it (a resize).
    float listHeight() const;
    void followListHeight();
    float listHeightSeen = -1;
    // A wheel turn jumps the content without the slowing a finger's fling has, so the list settles
    // on its nearest song in the first frame it stands still.
    bool settleAfterWheel = false;
    void glideTo(int index);
    // The player's songs changed (a file charted, failed, dropped or gone): their rows are laid anew
    // and a list resting below them keeps its place.
    void refreshMySongs();
    // The ring and percentage of a song being charted, every frame.
    void showMySongProgress();
    // The row of a song by its "IdMusic", whatever the row's own id.
    int indexOfSong(const std::string& IdMusic) const;
    int mySongsVersion = -1;
    void onPreviewRelease(BaseRow& row);
    // Plays the row's song in the menu, its mark moving from the row of the song played until now.
    void playPreview(BaseRow& row);
    // Down, Up and Enter on a desktop.
    void keys();
};
