#pragma once

#include "lib/DataCenter/BaseModel.h"

// One channel (category) of the submissions service that a submission is posted into.
class ChoiceChannelsModel : public BaseModel {
  TV_MODEL_FIELDS(ChoiceChannelsModel)

  model_mapping::Text channel_id, name, norvi_category_id, quantity, status, sort, workflow, rule;
};
