// RowOptions: what a list screen hands the table view to insert one row.
#pragma once

#include "platform/json/JSONNode.h"

#include <optional>
#include <string>

namespace Plugins::TableView {

struct RowOptions {
    std::optional<std::string> id; // none: the row's index in decimal
    int index = -1;                // outside 0 .. count-1: append
    float rowHeight = 0;           // 0 or less: the table's default height
    bool isTouchRow = true;
    bool isNotRemove = false; // out of the band the object is hidden, not destroyed
    platform::JSONNode data = platform::JSONNode::NewObject();
};

} // namespace Plugins::TableView
