#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A county's detail page, titled with the county's name; the screens it opens carry isFromCounty.
class CountyDetailController : public StandInController {
 public:
  explicit CountyDetailController(const std::string& title = "");
  ~CountyDetailController() override;
};
