#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/Label.h"
#include "view/common/ModalWindowView.h"

#include <memory>
#include <string>

// What the order confirmation tells the order form. Both messages are optional.
class StoreSubmitModalViewDelegate {
 public:
  virtual ~StoreSubmitModalViewDelegate() = default;
  virtual void onDidTouchSubmit() {}
  virtual void onDidTouchCancel() {}
};

// The order confirmation over the whole screen: item, delivery line, unit price, quantity and
// total, with confirm and cancel; either button closes it.
class StoreSubmitModalView : public ModalWindowView {
 public:
  static constexpr const char* kInterfaceFile = "StoreSubmitModalView";

  using ModalWindowView::ModalWindowView;
  static std::shared_ptr<StoreSubmitModalView> loadFromNib();
  void awakeFromNib() override;

  void show(const std::string& title, const std::string& content, const std::string& unit, const std::string& total,
            const std::string& num);
  void didTouchSubmitBtn();
  void didTouchCancelBtn();
  // A back cancels the order, as the cancel button does.
  bool closeOnBack() override;

  StoreSubmitModalViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(StoreSubmitModalViewDelegate* value) { delegate_.set(value); }

  std::shared_ptr<ui::Label> titLabel, unitLabel, totalLabel, numLabel, contentLabel;
  std::shared_ptr<ui::Button> submitBtn, cancelBtn;
  std::shared_ptr<ui::View> bgView;

 private:
  ui::DelegateRef<StoreSubmitModalViewDelegate> delegate_;
};
