#pragma once

#include "view/common/BaseViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

#include <memory>

class LiveModel;
class ReplayModel;

// The details tab of the live TV page: the title and description of the channel watched live, or
// of the programme replayed (the replay wins when both are given). The description's text view
// grows to its full height (its own scrolling is off). Until a model names something, the tab
// shows no heading over an empty page; a model that arrives after the tab was shown is shown then.
class MediaVideoInfoController : public BaseViewController {
 public:
  static constexpr const char* kInterfaceFile = "MediaVideoInfoController";
  // The heading of a description whose model has no title.
  static constexpr const char* kPlaceholderTitle = "节目详情";

  MediaVideoInfoController() : BaseViewController(kInterfaceFile) {}

  const std::shared_ptr<LiveModel>& liveModel() const { return liveModel_; }
  void setLiveModel(const std::shared_ptr<LiveModel>& value);
  const std::shared_ptr<ReplayModel>& replayModel() const { return replayModel_; }
  void setReplayModel(const std::shared_ptr<ReplayModel>& value);

  ui::Label* titLabel() const { return titLabel_.lock().get(); }
  ui::TextView* textView() const { return textView_.lock().get(); }
  void setTitLabel(const std::shared_ptr<ui::Label>& v) { titLabel_ = v; }
  void setTextView(const std::shared_ptr<ui::TextView>& v) { textView_ = v; }
  // The text view's height (its height constraint).
  double textViewHeight() const { return textViewHeight_; }

  void viewDidLoad() override;

 private:
  void showModels();

  std::shared_ptr<LiveModel> liveModel_;
  std::shared_ptr<ReplayModel> replayModel_;
  std::weak_ptr<ui::Label> titLabel_;
  std::weak_ptr<ui::TextView> textView_;
  double textViewHeight_ = 0;
};
