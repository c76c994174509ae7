#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/ContentModel.h"
#include "lib/DataCenter/ItvOtherModel.h"
#include "lib/DataCenter/ItvSettingModel.h"

#include <memory>
#include <optional>
#include <vector>

// A category node with its items and display options.
class CategoryModel : public BaseModel {
  TV_MODEL_FIELDS(CategoryModel)

  // The generic mapping, then the three nested lists; a key that is missing, null or not a list
  // leaves its list none (unlike ContentModel, never an empty list in its place).
  void initWithDictionary(const Json& dictionary) override;

  model_mapping::Text catid;
  model_mapping::Text image;
  std::optional<std::vector<std::shared_ptr<ItvSettingModel>>> itv_setting;
  model_mapping::Text catname;
  std::optional<std::vector<std::shared_ptr<ItvOtherModel>>> itv_other;
  std::optional<std::vector<std::shared_ptr<ContentModel>>> lists;
  model_mapping::Text description;
  model_mapping::Text full_path;
  model_mapping::Text child;
  bool isGuess = false;
};
