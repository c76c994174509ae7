/*
 * Keeps the state of alerts and action sheets, and shows one by adding it to the Application's
 * list of its kind. That list holds a strong reference until dismissal takes it out, so a shown
 * one lives on without another owner. Dismissal is also where the delegate hears the answer, as a
 * button index. Showing and dismissing call shared_from_this, so the object must already be owned
 * by a shared_ptr.
 */
#include "platform/ui/Alert.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"

#include <algorithm>

namespace ui {

namespace {
// Titles a and b give ["a", "b"], no titles give []; quotes inside a title are not escaped.
std::string quoteList(const std::vector<std::string>& items) {
  std::string s = "[";
  for (size_t i = 0; i < items.size(); ++i) s += (i ? ", \"" : "\"") + items[i] + "\"";
  return s + "]";
}
}  // namespace

AlertView::AlertView(std::string title, std::string message, std::shared_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(delegate) {
  setMessage(std::move(message));
  // Cancel takes index 0 when there is one, so the other titles start at 1, otherwise at 0.
  if (cancelButtonTitle) {
    buttons_.push_back(*cancelButtonTitle);
    cancelIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(t);
}

void AlertView::setMessage(std::string m) {
  // About thirty lines of the alert's small type fill the screen; what is past them could not be
  // read anyway, and a message of a megabyte would cost every drawing of the alert.
  message_ = foundation::shortenedText(m, kMostMessageLength);
}

int64_t AlertView::addButtonWithTitle(const std::string& title) {
  buttons_.push_back(title);
  return numberOfButtons() - 1;
}

// An index outside the buttons, such as the -1 of leaveByBack(), gives an empty title.
std::string AlertView::buttonTitleAtIndex(int64_t index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<size_t>(index)] : std::string();
}

namespace {
// Return in an alert's field answers as Return over the alert does.
class FieldReturn : public TextFieldDelegate {
 public:
  explicit FieldReturn(std::weak_ptr<AlertView> alert) : alert_(std::move(alert)) {}
  bool textFieldShouldReturn(TextField&) override {
    // The lock keeps the alert alive through its own dismissal. A negative default index means
    // Return has no button to press.
    if (auto alert = alert_.lock(); alert && alert->isVisible() && alert->defaultButtonIndex() >= 0)
      alert->dismissWithClickedButtonIndex(alert->defaultButtonIndex(), true);
    return false;
  }

 private:
  std::weak_ptr<AlertView> alert_;
};
}  // namespace

// Cannot be called from a constructor, where shared_from_this has no owner yet. A second call
// replaces the field.
void AlertView::addTextField(std::string text) {
  field_ = std::make_shared<TextField>();
  field_->setText(std::move(text));
  fieldReturn_ = std::make_shared<FieldReturn>(std::static_pointer_cast<AlertView>(shared_from_this()));
  field_->setDelegate(fieldReturn_);
}

void AlertView::show() {
  if (visible_) return;
  visible_ = true;
  Application::sharedApplication().alerts_.push_back(std::static_pointer_cast<AlertView>(shared_from_this()));
  if (field_) {
    Responder* edited = Responder::currentFirstResponder();
    // Held weakly, so a responder destroyed while the alert is up is simply not given the focus
    // back.
    editedBefore_ = edited ? edited->weak_from_this() : std::weak_ptr<Responder>();
    field_->becomeFirstResponder();
    field_->selectAll();
  }
}

void AlertView::endEditing() {
  // When the focus has already moved elsewhere, it is left there.
  if (!field_ || !field_->isFirstResponder()) return;
  field_->resignFirstResponder();
  if (auto before = editedBefore_.lock()) before->becomeFirstResponder();
}

void AlertView::dismissWithClickedButtonIndex(int64_t index, bool) {
  if (!visible_) return;
  // The list may hold the last reference; without this one the erase could destroy the alert
  // before its remaining steps.
  auto keep = std::static_pointer_cast<AlertView>(shared_from_this());
  if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
  if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, index);
  visible_ = false;
  auto& list = Application::sharedApplication().alerts_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  // Comes before the last callback, so a focus the delegate sets there is not overridden.
  endEditing();
  if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

void AlertView::leaveByBack() {
  // `leave` may dismiss the alert itself; it must still exist for the call below, which then
  // returns at once.
  auto keep = std::static_pointer_cast<AlertView>(shared_from_this());
  if (auto leave = std::move(leave_)) leave();
  // Whatever `leave` did, the alert is not left on screen for the next back.
  dismissWithClickedButtonIndex(-1, false);
}

std::string AlertView::dumpDetails() const {
  return " message=\"" + message_ + "\"" + (field_ ? " field=\"" + field_->displayedText() + "\"" : "") +
         " buttons=" + quoteList(buttons_);
}

// Answers a copy, so dismissing alerts while walking through it is harmless to the loop.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return Application::sharedApplication().alerts_; }

std::shared_ptr<AlertView> AlertView::frontAlert() {
  // Alerts are appended as they are shown, so the last is the newest.
  const auto& list = Application::sharedApplication().alerts_;
  return list.empty() ? nullptr : list.back();
}

ActionSheet::ActionSheet(std::string title, std::shared_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(delegate) {
  // Unlike in an alert, cancel comes last: Delete, Copy, Move and Cancel get 0, 1, 2 and 3.
  if (destructiveButtonTitle) {
    destructiveIndex_ = 0;
    buttons_.push_back(*destructiveButtonTitle);
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(t);
  if (cancelButtonTitle) {
    cancelIndex_ = static_cast<int64_t>(buttons_.size());
    buttons_.push_back(*cancelButtonTitle);
  }
}

std::string ActionSheet::buttonTitleAtIndex(int64_t index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<size_t>(index)] : std::string();
}

void ActionSheet::showInView(View*) {
  if (visible_) return;
  visible_ = true;
  Application::sharedApplication().sheets_.push_back(std::static_pointer_cast<ActionSheet>(shared_from_this()));
}

void ActionSheet::dismissWithClickedButtonIndex(int64_t index, bool) {
  if (!visible_) return;
  // Keeps the sheet alive past the erase, for the last callback.
  auto keep = std::static_pointer_cast<ActionSheet>(shared_from_this());
  if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
  visible_ = false;
  auto& list = Application::sharedApplication().sheets_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  if (auto d = delegate()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

std::string ActionSheet::dumpDetails() const { return " buttons=" + quoteList(buttons_); }

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() {
  return Application::sharedApplication().sheets_;
}

}  // namespace ui
