#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/RssListModel.h"

#include <cstdint>
#include <memory>
#include <vector>

// The news-channel subscription catalogue: when it last gained a channel, and its groups.
class RssModel : public BaseModel {
  TV_MODEL_FIELDS(RssModel)

  void initWithDictionary(const Json& dictionary) override;

  int64_t lastadd = 0;
  std::vector<std::shared_ptr<RssListModel>> lists;
};
