#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <cstdint>

// One programme of a television schedule day (and of a live channel's today list): its title and
// its window in whole seconds since 1970, with the display texts the server formats.
class BillcontentModel : public BaseModel {
  TV_MODEL_FIELDS(BillcontentModel)

  model_mapping::Text title;
  int64_t start_time = 0;
  int64_t end_time = 0;
  model_mapping::Text start_time_str;
  model_mapping::Text end_time_str;
};
