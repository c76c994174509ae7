#pragma once

#include "view/common/AutoZoomImageView.h"
#include "view/common/ModalWindowView.h"
#include "view/store/GameResultAlertDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

// The result alert of the shake game: a title, a text, a picture and one or two buttons. The host
// sets the alert's tag before showing it and reads it back when a button is tapped. One host keeps
// one alert and shows it again for every result.
class GameResultAlertlView : public ModalWindowView {
 public:
  static constexpr const char* kInterfaceFile = "GameResultAlertlView";
  // An image shown as it is, or the address of a picture.
  using Picture = std::variant<std::monostate, ui::ImageRef, std::string>;

  using ModalWindowView::ModalWindowView;
  static std::shared_ptr<GameResultAlertlView> loadFromNib();

  void awakeFromNib() override;
  // A second title that is none or empty gives the one-button layout.
  void show(const std::string& title, const std::string& content, const std::string& submitBtnTitle,
            const std::optional<std::string>& cancelBtnTitle, const Picture& image);
  using ModalWindowView::show;
  void didTouchSubmitBtn(ui::Button* sender);
  void didTouchCancelBtn(ui::Button* sender);
  // A back cancels; a one-button result stays for its button.
  bool closeOnBack() override;

  std::shared_ptr<GameResultAlertDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<GameResultAlertDelegate>& d) { delegate_ = d; }
  // The first button's frame as the interface file lays it out.
  const ui::Rect& submitFrame() const { return frame_; }

  std::shared_ptr<ui::Label> titLabel, contentLabel;
  std::shared_ptr<ui::Button> submitBtn, cancelBtn;
  std::shared_ptr<ui::View> bgView;
  std::shared_ptr<AutoZoomImageView> imgView;

 private:
  ui::Rect frame_;
  std::weak_ptr<GameResultAlertDelegate> delegate_;
};
