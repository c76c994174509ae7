#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The notice strip of the interface file "NoticeView": one line of text near the top of a screen
// that removes itself after a few seconds or at the first tap.
class NoticeView : public ui::View {
 public:
  static constexpr const char* kInterfaceFile = "NoticeView";

  static std::shared_ptr<NoticeView> loadFromNib();

  std::shared_ptr<ui::View> noticeView;
  std::shared_ptr<ui::Label> noticeLabel;

  void awakeFromNib() override;
  // Lays the notice out at the top position and arms its removal after `time` seconds (1 s when
  // the time is not positive). The caller adds it to its screen's view.
  void show(const std::string& text, float topLocation, int32_t time);
  void tap();
  // Told when the notice goes (its time is up or it was tapped), so a screen can take back the
  // room it made for it.
  std::function<void()> onDismiss;
};
