/*
 * Gives the chat kit's tests a working chat screen and a UI world to show it in. The controller
 * hands itself to the base class as delegate and data source, so the base's questions are answered
 * from public fields that a test sets directly. Policies are read afresh at each question and may
 * be changed while the screen is up. Changing the world's screen replaces the window, so it
 * belongs before a chat is shown.
 */
#pragma once

#include "platform/device/Device.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Screen.h"
#include "support/UiWorld.h"
#include "view/chat/KqBubbleImageViewFactory.h"
#include "view/chat/KqMessagesViewController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chatkit_test {

// The defaults make an incoming text with a fixed time, so a test can predict the timestamp's
// wording.
struct ChatRow {
  unsigned type = KqBubbleMessageTypeIncoming;
  unsigned media = KqBubbleMediaTypeText;
  std::string text;
  double time = 1.7e9;
};

// A chat screen on the kit's base with the default rows: it is its own delegate and data source,
// keeps what was sent and counts how often the message type was asked.
class TestChatController : public KqMessagesViewController,
                           public KqMessagesViewDelegate,
                           public KqMessagesViewDataSource {
 public:
  std::vector<ChatRow> rows;
  unsigned timestamp = KqMessagesViewTimestampPolicyAll;
  unsigned avatar = KqMessagesViewAvatarPolicyNone;
  unsigned subtitle = KqMessagesViewAvatarPolicyNone;
  bool preventScroll = false;
  // Left empty, the question about a custom timestamp gets no answer, which differs from answering
  // false.
  std::optional<bool> custom;
  std::vector<std::pair<std::string, std::optional<std::string>>> sent;
  // Lets a test show that a decision was reached without asking for the row's type.
  int typeAsks = 0;

  void loadView() override {
    ui::Rect screen = ui::Screen::mainBounds();
    auto root = std::make_shared<ui::View>(screen);
    setView(root);
    // The table ends 44 points above the bottom, where the input bar lies, and the flexible mask
    // keeps that gap when the root view is resized.
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.size.width, screen.size.height - 44));
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root->addSubview(table);
    setTableView(table);
  }
  void viewDidLoad() override {
    // Both are set before the base's `viewDidLoad`, so whatever it asks during setup is already
    // answered here.
    setDelegate(this);
    setDataSource(this);
    KqMessagesViewController::viewDidLoad();
  }

  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(rows.size()); }

  // Only records the text. The input field is not cleared until the test calls `finishSend`.
  void didSendText(const std::string& text, const std::optional<std::string>& mId) override {
    sent.emplace_back(text, mId);
  }
  unsigned messageTypeForRowAtIndexPath(const ui::IndexPath& p) override {
    ++typeAsks;
    return row(p).type;
  }
  std::shared_ptr<ui::ImageView> bubbleImageViewWithType(unsigned type, const ui::IndexPath&) override {
    return KqBubbleImageViewFactory::classicBubbleImageViewForType(type, type == KqBubbleMessageTypeOutgoing
                                                                             ? KqBubbleImageViewStyleClassicGreen
                                                                             : KqBubbleImageViewStyleClassicGray);
  }
  unsigned timestampPolicy() override { return timestamp; }
  unsigned avatarPolicy() override { return avatar; }
  unsigned subtitlePolicy() override { return subtitle; }
  unsigned inputViewStyle() override { return 0; }
  unsigned messageMediaTypeForRowAtIndexPath(const ui::IndexPath& p) override { return row(p).media; }
  std::optional<bool> hasTimestampForRowAtIndexPath(const ui::IndexPath&) override { return custom; }
  std::optional<bool> shouldPreventScrollToBottomWhileUserScrolling() override { return preventScroll; }

  std::string textForRowAtIndexPath(const ui::IndexPath& p) override { return row(p).text; }
  std::optional<double> timestampForRowAtIndexPath(const ui::IndexPath& p) override { return row(p).time; }
  std::shared_ptr<ui::ImageView> avatarImageViewForRowAtIndexPath(const ui::IndexPath&) override {
    return std::make_shared<ui::ImageView>(ui::Image::named("comment_default_head"));
  }
  std::optional<std::string> subtitleForRowAtIndexPath(const ui::IndexPath& p) override {
    return row(p).type == KqBubbleMessageTypeOutgoing ? "我" : "电台";
  }

 private:
  // An index outside `rows` yields a shared default row instead of reading past the vector.
  // Otherwise the reference points into `rows` and lasts only until that vector is changed.
  const ChatRow& row(const ui::IndexPath& p) {
    static const ChatRow kNone;
    return p.row >= 0 && p.row < static_cast<int64_t>(rows.size()) ? rows[static_cast<size_t>(p.row)] : kNone;
  }
};

// A UI world whose device screen a test may change; the default device comes back afterwards.
class ChatKitWorld : public UiWorld {
 protected:
  void useScreen(double width, double height) {
    // The device comes first, because the new window takes its size from the main bounds.
    device::Device::current().setScreenForTesting({width, height, 2});
    window = std::make_shared<ui::Window>(ui::Screen::mainBounds());
    window->makeKeyAndVisible();
  }
};

}  // namespace chatkit_test
