#pragma once

#include "lib/DataCenter/BaseModel.h"

#include <memory>
#include <vector>

class TVProgramModel;

// A category of the on-demand catalogue with the programme series under it.
class ChannelModel : public BaseModel {
  TV_MODEL_FIELDS(ChannelModel)

  // The generic mapping, then `children`: one series per dictionary element of the array, none
  // for anything else.
  void initWithDictionary(const Json& dictionary) override;
  // The same, moving what it keeps out of a dictionary the caller gives up.
  void initWithDictionary(Json&& dictionary);
  // The same straight from the object ahead in the text; none where the reading stopped.
  static std::shared_ptr<ChannelModel> read(foundation::JsonReader& reader);

  model_mapping::Text catid, catname, full_path;
  std::vector<std::shared_ptr<TVProgramModel>> children;
};
