#pragma once

#include "lib/DataCenter/BaseModel.h"

// An event room as "single/getroominfo" describes it: its name, its rules (HTML body), whether it
// needs an access code (`fc_isauth` "1") and the cost of one shake (`fc_ispay`).
class GameRoomInfo : public BaseModel {
  TV_MODEL_FIELDS(GameRoomInfo)

  model_mapping::Text sound_now, fc_name, fc_icon, fc_ispassword, fc_info, fc_id, fc_isauth, fc_ispay, fc_short,
      fc_type, fc_bgimage;
  Json fc_games, sound_start, sound_end;
};
