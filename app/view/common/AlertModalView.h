#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "view/common/AlertModalViewDelegate.h"
#include "view/common/ModalWindowView.h"

#include <memory>
#include <optional>
#include <string>

// The confirm dialog of the interface file "AlertModalView": title, content, a submit button and
// an optional cancel button; the choice goes to the delegate and closes the dialog.
class AlertModalView : public ModalWindowView {
 public:
  static constexpr const char* kInterfaceFile = "AlertModalView";

  // The first top-level object of the interface file.
  using ModalWindowView::ModalWindowView;

  static std::shared_ptr<AlertModalView> loadFromNib();

  std::shared_ptr<ui::Label> titLabel;
  std::shared_ptr<ui::Label> contentLabel;
  std::shared_ptr<ui::Button> submitBtn;
  std::shared_ptr<ui::Button> cancelBtn;
  std::shared_ptr<ui::View> bgView;

  void awakeFromNib() override;
  void show(const std::string& title, const std::string& content, const std::string& submitBtnTitle,
            const std::optional<std::string>& cancelBtnTitle);
  using ModalWindowView::show;
  void didTouchSubmitBtn(ui::Control* sender);
  void didTouchCancelBtn(ui::Control* sender);
  // A back cancels; a dialog without a cancel button stays.
  bool closeOnBack() override;

  // The submit button's frame as laid out in the interface file.
  const ui::Rect& frameOfSubmit() const { return frame_; }
  std::shared_ptr<AlertModalViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<AlertModalViewDelegate>& delegate) { delegate_ = delegate; }

 private:
  ui::Rect frame_;
  std::weak_ptr<AlertModalViewDelegate> delegate_;
};
