#pragma once

#include <memory>

class ContentModel;

// What a page listing two items a row learns of a tap on either half.
class SpecialVideoCellDelegate {
 public:
  virtual ~SpecialVideoCellDelegate() = default;
  virtual void onDidTouchFirstItem(const std::shared_ptr<ContentModel>& item) = 0;
  virtual void onDidTouchSecondItem(const std::shared_ptr<ContentModel>& item) = 0;
};
