#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "view/common/VersionCheckAlertViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

// The update alert of the interface file "VersionCheckAlertView": a title, the release notes and
// an update button, with a close button unless the update is forced. It shows in a window of its
// own above everything else, so neither the start-up view nor any overlay can cover it.
class VersionCheckAlertView : public ui::View {
 public:
  static constexpr const char* kInterfaceFile = "VersionCheckAlertView";
  // The content is measured at this width (the content label's).
  static constexpr double kContentWidth = 260;
  // The submit button's left offset in the box when it stands alone, centred.
  static constexpr double kSingleSubmitLeft = 85;

  using ui::View::View;

  // The first top-level object of the interface file; null when it is not registered.
  static std::shared_ptr<VersionCheckAlertView> loadFromNib();

  std::shared_ptr<ui::Label> titLabel;
  std::shared_ptr<ui::Label> contentLabel;
  std::shared_ptr<ui::Button> submitBtn;
  std::shared_ptr<ui::Button> cancelBtn;
  std::shared_ptr<ui::View> bgView;
  // The interface file's layout constants (points): the submit button's left offset in the box,
  // the content label's height and the box's height. layoutSubviews places the views by them.
  double submitLeftConstraint = 150;
  double contentHeightConstraint = 60;
  double bgViewHeightConstraint = 170;

  // The window the alert shows in while it is up.
  ui::WindowRef statusLevelWindow;

  std::shared_ptr<VersionCheckAlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<VersionCheckAlertViewDelegate>& delegate) { delegate_ = delegate; }

  void awakeFromNib() override;
  void layoutSubviews() override;

  // No cancel title (none or empty) leaves the submit button alone, centred.
  void show(const std::string& title, const std::string& content, const std::string& submitBtnTitle,
            const std::optional<std::string>& cancelBtnTitle);
  void dismiss();
  void didTouchSubmitBtn(ui::Control* sender);
  void didTouchCancelBtn(ui::Control* sender);

 private:
  std::weak_ptr<VersionCheckAlertViewDelegate> delegate_;
};
