#pragma once

#include "lib/DataCenter/BaseModel.h"

// One picture of a picture set: its caption and address.
class MUImageModel : public BaseModel {
  TV_MODEL_FIELDS(MUImageModel)

  model_mapping::Text alt, url;
};
