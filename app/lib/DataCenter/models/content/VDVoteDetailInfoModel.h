#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <cstdint>

// One poll as the show and result replies describe it: its texts, its choice rules, whether it is
// open and whether this reader has voted, and its options as received.
class VDVoteDetailInfoModel : public BaseModel {
  TV_MODEL_FIELDS(VDVoteDetailInfoModel)

  using Text = model_mapping::Text;
  Text subjectid, siteid, credit, addtime, interval, enabled, listorder, allowguest, optionnumber, votenumber,
      ischeckbox, fromdata, todata, templateprctise, subject, description, ismultiple, maxval, minval, allowview;
  int32_t status = 0;
  int32_t voted = 0;
  int32_t total = 0;
  int32_t votes = 0;
  Json options;  // list of option dictionaries, as received
};
