#include "view/news/SearchRelatonController.h"

SearchRelatonController::SearchRelatonController()
    : StandInController(kInterfaceFile, "查询结果") {}

SearchRelatonController::~SearchRelatonController() = default;

void SearchRelatonController::setOrder(int32_t value) {
  order_ = value;
  recordInput("order", value);
}

void SearchRelatonController::setKeywords(const std::string& value) {
  keywords_ = value;
  recordInput("keywords", value);
}
