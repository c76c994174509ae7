#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <memory>

// One currency account of the signed-in user, carried inside the user's record (`mymoney`):
// `fum_gold` is the balance, `fum_gold_total` everything ever credited.
class UserService;

class MymoneyModel : public BaseModel {
  TV_MODEL_FIELDS(MymoneyModel)

  // The first account of the user `users` holds signed in; none without a user or without
  // accounts, and then a screen shows no figure. The store screens never ask for it: it changes
  // when the user record is read again (`UserService::profile`).
  static std::shared_ptr<MymoneyModel> current(UserService& users);

  model_mapping::Text fum_count_time_month, fum_gold, fum_gold_last_week, fum_id, fum_gold_last_month, fc_id,
      fum_gold_this_week, fum_gold_total, fum_count_time_week, fum_exchange_times, fum_create_time, fum_gold_this_month,
      fu_uid;
};
