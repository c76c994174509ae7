#pragma once

#include "lib/DataCenter/BaseModel.h"

// The poll summary of a content item.
class VoteInfoModel : public BaseModel {
  TV_MODEL_FIELDS(VoteInfoModel)

  model_mapping::Text subjectid, siteid, subject, enabled, allowguest, addtime, mob_url, description;
  int64_t fromdate = 0;
  int64_t todate = 0;
};
