#pragma once

#include "lib/DataCenter/BaseModel.h"

// A display option of a category: its kind in `type`, and which of the other fields it fills
// depends on the kind.
class ItvSettingModel : public BaseModel {
  TV_MODEL_FIELDS(ItvSettingModel)

  model_mapping::Text type, title, icon, value;
};
