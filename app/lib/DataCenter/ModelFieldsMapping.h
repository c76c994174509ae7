#pragma once

#include "lib/DataCenter/BaseModel.h"

// The mapping of a model's field table, for the model's own .cpp only, which instantiates it beside
// the table (`template class ModelFields<M>;`); the model's other users call that copy.

template <class M>
void ModelFields<M>::apply(M& model, const Json& dictionary, model_mapping::NullRule rule) const {
  if (!dictionary.is_object()) return;
  for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
    const Json& value = it.value();
    if (value.is_null() && rule == model_mapping::NullRule::Drop) continue;
    auto found = members_.find(std::string_view(it.key()));
    if (found == members_.end()) continue;
    const bool ok = std::visit([&](auto member) { return assign(model.*member, value); }, found->second.member);
    if (!ok) model_mapping::reportFailure(modelName_, it.key(), value);
  }
}

template <class M>
void ModelFields<M>::apply(M& model, Json&& dictionary, model_mapping::NullRule rule) const {
  if (!dictionary.is_object()) return;
  for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
    Json& value = it.value();
    if (value.is_null() && rule == model_mapping::NullRule::Drop) continue;
    auto found = members_.find(std::string_view(it.key()));
    if (found == members_.end()) continue;
    const bool ok = std::visit([&](auto member) { return take(model.*member, value); }, found->second.member);
    if (!ok) model_mapping::reportFailure(modelName_, it.key(), value);
  }
}
