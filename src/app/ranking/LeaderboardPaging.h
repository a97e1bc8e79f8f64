// LeaderboardPaging: the page state the three ranking lists share (the result screen's ranking, the
// menu's top list and its song ranking): the request in flight, the first-page marker and where the
// next page starts. Pages are asked for by "limitStart"; a reply's "limit" is the next start.
#pragma once

#include "Library/WebService.h"
#include "platform/json/JSONNode.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Object;
}
namespace Plugins::TableView {
class TableView;
struct RowOptions;
} // namespace Plugins::TableView

class LeaderboardPaging {
public:
    using Method = Library::WebService::Method;
    using ResultNetwork = Library::WebService::ResultNetwork;

    std::map<std::string, Library::WebService::RequestIdPtr> array_request_id;
    platform::JSONNode listData; // none until the first page has arrived
    bool isLoading = false;
    int limitStart = 0; // -1 once the last page has arrived

    // Back to the first page; the request in flight is cancelled, so its reply never arrives.
    void refresh();
    // Sends one page request; its group handles are kept under "getData". The listener runs only
    // while owner exists.
    void send(const platform::Object& owner, const platform::JSONNode& query, Method method,
              const platform::JSONNode& form, std::function<void(const ResultNetwork&)> listener);
    // Ends the page in flight: the entries when the reply has a "list_data" array (limitStart then
    // follows the reply's "limit", -1 without one), none on an error or without a list.
    std::optional<platform::JSONNode> receive(const ResultNetwork& result);
    // The first reply after a refresh; marks the later ones as further pages.
    bool isFirstPage() const { return listData.IsNone(); }
    void markPageShown() { listData = platform::JSONNode::NewArray(); }
    // Puts a page of entries below the rows shown, one row each from `row` with the entry as its data
    // (and its id from the entry's `idKey` when one is named), and keeps the scroll position; the
    // first page runs `startOver` (which clears what stood before) and shows the top.
    void showPage(Plugins::TableView::TableView& table, const platform::JSONNode& list,
                  const Plugins::TableView::RowOptions& row, const std::function<void()>& startOver,
                  const std::string& idKey = "");
    void cancel();
    // Whether the list has been scrolled to within a screen of its end with a further page to ask
    // for and none in flight: the menu's lists then load the next page.
    bool isNextPageDue(const Plugins::TableView::TableView& table) const;

    // The query of a page request: the action, then the caller's keys in their order.
    static platform::JSONNode Query(const std::string& action);
};
