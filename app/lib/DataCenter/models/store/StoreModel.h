#pragma once

#include "lib/DataCenter/BaseModel.h"

// One item of the points store, as "award/lists" and "award/info" give it. Every field is text;
// numbers arrive as their decimal text. What the screens show of it is in StoreDisplay.h.
class StoreModel : public BaseModel {
  TV_MODEL_FIELDS(StoreModel)

  model_mapping::Text fa_money, fa_order, fa_id, fa_exchange, fa_way_text, fa_pics, fa_tuijian, fa_gameget,
      fa_store_text, fa_title, fa_number, fa_title_short, fat_id, fa_exchange_text, fa_type, fc_id, fa_way, fa_info,
      fa_store, fa_gold, fa_discount, fa_pic_small, fa_end_time, fa_exchange_end_time, fa_hide;
};
