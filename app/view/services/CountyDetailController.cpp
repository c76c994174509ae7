#include "view/services/CountyDetailController.h"

CountyDetailController::CountyDetailController(const std::string& title) : StandInController("", title) {}

CountyDetailController::~CountyDetailController() = default;
