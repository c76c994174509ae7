#pragma once

#include "lib/DataCenter/BaseModel.h"

// The target record of a menu entry or a subscribed channel, all texts as received.
class TypeDataModel : public BaseModel {
  TV_MODEL_FIELDS(TypeDataModel)

  model_mapping::Text type_id, login, auth, check, catid, id, fa_id, roomid, banner_catid, center_ad_catid,
      vod_catlist_catid, vod_banner_catid, vod_more_catid, live_catid, target, url, ios_url, number;
};
