#pragma once

#include <memory>

class MenuModel;

// What a page that opens the sub-menu pop-up learns of it: the child entry the user chose.
class PubMenuViewDelegate {
 public:
  virtual ~PubMenuViewDelegate() = default;
  virtual void onDidTouchMenuCell(const std::shared_ptr<MenuModel>& menu) = 0;
};
