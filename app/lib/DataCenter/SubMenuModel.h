#pragma once

#include "lib/DataCenter/BaseModel.h"

// A sub-menu record. Nothing creates one: sub-entries stay objects inside `sub_menu` or become
// MenuModels.
class SubMenuModel : public BaseModel {
  TV_MODEL_FIELDS(SubMenuModel)

  model_mapping::Text type_value, icon, name;
  bool needauth = false;
  model_mapping::Text type;
};
