/*
 * Checks how the emoji panel lays out its pages, reports taps and moves together with the input
 * bar. EmojiCollector records what the panel tells its delegate, while deleteKeys picks the delete
 * buttons out of the paged area so that their frames can be compared with HiEmojiView::slotFrame.
 * Emoji buttons are found by tag, which is 100 plus the emoji's index. Taps are made by calling
 * the panel's handlers directly, without simulated touches.
 */
#include "ChatKitSupport.h"

#include "view/chat/HiEmojiView.h"

namespace emoji_view_test {

using chatkit_test::ChatKitWorld;

class EmojiCollector : public HiEmojiViewDelegate {
 public:
  std::vector<std::string> chosen;
  int deletes = 0;
  void didSelectedEmojiCode(const std::string& emoji) override { chosen.push_back(emoji); }
  void didReceiveCancel() override { ++deletes; }
};

class EmojiViewTest : public ChatKitWorld {
 protected:
  static std::vector<std::string> emoji(size_t n) {
    std::vector<std::string> list;
    for (size_t i = 0; i < n; ++i) list.push_back("e" + std::to_string(i));
    return list;
  }
  // The delete keys' frames, in the paged area's content.
  static std::vector<ui::Rect> deleteKeys(HiEmojiView& panel) {
    std::vector<ui::Rect> keys;
    for (auto& v : panel.contentView()->subviews())
      if (auto* b = dynamic_cast<ui::Button*>(v.get());
          b && b->currentImage() && b->currentImage()->name() == "ico_delete_nor.png")
        keys.push_back(b->frame());
    return keys;
  }
};

// A page has 24 slots and a delete key takes one of them, so slot numbers run ahead of emoji
// indexes by one per page passed. With 24 emoji, e0 to e22 fill slots 0 to 22, the key takes 23,
// e23 lands in slot 24 and the second key follows it directly in 25.
TEST_F(EmojiViewTest, PagesOfTwentyThreeAndADeleteKey) {
  useScreen(320, 568);
  auto panel = HiEmojiView::createWithFixedFrame();
  EXPECT_EQ(panel->frame(), ui::Rect(0, 568, 320, 216));
  panel->loadEmojiViewByStrArray(emoji(24));
  EXPECT_EQ(panel->pageControl()->numberOfPages(), 2);
  EXPECT_EQ(panel->contentView()->contentSize().width, 640);
  EXPECT_EQ(deleteKeys(*panel),
            (std::vector<ui::Rect>{HiEmojiView::slotFrame(23, 320), HiEmojiView::slotFrame(25, 320)}));
  EXPECT_EQ(HiEmojiView::slotFrame(23, 320), ui::Rect(265, 145.5, 40, 28));
  // The 24th emoji takes the first slot of the second page.
  auto* last = panel->contentView()->viewWithTag(100 + 23);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->frame(), HiEmojiView::slotFrame(24, 320));

  // 23 emoji fill one page exactly, so no second page may appear just for a delete key, and the
  // keys of the previous load must be gone.
  panel->loadEmojiViewByStrArray(emoji(23));
  EXPECT_EQ(panel->pageControl()->numberOfPages(), 1);
  EXPECT_EQ(deleteKeys(*panel), std::vector<ui::Rect>{ui::Rect(265, 145.5, 40, 28)});

  panel->loadEmojiViewByStrArray({});
  EXPECT_EQ(panel->pageControl()->numberOfPages(), 0);
  EXPECT_TRUE(panel->contentView()->subviews().empty() || deleteKeys(*panel).empty());
}

TEST_F(EmojiViewTest, ChoosingAndDeleting) {
  auto panel = HiEmojiView::createWithFixedFrame();
  auto collector = std::make_shared<EmojiCollector>();
  panel->setDelegate(collector);
  panel->loadEmojiViewByStrArray(emoji(30));
  panel->emojiBtnOnClicked(dynamic_cast<ui::Button*>(panel->contentView()->viewWithTag(100 + 5)));
  ui::Button outside;
  // Tag 130 stands for index 30, one past the last emoji e29, so this tap must add nothing to
  // chosen.
  outside.setTag(100 + 30);
  panel->emojiBtnOnClicked(&outside);
  ui::Button del;
  panel->delBtnOnClicked(&del);
  EXPECT_EQ(collector->chosen, std::vector<std::string>{"e5"});
  EXPECT_EQ(collector->deletes, 1);
  EXPECT_TRUE(del.isHighlighted());
  // One page width on the 375-point screen; the page control counts from 0, so this is page 1.
  panel->contentView()->setContentOffset({375, 0});
  EXPECT_EQ(panel->pageControl()->currentPage(), 1);
}

TEST_F(EmojiViewTest, PopupAndPopdownCarryTheInputBar) {
  auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 375, 667));
  auto bar = std::make_shared<ui::View>(ui::Rect(0, 623, 375, 44));
  auto panel = HiEmojiView::createWithFixedFrame();
  root->addSubview(bar);
  root->addSubview(panel);
  EXPECT_FALSE(panel->isShowing());
  panel->showWithView(bar.get());
  EXPECT_TRUE(panel->isShowing());
  EXPECT_EQ(panel->lastAnimationName(), "popup");
  // The bar now spans 407 to 451 and the panel 451 to 667, edge to edge. The loop has not
  // advanced, so the final frames are in place as soon as showWithView returns.
  EXPECT_EQ(bar->frame(), ui::Rect(0, 667 - 216 - 44, 375, 44));
  EXPECT_EQ(panel->frame(), ui::Rect(0, 667 - 216, 375, 216));
  panel->hideWithView(bar.get());
  EXPECT_FALSE(panel->isShowing());
  EXPECT_EQ(panel->lastAnimationName(), "popdown");
  EXPECT_EQ(bar->frame(), ui::Rect(0, 623, 375, 44));
  EXPECT_EQ(panel->frame(), ui::Rect(0, 667, 375, 216));
  loop.advance(0.5);
}

}  // namespace emoji_view_test
