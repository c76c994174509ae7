#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <cstdint>

// One option of a poll: its id (what a vote sends), its text and, in a result, its share of the
// votes and whether this reader chose it.
class VOVoteOptionsModel : public BaseModel {
  TV_MODEL_FIELDS(VOVoteOptionsModel)

  using Text = model_mapping::Text;
  Text optionid, siteid, subjectid, option, image, listorder, selected;
  int32_t _progress = 0;
  int32_t count = 0;
};
