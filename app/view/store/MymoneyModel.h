#pragma once

#include "lib/DataCenter/BaseModel.h"

// One currency account of the user; `fum_gold` is the balance.
class MymoneyModel : public BaseModel {
  TV_MODEL_FIELDS(MymoneyModel)

  model_mapping::Text fum_id, fu_uid, fc_id, fum_gold, fum_gold_total, fum_gold_this_week, fum_gold_last_week,
      fum_gold_this_month, fum_gold_last_month, fum_count_time_week, fum_count_time_month, fum_exchange_times,
      fum_create_time;
};
