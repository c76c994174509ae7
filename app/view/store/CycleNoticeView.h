#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The one-line announcement ticker of the game screens: the fun service's announcements (general,
// or one room's) scroll from right to left, 0.2 s per character, for as long as the view lives.
// Every `addCycNoticeNotification` restarts the scroll from the right edge.
class CycleNoticeView : public ui::View {
 public:
  static constexpr const char* kGeneralAction = "award/announcement";
  static constexpr const char* kRoomAction = "single/announcement";
  static constexpr const char* kAnimationKey = "testAnimation";
  static constexpr double kSecondsPerCharacter = 0.2;

  explicit CycleNoticeView(const ui::Rect& frame);
  ~CycleNoticeView() override;
  static std::shared_ptr<CycleNoticeView> initWithFrame(const ui::Rect& frame);

  // Nil or empty: the general announcements; otherwise the room's.
  void loadWithRoom(const std::optional<std::string>& roomId);
  // Where a failure to fetch the announcements is said: by default an alert of its own; a screen
  // that opens with other requests says a failure they share once.
  void setFailureSink(std::function<void(const std::string&)> sink) { failureSink_ = std::move(sink); }
  void addNotice();

  const std::optional<std::string>& noticeStr() const { return noticeStr_; }
  ui::Label* cycleLabel() const { return cycleLabel_.get(); }

 private:
  void sayFailure(const std::string& sentence);

  std::shared_ptr<ui::Label> cycleLabel_;
  std::optional<std::string> noticeStr_;
  std::function<void(const std::string&)> failureSink_;
};
