#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/models/media/BillcontentModel.h"
#include "lib/DataCenter/models/media/PlaybillModel.h"

#include <cstdint>
#include <memory>

// The content record of a television channel fetched when a past programme is chosen; the device
// then sets the replay window to the chosen programme's own and keeps the programme and its day.
class ReplayModel : public BaseModel {
  TV_MODEL_FIELDS(ReplayModel)

  using Text = model_mapping::Text;
  int64_t id = 0;
  Text catid;
  Text description;
  Text title;
  Text content;
  Text ios_url;
  Text android_url;
  Text hf_url;
  Text url;
  Text page_url;
  Text thumb;
  Text thumb_mob;
  Text playbillid;
  Text full_path;
  Text _template;  // the key "template"
  Text template_wap;
  Json keywords;  // list, as received
  Text keywords_str;
  Text islink;
  Text listorder;
  Text status;
  Text relation;
  Text tvorfm;
  Text username;
  Text allow_comment;
  Text inputtime;
  int64_t updatetime = 0;
  int64_t ifinfavorite = 0;
  int64_t timeout = 0;
  int64_t start_time = 0;
  int64_t end_time = 0;
  // Set on the device, never by the reply.
  std::shared_ptr<BillcontentModel> billcontentModel;
  std::shared_ptr<PlaybillModel> playbillModel;

  // The replay window becomes the chosen programme's, whatever the reply carried; a missing
  // programme leaves the record as it is.
  void applyProgramme(const std::shared_ptr<BillcontentModel>& programme, const std::shared_ptr<PlaybillModel>& day);
};
