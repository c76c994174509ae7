#pragma once

#include "lib/DataCenter/BaseModel.h"

// A display option of a category: its kind in `type`, and which of the other fields it fills
// depends on the kind.
class ItvOtherModel : public BaseModel {
  TV_MODEL_FIELDS(ItvOtherModel)

  using BaseModel::initWithDictionary;
  void initWithDictionary(Json&& dictionary) { takeFields(std::move(dictionary), model_mapping::NullRule::Drop); }
  // The same straight from the object ahead in the text; none where the reading stopped.
  static std::shared_ptr<ItvOtherModel> read(foundation::JsonReader& reader) {
    auto model = std::make_shared<ItvOtherModel>();
    return fields().read(*model, reader, [](std::string_view) { return false; }) ? model : nullptr;
  }

  model_mapping::Text type, title, icon, value;
};
