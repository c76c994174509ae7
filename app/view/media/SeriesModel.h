#pragma once

#include "lib/DataCenter/BaseModel.h"

// One episode of a series.
class SeriesModel : public BaseModel {
  TV_MODEL_FIELDS(SeriesModel)

  model_mapping::Text title, url;
};
