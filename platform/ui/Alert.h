#pragma once

#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertView;
class ActionSheet;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView&, int64_t buttonIndex) {}
  virtual void alertViewWillDismissWithButtonIndex(AlertView&, int64_t buttonIndex) {}
  virtual void alertViewDidDismissWithButtonIndex(AlertView&, int64_t buttonIndex) {}
};

// A system alert: title, message and buttons. With a cancel button, the cancel button is index 0
// and the others follow from 1; without one, the first title is index 0. Several alerts may be up
// at once; the latest shown is in front. Choosing a button tells the delegate clicked, then
// will-dismiss and did-dismiss, and takes the alert down.
class AlertView : public View {
 public:
  AlertView(std::string title, std::string message, std::shared_ptr<AlertViewDelegate> delegate,
            std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
  static std::shared_ptr<AlertView> make(std::string title, std::string message,
                                         std::shared_ptr<AlertViewDelegate> delegate,
                                         std::optional<std::string> cancelButtonTitle,
                                         std::vector<std::string> otherButtonTitles = {}) {
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate),
                                       std::move(cancelButtonTitle), std::move(otherButtonTitles));
  }

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  // The message is kept to what the alert can show: a longer one is cut to kMostMessageLength
  // UTF-16 units ending in "…" (a server's message can be any length).
  static constexpr size_t kMostMessageLength = 500;
  const std::string& message() const { return message_; }
  void setMessage(std::string m);
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<AlertViewDelegate>& d) { delegate_ = d; }
  // Something only this alert's answer needs (a delegate made for this one question, which the
  // alert holds weakly as any delegate): kept for as long as the alert is.
  void keep(std::shared_ptr<void> held) { kept_.push_back(std::move(held)); }
  int64_t addButtonWithTitle(const std::string& title);
  int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
  std::string buttonTitleAtIndex(int64_t index) const;
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  int64_t cancelButtonIndex() const { return cancelIndex_; }
  // The button back and Escape press: the cancel button, or the only one of an alert that only
  // tells (好的); -1 where the alert asks for a choice between buttons none of which cancels.
  int64_t closingButtonIndex() const { return cancelIndex_ >= 0 ? cancelIndex_ : buttons_.size() == 1 ? 0 : -1; }
  // The button Return presses and the one drawn bold, as a desktop's default button: the one the
  // alert names, else the confirming one of a cancel and a single other (取消 / 确定), else the
  // closing button.
  int64_t defaultButtonIndex() const {
    if (default_ >= 0 && default_ < numberOfButtons()) return default_;
    return cancelIndex_ >= 0 && buttons_.size() == 2 ? 1 - cancelIndex_ : closingButtonIndex();
  }
  // Where the buttons say more than a plain question (好的 beside a way to silence what asks), the
  // alert names the answer a person expects of Return.
  void setDefaultButtonIndex(int64_t index) { default_ = index; }
  // An alert that stands for what is behind it (a page's dialog): a back does not answer it but
  // hands it to `leave`, which takes it down with what it stands for, and goes on to the screen.
  void setLeftByBack(std::function<void()> leave) { leave_ = std::move(leave); }
  bool isLeftByBack() const { return static_cast<bool>(leave_); }
  void leaveByBack();
  // A field for the person's answer under the message (a page's prompt), holding `text` to begin
  // with. While the alert is up the field takes what is typed, and Return in it presses the
  // default button; once the alert goes, what was being edited before it is again.
  void addTextField(std::string text);
  const std::shared_ptr<TextField>& textField() const { return field_; }

  void show();
  bool isVisible() const { return visible_; }
  // As if the user chose the button (an index outside the buttons only takes the alert down).
  void dismissWithClickedButtonIndex(int64_t index, bool animated);

  std::string displayedText() const override { return title_; }
  std::string dumpDetails() const override;

  // Alerts on screen, front-most last.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
  static std::shared_ptr<AlertView> frontAlert();

 private:
  friend class Application;
  std::string title_, message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> buttons_;
  int64_t cancelIndex_ = -1;
  int64_t default_ = -1;
  std::function<void()> leave_;
  std::vector<std::shared_ptr<void>> kept_;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<TextFieldDelegate> fieldReturn_;
  std::weak_ptr<Responder> editedBefore_;
  bool visible_ = false;
  // The field gives the typing back to what had it before the alert.
  void endEditing();
};

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int64_t buttonIndex) {}
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int64_t buttonIndex) {}
};

// A sheet of choices from the bottom: the destructive button first, then the others, then the
// cancel button last.
class ActionSheet : public View {
 public:
  ActionSheet(std::string title, std::shared_ptr<ActionSheetDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
              std::vector<std::string> otherButtonTitles);

  const std::string& title() const { return title_; }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
  std::string buttonTitleAtIndex(int64_t index) const;
  const std::vector<std::string>& buttonTitles() const { return buttons_; }
  int64_t cancelButtonIndex() const { return cancelIndex_; }
  int64_t destructiveButtonIndex() const { return destructiveIndex_; }
  void showInView(View* view);
  bool isVisible() const { return visible_; }
  void dismissWithClickedButtonIndex(int64_t index, bool animated);
  std::string dumpDetails() const override;

  static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

 private:
  friend class Application;
  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> buttons_;
  int64_t cancelIndex_ = -1, destructiveIndex_ = -1;
  bool visible_ = false;
};

}  // namespace ui
