#pragma once

#include "view/common/ModalWindowView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <memory>

// Told when the overlay's one action was chosen.
class NewsMoreMenuModalViewDelegate {
 public:
  virtual ~NewsMoreMenuModalViewDelegate() = default;
  virtual void touchSnapping() {}
};

// A full-screen menu over a blurred snapshot of a view: one action, passed to the delegate, and
// any tap closes it.
class NewsMoreMenuModalView : public ModalWindowView {
 public:
  static constexpr const char* kInterfaceFile = "NewsMoreMenuModalView";
  // The blur of the snapshot behind the menu, in pixels.
  static constexpr double kBlurRadius = 1.2;

  using ModalWindowView::ModalWindowView;
  static std::shared_ptr<NewsMoreMenuModalView> loadFromNib();

  std::shared_ptr<ui::View> menuBorderView;
  std::shared_ptr<ui::ImageView> bgImageView;
  std::shared_ptr<ui::Button> snappingBtn;

  std::shared_ptr<ui::View> captureView() const { return captureView_.lock(); }
  void setCaptureView(const std::shared_ptr<ui::View>& view) { captureView_ = view; }
  NewsMoreMenuModalViewDelegate* delegate() const { return delegate_; }
  void setDelegate(NewsMoreMenuModalViewDelegate* d) { delegate_ = d; }

  void awakeFromNib() override;
  void show(bool animated) override;
  void onDidTouchSnapping(ui::Control* sender);
  void tap();
  // A back closes the menu as a tap does.
  bool closeOnBack() override;
  // The capture view's picture, blurred; null without a capture view or a drawing library.
  ui::ImageRef blurCaptureImage() const;

 private:
  std::weak_ptr<ui::View> captureView_;
  NewsMoreMenuModalViewDelegate* delegate_ = nullptr;
};
