#pragma once

#include "view/common/StandInController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class MenuModel;

// The public-service collection page; its pop-up list's entries go through the dispatcher's checks.
class PubServiceCollectController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "PubServiceCollectController";

  PubServiceCollectController();
  ~PubServiceCollectController() override;

  // A child entry chosen in the bottom bar's pop-up list goes through the dispatcher's checks.
  void onDidTouchMenuCell(const std::shared_ptr<MenuModel>& entry);
};
