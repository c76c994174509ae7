#pragma once

#include "lib/DataCenter/BaseModel.h"

// The same name-based mapping as BaseModel, but null values are assigned rather than dropped:
// an object field receives null and a text field none. Its one use is the station-message record.
class BasePojoModel : public BaseModel {
 public:
  void initWithDictionary(const Json& dictionary) override { mapFields(dictionary, model_mapping::NullRule::Keep); }
};
