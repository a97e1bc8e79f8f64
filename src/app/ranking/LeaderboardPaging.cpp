// LeaderboardPaging: the page request goes through NetworkController with the ranking lists'
// 30 s time-out and 10 s change of host.
#include "app/ranking/LeaderboardPaging.h"

#include "Plugins/TableView/TableView.h"
#include "app/services/NetworkController.h"
#include "platform/core/Object.h"

using Library::WebService;
using platform::JSONNode;

namespace {

constexpr double kTimeout = 30;
constexpr double kChangeHost = 10;

} // namespace

void LeaderboardPaging::refresh()
{
    // With listData back to none, the next page shown counts as the first and runs startOver.
    isLoading = false;
    listData = JSONNode();
    limitStart = 0;
    cancel();
}

void LeaderboardPaging::cancel()
{
    if (auto it = array_request_id.find("getData"); it != array_request_id.end()) {
        WebService::networkCancel(it->second);
        // Dropping the handle makes a repeated cancel do nothing.
        array_request_id.erase(it);
    }
}

void LeaderboardPaging::send(const platform::Object& owner, const JSONNode& query, Method method,
                             const JSONNode& form, std::function<void(const ResultNetwork&)> listener)
{
    // Set before the request leaves, so isNextPageDue refuses a second page until the listener
    // passes the reply to receive.
    isLoading = true;
    // The reply can come after the owner is gone, so the callbacks hold only a weak token and test
    // it first. The handle callback also uses this, so the paging object must live as long as the
    // owner.
    std::weak_ptr<platform::LifeToken> life = owner.lifeToken();
    auto alive = [life] {
        auto token = life.lock();
        return token && token->alive;
    };
    NetworkController::requestToServer(
        query, method,
        [alive, listener = std::move(listener)](const ResultNetwork& result) {
            if (alive())
                listener(result);
        },
        [this, alive](const WebService::RequestIdPtr& id) {
            if (alive())
                array_request_id["getData"] = id;
        },
        form, kTimeout, kChangeHost);
}

std::optional<JSONNode> LeaderboardPaging::receive(const ResultNetwork& result)
{
    // Cleared before the error checks, so a failed page does not block later ones; limitStart then
    // still points at the page that failed.
    isLoading = false;
    if (result.hasError())
        return std::nullopt;
    const JSONNode list = result.data.Get("list_data");
    if (!list.IsArray())
        return std::nullopt;
    const JSONNode limit = result.data.Get("limit");
    limitStart = limit.IsNone() ? -1 : limit.AsInt();
    return list;
}

void LeaderboardPaging::showPage(Plugins::TableView::TableView& table, const JSONNode& list,
                                 const Plugins::TableView::RowOptions& row,
                                 const std::function<void()>& startOver, const std::string& idKey)
{
    // Read before startOver and the inserts change the table, then restored at the end so the
    // player's view stays put.
    float position = table.GetContentPosition();
    if (isFirstPage()) {
        startOver();
        position = 0;
    }
    for (const JSONNode& entry : list.Children()) {
        // A copy for each entry keeps one row's id and data out of the caller's template.
        Plugins::TableView::RowOptions options = row;
        if (!idKey.empty())
            options.id = entry.Get(idKey).Value();
        options.data = entry;
        table.InsertRow(options);
    }
    // Must follow the isFirstPage test above, or startOver would never run. The empty array is
    // only a marker; the entries live in the rows.
    markPageShown();
    table.ScrollToY(position, 0);
}

bool LeaderboardPaging::isNextPageDue(const Plugins::TableView::TableView& table) const
{
    if (isLoading || limitStart < 0 || isFirstPage() || table.GetNumRows() == 0)
        return false;
    // Position plus one height is the bottom of the view, and the second height is the screen of
    // lead: with a height of 800 and a scroll height of 3000, the next page is due from position
    // 1400.
    return table.GetContentPosition() + 2 * table.heightTableView >= table._scrollHeight;
}

JSONNode LeaderboardPaging::Query(const std::string& action)
{
    JSONNode query = JSONNode::NewObject();
    query.Set("action", JSONNode(action));
    return query;
}
