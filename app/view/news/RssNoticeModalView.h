#pragma once

#include "view/common/ModalWindowView.h"

#include "platform/ui/Label.h"

#include <memory>

// The small notice under the tab strip that tells of new channels; it goes by itself after two
// seconds or at a tap.
class RssNoticeModalView : public ModalWindowView {
 public:
  static constexpr const char* kInterfaceFile = "RssNoticeModalView";
  static constexpr double kShowTime = 2.0;

  std::shared_ptr<ui::View> noticeView;
  std::shared_ptr<ui::Label> noticeLabel;

  void awakeFromNib() override;
  void show(bool animated) override;
  void tap();
  // The notice goes by itself: a back passes it by.
  bool standsBeforeBack() const override { return false; }
};
