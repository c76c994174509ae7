/*
 * Declares a channel record whose own fields are texts and whose type_data is a nested model, null
 * when absent.
 */
#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/TypeDataModel.h"

#include <memory>

// One subscribable news channel of the catalogue.
class RssCateModel : public BaseModel {
  TV_MODEL_FIELDS(RssCateModel)

  void initWithDictionary(const Json& dictionary) override;

  model_mapping::Text rss_id, fixed, cate_id, isdefault, name, sort;
  std::shared_ptr<TypeDataModel> type_data;
};
