// BaseRow: the record the table view keeps for every row, whether its object exists or not.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/json/JSONNode.h"

#include <string>

namespace Plugins::TableView {

struct BaseRow {
    std::string id;
    int index = 0;
    float y = 0; // the row's centre below the content's top edge (negative downwards)
    platform::JSONNode data;
    float _width = 0;
    float _height = 0;
    bool _isTouchRow = true;
    bool _isNotRemove = false;
    platform::Ref<platform::GameObject> _view;
};

} // namespace Plugins::TableView
