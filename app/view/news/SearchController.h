#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The search page; its type is a reference (content id and category id joined by ";;") to the
// content that lists the hot keywords.
class SearchController : public StandInController {
 public:
  SearchController();
  ~SearchController() override;

  const std::string& type() const { return type_; }
  void setType(const std::string& value);

 private:
  std::string type_;
};
