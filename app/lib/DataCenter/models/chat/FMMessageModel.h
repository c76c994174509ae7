#pragma once

#include "lib/DataCenter/BasePojoModel.h"

// One public notice of a radio channel, as the station sends it. A message starting with "http"
// is the address of a voice clip.
class FMMessageModel : public BasePojoModel {
  TV_MODEL_FIELDS(FMMessageModel)

  using Text = model_mapping::Text;
  Text fm_id;
  Text fm_to_uid;
  Text fm_type;
  Text fm_message;
  Text fm_time;
  Text fm_status;

  bool isVoice() const;
};
