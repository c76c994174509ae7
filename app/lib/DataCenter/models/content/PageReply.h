#pragma once

#include "lib/DataCenter/BaseModel.h"
#include "lib/DataCenter/ResponseModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// How the paged lists read a reply.

// The records of a page: the models of `data.lists`; none when `data` is no object or its `lists`
// no list (elements that are no dictionaries are passed over).
template <class M>
std::optional<std::vector<std::shared_ptr<M>>> pageReplyRows(const ResponseModel& reply) {
  const Json& data = reply.data();
  if (!data.is_object()) return std::nullopt;
  auto lists = data.find("lists");
  if (lists == data.end() || !lists->is_array()) return std::nullopt;
  return modelsFromArray<M>(*lists);
}
