#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <cstdint>

// One of the user's prizes, as both prize lists give it: the store item (`fa_`), the exchange
// record (`fre_`) and the won-item record (`frig_`) side by side. Every field is text except
// `frig_time`, which takes a number or a numeric text.
class PrizeModel : public BaseModel {
  TV_MODEL_FIELDS(PrizeModel)

  // The prize has run out: `frig_end_mark` is "1"; any other value, or none, is still valid.
  bool isExpired() const { return frig_end_mark.value_or("") == "1"; }
  // The exchanged prize has been collected: the integer value of `fre_ifget` is 1.
  bool isCollected() const;

  model_mapping::Text fre_id, frig_way_info, fre_return_code, fre_ifget, fa_title, frig_ifget_info, fa_id, request_time,
      fa_pic_small;
  int64_t frig_time = 0;
  model_mapping::Text fa_exchange_end_time, status, REMOTE_ADDR, frig_end_info, frig_end_mark, HTTP_X_FORWARDED_FOR,
      fa_exchange_days, fc_id, frig_id, fa_way, frig_way, fu_uid;
};
