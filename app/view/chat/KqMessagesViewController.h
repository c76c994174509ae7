#pragma once

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DelegateRef.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "view/chat/KqBubbleMessageCell.h"
#include "view/chat/KqMessageInputView.h"

#include <memory>
#include <optional>
#include <string>

// Which rows show a timestamp: 0 every row, 1 even rows, 2 rows divisible by 3, 3 rows divisible by
// 5, 4 the delegate decides per row; any other value none.
enum KqMessagesViewTimestampPolicy : unsigned {
  KqMessagesViewTimestampPolicyAll = 0,
  KqMessagesViewTimestampPolicyAlternating = 1,
  KqMessagesViewTimestampPolicyEveryThree = 2,
  KqMessagesViewTimestampPolicyEveryFive = 3,
  KqMessagesViewTimestampPolicyCustom = 4,
};
// Which rows show an avatar or a subtitle: 0 every row, 1 incoming rows, 2 outgoing rows; any other
// value none.
enum KqMessagesViewAvatarPolicy : unsigned {
  KqMessagesViewAvatarPolicyAll = 0,
  KqMessagesViewAvatarPolicyIncomingOnly = 1,
  KqMessagesViewAvatarPolicyOutgoingOnly = 2,
  KqMessagesViewAvatarPolicyNone = 3,
};
using KqMessagesViewSubtitlePolicy = KqMessagesViewAvatarPolicy;

// The content of a chat screen.
class KqMessagesViewDataSource {
 public:
  virtual ~KqMessagesViewDataSource() = default;
  virtual std::string textForRowAtIndexPath(const ui::IndexPath& indexPath) = 0;
  // Seconds since 1970.
  virtual std::optional<double> timestampForRowAtIndexPath(const ui::IndexPath& indexPath) = 0;
  virtual std::shared_ptr<ui::ImageView> avatarImageViewForRowAtIndexPath(const ui::IndexPath& indexPath) = 0;
  virtual std::optional<std::string> subtitleForRowAtIndexPath(const ui::IndexPath& indexPath) = 0;
  // The row's media payload; the base never asks.
  virtual Json dataForRowAtIndexPath(const ui::IndexPath&) { return nullptr; }
};

// The behaviour of a chat screen. Methods answering none are the ones a delegate may leave out.
class KqMessagesViewDelegate {
 public:
  virtual ~KqMessagesViewDelegate() = default;
  virtual void didSendText(const std::string& text, const std::optional<std::string>& mId) = 0;
  virtual unsigned messageTypeForRowAtIndexPath(const ui::IndexPath& indexPath) = 0;
  virtual std::shared_ptr<ui::ImageView> bubbleImageViewWithType(unsigned type, const ui::IndexPath& indexPath) = 0;
  virtual unsigned timestampPolicy() = 0;
  virtual unsigned avatarPolicy() = 0;
  virtual unsigned subtitlePolicy() = 0;
  virtual unsigned inputViewStyle() = 0;
  virtual unsigned messageMediaTypeForRowAtIndexPath(const ui::IndexPath& indexPath) = 0;
  virtual void configureCell(KqBubbleMessageCell&, const ui::IndexPath&) {}
  virtual std::optional<bool> hasTimestampForRowAtIndexPath(const ui::IndexPath&) { return std::nullopt; }
  virtual std::optional<bool> shouldPreventScrollToBottomWhileUserScrolling() { return std::nullopt; }
  // Not asked: the send button is always the one the input bar builds.
  virtual std::shared_ptr<ui::Button> sendButtonForInputView() { return nullptr; }
};

// The base of a chat screen: a message table filling the view, the input bar pinned to the bottom
// and moved with the keyboard, the table's bottom inset kept in step, scrolling to the newest
// message, the per-row decisions, and the send flow. The table comes from the subclass (its
// interface file, or its loadView) before the view has loaded.
class KqMessagesViewController : public ui::ViewController,
                                 public KqMessageInputViewDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  KqMessagesViewController() = default;
  explicit KqMessagesViewController(std::string nibName) : ui::ViewController(std::move(nibName)) {}
  ~KqMessagesViewController() override;

  KqMessagesViewDelegate* delegate() const { return delegate_.get(); }
  void setDelegate(KqMessagesViewDelegate* delegate) { delegate_.set(delegate); }
  KqMessagesViewDataSource* dataSource() const { return dataSource_.get(); }
  void setDataSource(KqMessagesViewDataSource* dataSource) { dataSource_.set(dataSource); }
  ui::TableView* tableView() const { return tableView_.lock().get(); }
  // Connects the table, with this screen as its data source and delegate.
  void setTableView(const std::shared_ptr<ui::TableView>& table);
  KqMessageInputView* messageInputView() const { return messageInputView_.lock().get(); }
  ui::Button* voiceBtn() const { return voiceBtn_.lock().get(); }
  ui::Button* picBtn() const { return picBtn_.lock().get(); }
  ui::Button* emojiBtn() const { return emojiBtn_.lock().get(); }
  ui::Button* toolsButton() const { return toolsButton_.lock().get(); }
  double previousTextViewContentHeight() const { return previousTextViewContentHeight_; }
  bool isUserScrolling() const { return isUserScrolling_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotate() const override { return false; }

  virtual void setup();
  virtual void sendPressed(ui::Button* sender);
  virtual void finishSend();
  void scrollToBottomAnimated(bool animated);
  void scrollToRowAtIndexPath(const ui::IndexPath& indexPath, ui::TableViewScrollPosition position, bool animated);
  bool shouldAllowScroll();
  bool shouldHaveTimestampForRowAtIndexPath(const ui::IndexPath& indexPath);
  bool shouldHaveAvatarForRowAtIndexPath(const ui::IndexPath& indexPath);
  bool shouldHaveSubtitleForRowAtIndexPath(const ui::IndexPath& indexPath);
  void setBackgroundColor(const ui::Color& color);
  void setInputViewFollowKeyboard(bool follow) { follow_ = follow; }
  bool isKeyBoradShow() const { return keyboardIsShow_; }
  void setTableViewInsetsWithBottomValue(double bottom);
  ui::EdgeInsets tableViewInsetsWithBottomValue(double bottom);
  void onResetInputViewPosition(bool reset, bool isEditing);
  // Called before the input bar follows a keyboard animation; empty here.
  virtual void removeRichMsgBtnView() {}
  void layoutAndAnimateMessageInputTextView(ui::TextView& textView);
  void keyboardWillShowHide(const foundation::Notification& notification);
  void handleWillShowKeyboardNotification(const foundation::Notification& notification);
  void handleWillHideKeyboardNotification(const foundation::Notification& notification);
  static unsigned animationOptionsForCurve(int64_t curve);
  // The height of the bars over the screen's top edge (status and navigation bar) when its view
  // runs under them; 0 otherwise.
  double topLayoutGuideLength() const;

  // Table.
  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override { return 0; }
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void scrollViewWillBeginDragging(ui::ScrollView&) override { isUserScrolling_ = true; }
  void scrollViewDidEndDragging(ui::ScrollView&, bool) override { isUserScrolling_ = false; }

  // Text view (a subclass that overrides one calls the base first).
  void textViewDidBeginEditing(ui::TextView& textView) override;
  void textViewDidChange(ui::TextView& textView) override;
  void textViewDidEndEditing(ui::TextView& textView) override;

  // Keyboard protocol of the input text view.
  void keyboardDidScrollToPoint(ui::Point point) override;
  void keyboardWillBeDismissed() override;
  void keyboardWillSnapBackToPoint(ui::Point point) override;

  std::string className() const override { return "KqMessagesViewController"; }

 private:
  void moveInputBarBottomTo(double y);
  ui::DelegateRef<KqMessagesViewDelegate> delegate_;
  ui::DelegateRef<KqMessagesViewDataSource> dataSource_;
  std::weak_ptr<ui::TableView> tableView_;
  std::weak_ptr<KqMessageInputView> messageInputView_;
  std::weak_ptr<ui::Button> voiceBtn_, picBtn_, emojiBtn_, toolsButton_;
  std::weak_ptr<KqMessageTextView> observedTextView_;
  double previousTextViewContentHeight_ = 0;
  bool isUserScrolling_ = false;
  bool keyboardIsShow_ = false;
  bool follow_ = true;
  bool isTextEditing_ = false;
};
