#include "lib/DataCenter/ResponseModel.h"

void ResponseModel::initWithDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return;
  if (auto it = dictionary.find("code"); it != dictionary.end()) model_mapping::assignInt64(code_, *it);
  if (auto it = dictionary.find("state"); it != dictionary.end()) model_mapping::assignBool(state_, *it);
  if (auto it = dictionary.find("data"); it != dictionary.end()) data_ = *it;
  if (auto it = dictionary.find("message"); it != dictionary.end()) {
    if (it->is_null()) message_.reset();
    else message_ = foundation::jsonText(*it);
  }
}

void ResponseModel::initWithDictionary(Json&& dictionary) {
  if (!dictionary.is_object()) return;
  Json data;
  if (auto it = dictionary.find("data"); it != dictionary.end()) {
    data = std::move(*it);
    *it = nullptr;
  }
  initWithDictionary(static_cast<const Json&>(dictionary));
  data_ = std::move(data);
}

void ResponseModel::setData(Json data) {
  data_ = std::move(data);
  model_.reset();
  models_.reset();
}
