#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/RssCateModel.h"

#include <memory>
#include <vector>

// One group of channels of the subscription catalogue.
class RssListModel : public BaseModel {
  TV_MODEL_FIELDS(RssListModel)

  void initWithDictionary(const Json& dictionary) override;

  model_mapping::Text cate_id, name;
  std::vector<std::shared_ptr<RssCateModel>> lists;
};
