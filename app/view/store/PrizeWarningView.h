#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/WebView.h"
#include "view/common/ModalWindowView.h"
#include "view/store/PrizeWarningDelegate.h"

#include <memory>

// The notice page of the user's prizes: the edition's rules page over the whole screen with one
// confirm button. Confirming it is remembered for good under `StoreWarningIsRead`; until then the
// prize lists show a new one each time they come on screen.
class PrizeWarningView : public ModalWindowView {
 public:
  static constexpr const char* kInterfaceFile = "PrizeWarningView";
  static constexpr const char* kReadKey = "StoreWarningIsRead";

  using ModalWindowView::ModalWindowView;
  static std::shared_ptr<PrizeWarningView> loadFromNib();
  // Whether this installation has confirmed the page.
  static bool isRead();

  void awakeFromNib() override;
  // Loads the edition's page into the web view, then shows the overlay.
  void show(bool animated) override;
  void submit();
  // The notice is confirmed by its button: a back leaves it up.
  bool closeOnBack() override;

  PrizeWarningDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(PrizeWarningDelegate* value) { delegate_.set(value); }

  std::shared_ptr<ui::Button> submitBtn;
  std::shared_ptr<ui::WebView> webView;

 private:
  ui::DelegateRef<PrizeWarningDelegate> delegate_;
};
