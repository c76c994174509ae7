/*
 * Checks the message input bar's layout and growth, the text helpers that count lines and trim,
 * and the placeholder of the text box. Bars are built at a given screen width and compared with
 * exact frames; growth goes through adjustTextViewHeightBy, which takes a change in height, not a
 * new height. The text helpers need no screen, so they run as a plain TEST.
 */
#include "ChatKitSupport.h"

#include "view/chat/KqMessageInputView.h"
#include "view/chat/KqMessagesView.h"

namespace input_bar_test {

using chatkit_test::ChatKitWorld;

class InputBarTest : public ChatKitWorld {};

TEST_F(InputBarTest, BarFramesFollowTheScreenWidth) {
  struct Case {
    double screen;
    double textWidth, backgroundWidth, sendX;
  };
  // The left edge stays at 90 and the rest follows the width: text is screen - 217, background
  // screen - 162, button x screen - 63. At 320 the button ends at 257 + 55 = 312, and at 375 at
  // 367, 8 points from the edge both times.
  for (auto c : {Case{320, 103, 158, 257}, Case{375, 158, 213, 312}}) {
    useScreen(c.screen, 568);
    auto bar = KqMessageInputView::create({0, 0, c.screen, 44}, 0, nullptr, nullptr);
    EXPECT_EQ(bar->textView()->frame(), ui::Rect(90, 4, c.textWidth, 36)) << c.screen;
    EXPECT_EQ(bar->contentView()->frame(), ui::Rect(90, 4, c.backgroundWidth, 36)) << c.screen;
    EXPECT_EQ(bar->sendButton()->frame(), ui::Rect(c.sendX, 7, 55, 30)) << c.screen;
    EXPECT_EQ(bar->sendButton()->currentTitle(), "发送");
    EXPECT_EQ(bar->contentView()->image()->capInsets(), (ui::EdgeInsets{10, 10, 10, 10}));
    EXPECT_EQ(KqMessageInputView::maxHeight(), 38);
  }
}

TEST_F(InputBarTest, ReplacingTheSendButtonLeavesOne) {
  auto bar = KqMessageInputView::create({0, 0, 375, 44}, 0, nullptr, nullptr);
  bar->setSendButton(std::make_shared<ui::Button>(ui::Rect(300, 7, 55, 30)));
  int buttons = 0;
  // Counts the buttons among the bar's children, so a replaced button that stayed in the view tree
  // would make this 2.
  for (auto& v : bar->subviews()) buttons += dynamic_cast<ui::Button*>(v.get()) != nullptr;
  EXPECT_EQ(buttons, 1);
}

TEST_F(InputBarTest, GrowingTheTextBox) {
  auto bar = KqMessageInputView::create({0, 0, 375, 44}, 0, nullptr, nullptr);
  auto* text = bar->textView();
  text->setText("一\n二");
  bar->adjustTextViewHeightBy(20);
  EXPECT_EQ(text->frame().size.height, 56);
  EXPECT_EQ(text->contentInset(), ui::EdgeInsets{});
  EXPECT_TRUE(text->isScrollEnabled());
  text->setText("1\n2\n3\n4\n5");
  // The change applies to the current height, 56 - 20 = 36. Five lines no longer fit, which brings
  // in the insets of 4 that two lines did without.
  bar->adjustTextViewHeightBy(-20);
  EXPECT_EQ(text->frame().size.height, 36);
  EXPECT_EQ(text->contentInset(), (ui::EdgeInsets{4, 0, 4, 0}));
  // Three lines or more: the last line is scrolled into sight.
  EXPECT_EQ(text->contentOffset().y, text->contentSize().height - 36);
}

TEST(KqTextTest, LineCounts) {
  // The result is the number of newlines plus 2, so even empty text counts as 2.
  EXPECT_EQ(kq_numberOfLines(""), 2u);
  EXPECT_EQ(kq_numberOfLines("一行"), 2u);
  EXPECT_EQ(kq_numberOfLines("a\nb"), 3u);
  struct Case {
    size_t length;
    unsigned lines;
  };
  // The cases fit length / 33 + 1 in whole numbers: 65 / 33 + 1 = 2 and 66 / 33 + 1 = 3.
  for (auto c : {Case{0, 1}, Case{32, 1}, Case{33, 2}, Case{65, 2}, Case{66, 3}, Case{98, 3}})
    EXPECT_EQ(KqMessageTextView::numberOfLinesForMessage(std::string(c.length, 'x')), c.lines) << c.length;
  // Characters count as the platform counts them (UTF-16 units), not as bytes.
  std::string wide;
  // Each of these takes 3 bytes in UTF-8 but one UTF-16 unit. Counting the 96 bytes would give 3
  // lines instead of 1.
  for (int i = 0; i < 32; ++i) wide += "字";
  EXPECT_EQ(KqMessageTextView::numberOfLinesForMessage(wide), 1u);
  EXPECT_EQ(kq_stringByTrimingWhitespace("  词 \n"), "词");
}

TEST_F(InputBarTest, PlaceholderIsCutAndDrawnOnlyWhileEmpty) {
  auto text = std::make_shared<KqMessageTextView>(ui::Rect(0, 0, 200, 36));
  text->setPlaceHolder(std::string(40, 'p'));
  EXPECT_EQ(*text->placeHolder(), std::string(25, 'p') + "...");
  // 33 characters are kept whole, while the 40 above were cut to 25 plus the dots.
  text->setPlaceHolder(std::string(33, 'q'));
  EXPECT_EQ(*text->placeHolder(), std::string(33, 'q'));
  ASSERT_TRUE(text->placeHolderRect());
  EXPECT_EQ(*text->placeHolderRect(), ui::Rect(10, 7, 200, 36));
  text->setText("x");
  EXPECT_FALSE(text->placeHolderRect());
  text->setText("");
  // An empty placeholder gives no rectangle either, even though the text is empty.
  text->setPlaceHolder(std::string());
  EXPECT_FALSE(text->placeHolderRect());
}

}  // namespace input_bar_test
