#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <cstdint>

// The result of one draw, as "game/shake" and "single/game" return it under `data`. A `type` of
// "gold" is a currency result (`num` units); any other type is an item prize with its picture at
// `itemimg`. A `num` of 0 or less means nothing was won.
class GameResult : public BaseModel {
  TV_MODEL_FIELDS(GameResult)

  int64_t num = 0;
  model_mapping::Text message, soundid, type;
  double rtime = 0;
  model_mapping::Text itemimg;
};
