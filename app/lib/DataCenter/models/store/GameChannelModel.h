#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <memory>
#include <string>

// One TV or radio channel the shake game plays along with, as "systemdata/channel" lists it.
// `fc_type` 0 (or unset) is a TV channel, any other integer a radio channel.
class GameChannelModel : public BaseModel {
  TV_MODEL_FIELDS(GameChannelModel)

  // A channel named by a preset string: `fc_id`, `fc_short`, `fc_name`, `fc_type` joined by ";;".
  // Further parts are ignored; missing ones leave their fields unset.
  static std::shared_ptr<GameChannelModel> fromPreset(const std::string& preset);
  bool isRadio() const;

  model_mapping::Text fc_cmsid, fc_name, fc_icon, fc_id, fc_stat, fc_short, fc_type, fc_bgimage;
  Json fc_games;
};
