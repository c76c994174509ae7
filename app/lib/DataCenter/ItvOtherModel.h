#pragma once

#include "lib/DataCenter/BaseModel.h"

// A display option of a category: its kind in `type`, and which of the other fields it fills
// depends on the kind.
class ItvOtherModel : public BaseModel {
  TV_MODEL_FIELDS(ItvOtherModel)

  using BaseModel::initWithDictionary;
  void initWithDictionary(Json&& dictionary) { takeFields(std::move(dictionary), model_mapping::NullRule::Drop); }

  model_mapping::Text type, title, icon, value;
};
