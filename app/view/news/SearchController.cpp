#include "view/news/SearchController.h"

SearchController::SearchController() : StandInController("", "搜索", Chrome::SideMenuRoot) {}

SearchController::~SearchController() = default;

void SearchController::setType(const std::string& value) {
  type_ = value;
  recordInput("type", value);
}
