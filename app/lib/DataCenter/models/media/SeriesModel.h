#pragma once

#include "lib/DataCenter/BaseModel.h"

// One episode of a series item (an element of `ContentModel::series_list`): the title the episode
// list shows and the address the player plays. A number sent for either arrives as its decimal
// text; a null leaves the field empty.
class SeriesModel : public BaseModel {
  TV_MODEL_FIELDS(SeriesModel)

  model_mapping::Text title, url;
};
