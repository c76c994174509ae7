/*
 * Drives the chat screen's base class through a simulated finger and keyboard, and checks the
 * input bar, the table and the choice of timestamps and avatars. A test shows a controller with a
 * number of rows, acts through the driver, advances the loop past the animations and then reads
 * frames, insets and sent texts. The policy tests skip the screen's drawing and ask the controller
 * directly, row by row. The reuse test looks at the cells themselves while the table is dragged.
 */
#include "ChatKitSupport.h"

#include "platform/ui/Keyboard.h"
#include "view/chat/KqBubbleView.h"
#include "view/chat/KqMessagesView.h"

#include <set>

namespace chat_screen_base_test {

using chatkit_test::ChatKitWorld;
using chatkit_test::ChatRow;
using chatkit_test::TestChatController;

class ChatScreenBaseTest : public ChatKitWorld {
 protected:
  // Even rows are incoming and odd ones outgoing, which the avatar test relies on. The rows are
  // filled in before the chat is shown, so the table finds them when it first loads.
  std::shared_ptr<TestChatController> showChat(size_t rows = 0) {
    auto chat = std::make_shared<TestChatController>();
    for (size_t i = 0; i < rows; ++i)
      chat->rows.push_back({i % 2 ? KqBubbleMessageTypeOutgoing : KqBubbleMessageTypeIncoming, KqBubbleMediaTypeText,
                            "消息 " + std::to_string(i)});
    show(chat);
    return chat;
  }
  static ui::Rect barFrame(TestChatController& chat) { return chat.messageInputView()->frame(); }
  static double bottomInset(TestChatController& chat) { return chat.tableView()->contentInset().bottom; }
  static ui::Button& send(TestChatController& chat) { return *chat.messageInputView()->sendButton(); }
  void raiseKeyboard(TestChatController& chat) {
    ASSERT_TRUE(driver.tap(chat.messageInputView()->textView()));
    // Runs a tenth of a second past the keyboard's animation, so the frames read afterwards are
    // final.
    loop.advance(ui::Keyboard::kAnimationDuration + 0.1);
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
  }
  // On the default screen of 375 by 667 the 44-point bar rests at 623, and a raised keyboard lifts
  // it by the keyboard's height.
  static constexpr double kBarAtBottom = 667 - 44;
  static constexpr double kBarOnKeyboard = 667 - ui::Keyboard::kHeight - 44;
};

TEST_F(ChatScreenBaseTest, SetupBuildsTheBarAndItsButtons) {
  auto chat = showChat();
  EXPECT_EQ(barFrame(*chat), ui::Rect(0, kBarAtBottom, 375, 44));
  EXPECT_EQ(chat->voiceBtn()->frame(), ui::Rect(0, 0, 44, 44));
  EXPECT_EQ(chat->picBtn()->frame(), ui::Rect(44, 0, 44, 44));
  EXPECT_EQ(chat->voiceBtn()->superview(), chat->messageInputView());
  // Nothing has been typed yet, so there is nothing to send.
  EXPECT_FALSE(send(*chat).isEnabled());
  EXPECT_EQ(chat->messageInputView()->backgroundColor(), ui::Color::white());
  EXPECT_EQ(chat->view()->backgroundColor(), kq_backgroundColorClassic());
  EXPECT_EQ(KqBubbleView::appearanceFont(), ui::Font::systemFont(16));
}

TEST_F(ChatScreenBaseTest, KeyboardMovesTheBarAndTheInset) {
  auto chat = showChat(3);
  raiseKeyboard(*chat);
  EXPECT_EQ(barFrame(*chat).origin.y, kBarOnKeyboard);
  // The inset is the keyboard's height without the bar's 44 points, as the table already ends
  // above the bar.
  EXPECT_EQ(bottomInset(*chat), ui::Keyboard::kHeight);
  EXPECT_TRUE(chat->isKeyBoradShow());
  driver.dismissKeyboard();
  loop.advance(0.5);
  EXPECT_EQ(barFrame(*chat).origin.y, kBarAtBottom);
  EXPECT_EQ(bottomInset(*chat), 0);
  EXPECT_FALSE(chat->isKeyBoradShow());
}

TEST_F(ChatScreenBaseTest, FollowNoIgnoresOneWillHide) {
  auto chat = showChat(3);
  raiseKeyboard(*chat);
  // Turning following off holds for a single hide: the bar stays up after the first dismissal. The
  // second one brings it down although the flag is never turned on again.
  chat->setInputViewFollowKeyboard(false);
  driver.dismissKeyboard();
  loop.advance(0.5);
  EXPECT_EQ(barFrame(*chat).origin.y, kBarOnKeyboard);
  raiseKeyboard(*chat);
  driver.dismissKeyboard();
  loop.advance(0.5);
  EXPECT_EQ(barFrame(*chat).origin.y, kBarAtBottom);
  // A curve is moved up 16 bits to become an animation option, so 2 gives 131072. Curve 7 gives no
  // option at all.
  EXPECT_EQ(KqMessagesViewController::animationOptionsForCurve(7), 0u);
  EXPECT_EQ(KqMessagesViewController::animationOptionsForCurve(2), 2u << 16);
}

TEST_F(ChatScreenBaseTest, DraggingTheTableHidesTheKeyboard) {
  auto chat = showChat(30);
  // With the keyboard down a drag leaves the input alone.
  ASSERT_TRUE(driver.pan(chat->tableView(), 0, 80));
  EXPECT_FALSE(ui::Keyboard::shared().isVisible());
  raiseKeyboard(*chat);
  // The same drag that did nothing before now ends editing, and the bar returns to the bottom with
  // the keyboard.
  ASSERT_TRUE(driver.pan(chat->tableView(), 0, 80));
  loop.advance(0.5);
  EXPECT_FALSE(ui::Keyboard::shared().isVisible());
  EXPECT_FALSE(chat->messageInputView()->textView()->isFirstResponder());
  EXPECT_EQ(barFrame(*chat).origin.y, kBarAtBottom);
}

TEST_F(ChatScreenBaseTest, BlanksAreNotSentAndTheWordIsTrimmed) {
  auto chat = showChat();
  raiseKeyboard(*chat);
  // Spaces and line breaks alone do not count as text, so the button stays disabled.
  ASSERT_TRUE(driver.type("  \n "));
  EXPECT_FALSE(send(*chat).isEnabled());
  // Empties the field so that the next typing does not follow the blanks.
  chat->messageInputView()->textView()->setText("");
  ASSERT_TRUE(driver.type("  你好 \n"));
  EXPECT_TRUE(send(*chat).isEnabled());
  ASSERT_TRUE(driver.tap(&send(*chat)));
  ASSERT_EQ(chat->sent.size(), 1u);
  EXPECT_EQ(chat->sent[0].first, "你好");
  // A plain send from the bar carries no message id.
  EXPECT_FALSE(chat->sent[0].second);
  // The test controller only records the send, so the field is cleared and the button disabled by
  // this call.
  chat->finishSend();
  EXPECT_EQ(chat->messageInputView()->textView()->text(), "");
  EXPECT_FALSE(send(*chat).isEnabled());
}

TEST_F(ChatScreenBaseTest, TimestampPolicies) {
  auto chat = showChat(11);
  struct Case {
    unsigned policy;
    std::vector<int64_t> rows;
  };
  // Policies 1, 2 and 3 stamp every second, third and fifth row counted from row 0: under 2 that
  // is 0, 3, 6 and 9. Policy 0 stamps all rows, while 4 and the unknown 9 stamp none here.
  for (const auto& c : {Case{1, {0, 2, 4, 6, 8, 10}}, Case{2, {0, 3, 6, 9}}, Case{3, {0, 5, 10}},
                        Case{0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, Case{4, {}}, Case{9, {}}}) {
    chat->timestamp = c.policy;
    std::vector<int64_t> with;
    for (int64_t row = 0; row < 11; ++row)
      if (chat->shouldHaveTimestampForRowAtIndexPath(ui::IndexPath::forRow(row, 0))) with.push_back(row);
    EXPECT_EQ(with, c.rows) << "policy " << c.policy;
  }
  chat->timestamp = KqMessagesViewTimestampPolicyCustom;
  // Under the custom policy the delegate's answer decides. Row 7 is a multiple of neither 2, 3 nor
  // 5, so no interval could have stamped it.
  chat->custom = true;
  EXPECT_TRUE(chat->shouldHaveTimestampForRowAtIndexPath(ui::IndexPath::forRow(7, 0)));
}

TEST_F(ChatScreenBaseTest, AvatarPolicies) {
  auto chat = showChat(4);
  chat->avatar = KqMessagesViewAvatarPolicyIncomingOnly;
  EXPECT_TRUE(chat->shouldHaveAvatarForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  EXPECT_FALSE(chat->shouldHaveAvatarForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  chat->avatar = KqMessagesViewAvatarPolicyAll;
  // With avatars on all rows the type makes no difference, and the unchanged count shows that it
  // was not asked for.
  int asks = chat->typeAsks;
  EXPECT_TRUE(chat->shouldHaveAvatarForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  EXPECT_EQ(chat->typeAsks, asks);
}

// A row's cell is reused for rows further on as the table is dragged: each row shows its own
// timestamp and avatar, never those of the row its cell was made for. Pairs of incoming and outgoing
// rows under the alternating timestamp give every mix of the two.
TEST_F(ChatScreenBaseTest, ReusedRowsShowOnlyTheirOwnTimestampAndAvatar) {
  auto chat = std::make_shared<TestChatController>();
  // The type changes every two rows and the timestamp every row, so the mix repeats after four:
  // row 0 has a timestamp only, row 1 neither, row 2 both and row 3 an avatar only.
  for (int i = 0; i < 40; ++i)
    chat->rows.push_back({(i / 2) % 2 ? KqBubbleMessageTypeOutgoing : KqBubbleMessageTypeIncoming,
                          KqBubbleMediaTypeText, "消息 " + std::to_string(i)});
  // The policies are set before the chat is shown, so the first cells are already built under
  // them.
  chat->timestamp = KqMessagesViewTimestampPolicyAlternating;
  chat->avatar = KqMessagesViewAvatarPolicyOutgoingOnly;
  show(chat);
  auto& table = *chat->tableView();
  std::set<int64_t> seen;
  for (int turn = 0; turn < 4; ++turn) {
    // The visible rows are checked before each drag, so the first turn sees fresh cells and the
    // later ones see rows the drags brought in.
    for (const auto& path : table.indexPathsForVisibleRows()) {
      auto* cell = dynamic_cast<KqBubbleMessageCell*>(table.cellForRowAtIndexPath(path));
      ASSERT_TRUE(cell);
      const int64_t row = path.row;
      SCOPED_TRACE("row " + std::to_string(row));
      seen.insert(row);
      EXPECT_EQ(cell->bubbleView()->textView()->text(), "消息 " + std::to_string(row));
      if (row % 2 == 0) {
        ASSERT_TRUE(cell->timestampLabel());
        EXPECT_EQ(cell->timestampLabel()->text(), KqBubbleMessageCell::timestampText(1.7e9));
      } else {
        // A label left over from the cell's earlier row would show up here.
        EXPECT_FALSE(cell->timestampLabel());
      }
      // Rows 2, 3, 6, 7 and so on are outgoing, the only ones given an avatar.
      EXPECT_EQ(cell->avatarImageView() != nullptr, (row / 2) % 2 == 1);
    }
    ASSERT_TRUE(driver.drag(&table, 0, -250));
  }
  // The drags went past more rows than one screen holds, so cells were reused.
  EXPECT_GT(seen.size(), table.indexPathsForVisibleRows().size() + 8);
  // A row with a timestamp gives its label room: taller than the same row without.
  EXPECT_GT(table.rectForRow(ui::IndexPath::forRow(0, 0)).size.height,
            table.rectForRow(ui::IndexPath::forRow(1, 0)).size.height);
}

TEST_F(ChatScreenBaseTest, NoScrollToBottomWhileTheUserDragsIfTheDelegateSaysSo) {
  auto chat = showChat(30);
  chat->preventScroll = true;
  auto& table = *chat->tableView();
  // The drag callbacks are called by hand, so the drag stays open while the scroll is asked for.
  // Thirty rows make the content taller than the table, or the offset could not move in either
  // case.
  chat->scrollViewWillBeginDragging(table);
  chat->scrollToBottomAnimated(false);
  EXPECT_EQ(table.contentOffset().y, 0);
  // False says that the table does not glide on after the finger lifts, so the drag is over at
  // once and the next scroll goes through.
  chat->scrollViewDidEndDragging(table, false);
  chat->scrollToBottomAnimated(false);
  EXPECT_GT(table.contentOffset().y, 0);
}

}  // namespace chat_screen_base_test
