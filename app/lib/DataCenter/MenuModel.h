#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/TypeDataModel.h"

#include <memory>
#include <vector>

// One menu entry: the side menu, pager tabs, icon grids and county tiles are all built from these.
class MenuModel : public BaseModel {
  TV_MODEL_FIELDS(MenuModel)

  // The generic mapping, then `children` (always a list: the dictionary elements of a non-empty
  // array, built the same way) and `type_data` (when an object is given).
  void initWithDictionary(const Json& dictionary) override;

  model_mapping::Text icon_selected;
  model_mapping::Text icon;
  model_mapping::Text menu_id;
  model_mapping::Text name;
  model_mapping::Text block_id;
  model_mapping::Text pid;
  std::vector<std::shared_ptr<MenuModel>> children;
  std::shared_ptr<TypeDataModel> type_data;
  Json sub_menu;  // the sub-entries exactly as received
  model_mapping::Text type;
  model_mapping::Text type_value;
  bool needauth = false;
  bool needlogin = false;
};
