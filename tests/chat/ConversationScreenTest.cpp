#include "ChatSupport.h"

#include "program/AppDelegate.h"

#include "lib/DataCenter/class/netService/ShotService.h"
#include "service/ftp/ActivitiesStoreService.h"
#include "service/message/ChatRecords.h"
#include "service/message/HiLocalFilePathManager.h"
#include "service/message/specialcode.h"
#include "support/AlertTaps.h"
#include "support/RawHttpServer.h"
#include "support/ReplyGate.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"
#include "view/chat/ConversationCenterController.h"
#include "view/chat/ConversationViewController.h"
#include "view/chat/HibubbleMessageCell.h"
#include "view/chat/NoticeController.h"
#include "view/upload/ShotEditController.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/media/CaptureBackend.h"
#include "platform/media/ClockMedia.h"
#include "platform/net/HttpClient.h"
#include "platform/shell/Shell.h"
#include "platform/store/UnsavedChanges.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/RichTextView.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

using namespace chat_test;

namespace conversation_screen_test {

ui::Rect bubbleOf(HibubbleMessageCell& cell) { return cell.bubbleView()->frame(); }

// A cell built the way the screens build one for a row of content height + 64.
std::shared_ptr<HibubbleMessageCell> cellFor(unsigned type, unsigned media, const Json& content) {
  const double h = HibubbleMessageCell::neededSizeForContent(media, content).height + 64;
  auto cell = HibubbleMessageCell::create(type, false, media, content, "message_Cell");
  cell->setFrame({0, 0, ui::Screen::mainBounds().width(), h});
  cell->configCellWithBubbleType(type, false, media, content, h);
  cell->layoutSubviews();
  return cell;
}

std::string pictureBytes(int w, int h) { return ui::Image::filled(w, h, 0x3366CCFF)->pngData(); }

TEST(HibubbleMessageCell, BubbleGeometryByContent) {
  const double width = ui::Screen::mainBounds().width();
  struct Case {
    const char* what;
    unsigned media;
    Json content;
    ui::Size bubble;
  };
  const std::vector<Case> cases = {
      {"30-second clip", HibubbleMessageCell::Voice, 30, {152, 63}},
      {"60-second clip", HibubbleMessageCell::Voice, 60, {164, 63}},
      {"picture 456 x 300",
       HibubbleMessageCell::Picture,
       HibubbleMessageCell::pictureContent(pictureBytes(456, 300)),
       {240, 181}},
      {"picture being fetched",
       HibubbleMessageCell::Picture,
       HibubbleMessageCell::pictureContent(specialcode::kImgRecvingData),
       {152, 63}},
      {"voice fetch failed", HibubbleMessageCell::Voice, specialcode::kSoundRecvErrCode, {152, 63}},
      {"text given as a number", HibubbleMessageCell::Text, 5, {152, 31}},
      {"voice given as text", HibubbleMessageCell::Voice, "5", {152, 31}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto in = cellFor(HibubbleMessageCell::Incoming, c.media, c.content);
    auto out = cellFor(HibubbleMessageCell::Outgoing, c.media, c.content);
    EXPECT_EQ(bubbleOf(*in).size, c.bubble);
    EXPECT_EQ(bubbleOf(*in).origin.x, 10);
    EXPECT_EQ(bubbleOf(*out).origin.x, width - c.bubble.width - 6);
    // The bubble sits 24 points above the row's bottom: 9 below its top in a row of content + 64.
    EXPECT_EQ(bubbleOf(*in).origin.y, 9);
  }

  auto picture = HibubbleMessageCell::pictureContent(pictureBytes(456, 300));
  auto out = cellFor(HibubbleMessageCell::Outgoing, HibubbleMessageCell::Picture, picture);
  auto in = cellFor(HibubbleMessageCell::Incoming, HibubbleMessageCell::Picture, picture);
  EXPECT_EQ(out->pictureView()->frame(), ui::Rect(4, 27, 228, 150));
  EXPECT_EQ(in->pictureView()->frame(), ui::Rect(8, 27, 228, 150));

  // A one-line text: content = measured text + 16 each way, the bubble 12 wider (at least 152).
  const ui::Size text = HibubbleMessageCell::textSizeForText("你好");
  EXPECT_LT(text.height, 25);
  EXPECT_EQ(HibubbleMessageCell::neededSizeForContent(HibubbleMessageCell::Text, "你好"),
            ui::Size(text.width + 16, text.height + 16));
  EXPECT_EQ(HibubbleMessageCell::textSizeForText(std::string(200, 'a')).width, 228);
}

TEST(HibubbleMessageCell, PlaceholdersShowTheirTextAndNoMedia) {
  for (const auto& [content, media, text] : std::vector<std::tuple<Json, unsigned, std::string>>{
           {HibubbleMessageCell::pictureContent(specialcode::kImgRecvingData), HibubbleMessageCell::Picture,
            "数据传输中..."},
           {HibubbleMessageCell::pictureContent(specialcode::kImgRecvErrData), HibubbleMessageCell::Picture,
            "数据传输错误"},
           {specialcode::kSoundRecvingCode, HibubbleMessageCell::Voice, "数据传输中..."},
           {specialcode::kSoundRecvErrCode, HibubbleMessageCell::Voice, "数据传输错误"}}) {
    SCOPED_TRACE(text);
    auto cell = cellFor(HibubbleMessageCell::Incoming, media, content);
    ASSERT_TRUE(cell->messageTextView());
    EXPECT_EQ(cell->messageTextView()->text(), text);
    EXPECT_FALSE(cell->pictureView());
    EXPECT_FALSE(cell->wavImageView());
    EXPECT_FALSE(cell->voiceTimeLabel());
  }
  auto voice = cellFor(HibubbleMessageCell::Outgoing, HibubbleMessageCell::Voice, 5);
  voice->setContentAudio(5);
  EXPECT_EQ(voice->voiceTimeLabel()->text(), "5\"");
  // A reused cell is built from nothing: one tap recogniser, the old content gone.
  int taps = 0;
  voice->addTapWithTarget([&](ui::TapGestureRecognizer&) { ++taps; }, 3);
  voice->addTapWithTarget([&](ui::TapGestureRecognizer&) { ++taps; }, 4);
  EXPECT_EQ(voice->gestureRecognizers().size(), 1u);
  EXPECT_EQ(voice->tag(), 4);
  voice->configCellWithBubbleType(HibubbleMessageCell::Incoming, false, HibubbleMessageCell::Text, "x", 80);
  EXPECT_FALSE(voice->wavImageView());
  EXPECT_TRUE(voice->richTextView());
}

TEST(HibubbleMessageCell, TheTimeAndTheSenderNameShareTheHeadLineWithoutOverlapping) {
  // Where each text is drawn on the head line: a label fitting its font to its width draws at
  // the font scaled to the width (not below its minimum); the name is right-aligned.
  auto drawnWidth = [](const ui::Label& label) {
    double width = ui::TextMeasurer::lineWidth(label.text(), label.font());
    if (label.adjustsFontSizeToFitWidth() && width > label.bounds().width())
      width *= std::max(label.minimumScaleFactor(), label.bounds().width() / width);
    return width;
  };
  // Text bubbles of two widths and the narrow voice bubble.
  const std::vector<std::pair<unsigned, Json>> contents = {
      {HibubbleMessageCell::Text, "好"},
      {HibubbleMessageCell::Text, "主持人好，想点一首歌，送给我的家人"},
      {HibubbleMessageCell::Voice, 3}};
  for (unsigned type : {HibubbleMessageCell::Outgoing, HibubbleMessageCell::Incoming})
    for (const auto& [media, content] : contents)
      for (const char* name : {"", "江", "江小鱼", "江小鱼儿", "jiangxiaoyu"}) {
        SCOPED_TRACE(std::to_string(type) + " " + content.dump() + " " + name);
        auto cell = cellFor(type, media, content);
        cell->setSendName(name);
        cell->setRecvTime("2026-12-14 11:20:19");
        const ui::Label& time = *cell->timeLabel();
        const ui::Label& sender = *cell->nameLabel();
        const double timeEnd = time.frame().x() + drawnWidth(time);
        const double nameStart = sender.frame().maxX() - std::min(sender.bounds().width(), drawnWidth(sender));
        EXPECT_LT(timeEnd, nameStart);
        // The time shows whole, or where the name leaves too little room its time of day alone;
        // never cut: it fits its label at a font it may shrink to.
        EXPECT_LE(drawnWidth(time), time.bounds().width() + 0.001);
        EXPECT_TRUE(time.text() == "2026-12-14 11:20:19" || time.text() == "11:20:19" || time.text().empty())
            << time.text();
        if (std::string(name).size() <= std::string("江小鱼").size()) {
          EXPECT_FALSE(time.text().empty());
        }
        EXPECT_GE(time.frame().x(), 0);
        EXPECT_LE(sender.frame().maxX(), cell->bubbleView()->bounds().width());
      }
}

TEST(RichTextView, FindsAddressesAndNumbersAndOpensThemSafely) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, std::string>> runs;
    std::vector<std::string> opened;
  };
  const std::vector<Case> cases = {
      {"看 www.a.com。", {{ui::TextRun::Link, "www.a.com"}}, {"http://www.a.com"}},
      {"HTTPS://A.COM", {{ui::TextRun::Link, "HTTPS://A.COM"}}, {"HTTPS://A.COM"}},
      {"myapp://x?http://y", {{ui::TextRun::Link, "myapp://x?http://y"}}, {"http://myapp://x?http://y"}},
      {"热线138-0013-8000", {{ui::TextRun::Telephone, "138-0013-8000"}}, {"tel://138-0013-8000"}},
      {"编号 123456 不是电话", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto runs = ui::RichTextView::findRuns(c.text);
    ASSERT_EQ(runs.size(), c.runs.size());
    std::vector<std::string> opened;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].type, c.runs[i].first);
      EXPECT_EQ(runs[i].text, c.runs[i].second);
      opened.push_back(ConversationViewController::addressForRun(runs[i]));
    }
    EXPECT_EQ(opened, c.opened);
  }
  // A touch lands on the run under the finger and nowhere else.
  ui::RichTextView view(ui::Rect(0, 0, 228, 40));
  view.setFont(ui::Font::systemFont(16));
  view.setText("ab www.a.com");
  EXPECT_FALSE(view.runAt({2, 5}));
  ASSERT_TRUE(view.runAt({40, 5}));
  EXPECT_EQ(view.runAt({40, 5})->text, "www.a.com");
  EXPECT_FALSE(view.runAt({40, 30}));
}

// ---- The conversation screen over the station ----

class ConversationScreenTest : public ChatTest {
 protected:
  static constexpr int32_t kChannel = 7;

  void SetUp() override { ChatTest::SetUp(); }

  std::shared_ptr<DSConversation> conversationOfUser() {
    auto user = UserService::sharedInstance().userInfo();
    const int64_t id = user && user->userid ? foundation::integerValue(*user->userid) : 0;
    return findOrCreateConversation(id, kChannel, "");
  }

  // `count` texts, alternately incoming and outgoing, oldest first, named "m1"…
  void storeMessages(int count) {
    auto chat = conversationOfUser();
    for (int i = 1; i <= count; ++i) {
      auto m = ChatRecords::sharedInstance().insertMessage();
      m->setMsg_id(1000 + i);
      m->setDirectionType(i % 2 ? 2 : 1);
      m->setMsg_type(1);
      m->setLocalFileType(0);
      m->setMsg_content("m" + std::to_string(i));
      m->setSender_name("");
      m->setReceive_datetime(1.7e9 + i);
      m->setConversation(chat);
    }
    ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
  }

  std::shared_ptr<ConversationViewController> open() {
    auto screen = std::make_shared<ConversationViewController>();
    screen->setChannel(kChannel);
    nav = std::make_shared<ui::NavigationController>(screen);
    screen->setNav(nav);
    ui.window->setRootViewController(nav);
    ui.loop.drain();
    return screen;
  }

  static std::vector<std::string> shown(const ConversationViewController& screen) {
    std::vector<std::string> out;
    for (const auto& m : screen.messageArray()) out.push_back(m->msg_content().value_or(m->localPath().value_or("")));
    return out;
  }

  void settle() {
    for (int i = 0; i < 20; ++i) ui.advance(0.1);
    ui.loop.drain();
  }

  // The program ended without a word and started again: the new start reads the store from its file.
  void restartWithoutAWord() { restartAs("jiangxiaoyu", "yu123456"); }
  void restartAs(const std::string& name, const std::string& password) {
    ui.window->setRootViewController(nullptr);
    nav.reset();
    testing_support::restartTestApplication({}, testing_support::Screens::Closed);
    request_test::setUpRequestState();
    UserService::sharedInstance().setHostName(station.hostUrl("user") + "v2/api/");
    FunService::sharedInstance().setHostName(station.hostUrl("fun"));
    ASSERT_TRUE(store::ObjectStore::setupDefaultStore(storeName, {DSConversation::entity(), DSChatMessage::entity()}));
    loginAs(name, password);
  }

  // Types `text` into the screen's input (or pastes it, as a long text is) and taps send.
  enum class Input { Typed, Pasted };
  void send(ConversationViewController& screen, const std::string& text, Input input = Input::Typed) {
    ASSERT_TRUE(ui.driver.tap(screen.messageInputView()->textView()));
    if (input == Input::Pasted) {
      ui::Pasteboard::generalPasteboard().setString(text);
      ASSERT_TRUE(screen.messageInputView()->textView()->paste());
    } else {
      ASSERT_TRUE(ui.driver.type(text));
    }
    ASSERT_TRUE(ui.driver.tap(screen.messageInputView()->sendButton()));
    settle();
  }

  // Text n of some 15 KB as it is kept, sent on a full disk: the room holds a little more than a
  // dozen.
  static std::string roomText(int n) {
    std::string filler;
    for (int i = 0; i < 1250; ++i) filler += "满盘";
    return "第" + std::to_string(n) + "条" + filler;
  }
  // Sends such texts until one is said to outgrow the room (the first, where `firstSaysUnkept`,
  // says the store cannot keep them); answers that send's number, 0 when none was said.
  int sendUntilTheRoomIsCrossed(ConversationViewController& screen, bool firstSaysUnkept) {
    for (int n = 1; n <= 40; ++n) {
      send(screen, roomText(n), Input::Pasted);
      const auto said = alertsSaid();
      if (firstSaysUnkept && n == 1) {
        EXPECT_EQ(said, std::vector<std::string>{AppDelegate::kStoreUnavailableText});
      } else if (!said.empty()) {
        EXPECT_EQ(said, std::vector<std::string>{AppDelegate::kStorePartlyKeptText});
        return n;
      }
    }
    return 0;
  }

  // The sentences the screen shows, closed once read.
  static std::vector<std::string> alertsSaid() {
    std::vector<std::string> said;
    for (const auto& alert : ui::AlertView::visibleAlerts()) said.push_back(alert->message());
    testing_support::closeAlerts();
    return said;
  }

  // The quit the program makes (the shell's quit, the window's close); answers what it said.
  std::string quit() {
    auto delegate = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication().setDelegate(delegate);
    ui::Application::sharedApplication().terminate();
    settle();
    const std::string said = delegate->quitNotice();
    testing_support::closeAlerts();
    ui::Application::sharedApplication().setDelegate(nullptr);
    return said;
  }

  // How many of the messages the station kept under `state`, for every user, have `value` as `field`.
  int keptOnStation(const std::string& state, const std::string& field, const std::string& value) const {
    const Json kept = station.keptState(state).value_or(Json::object());
    int count = 0;
    for (const auto& [user, messages] : kept.items())
      for (const auto& m : messages) count += foundation::jsonString(m, field) == value;
    return count;
  }

  // A tone of `seconds` as the recorder's PCM, as the panel hands it over.
  static std::string tone(int seconds) {
    std::string pcm;
    for (int i = 0; i < 8000 * seconds; ++i) {
      const auto sample = static_cast<int16_t>(8000 * ((i / 20) % 2 ? 1 : -1));
      pcm.push_back(static_cast<char>(sample & 0xFF));
      pcm.push_back(static_cast<char>((sample >> 8) & 0xFF));
    }
    return pcm;
  }

  // The message cell of `row`, scrolled into sight.
  HibubbleMessageCell* cellAt(ConversationViewController& screen, int64_t row) {
    screen.tableView()->scrollToRow(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::Middle, false);
    ui.window->layoutIfNeeded();
    return dynamic_cast<HibubbleMessageCell*>(screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  }

  std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(ConversationScreenTest, ANumberInAMessageAsksBeforeItDials) {
  auto m = ChatRecords::sharedInstance().insertMessage();
  m->setMsg_id(2001);
  m->setDirectionType(2);
  m->setMsg_type(1);
  m->setLocalFileType(0);
  m->setMsg_content("热线138-0013-8000");
  m->setSender_name("");
  m->setReceive_datetime(1.7e9);
  m->setConversation(conversationOfUser());
  ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
  auto screen = open();
  ui.window->layoutIfNeeded();
  auto* cell =
      dynamic_cast<HibubbleMessageCell*>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell && cell->richTextView());
  auto* rich = cell->richTextView();
  // Where the number is drawn.
  std::optional<ui::Point> at;
  for (double x = 0; x < rich->bounds().width() && !at; x += 2)
    for (double y = 0; y < rich->bounds().height() && !at; y += 2)
      if (auto run = rich->runAt({x, y}); run && run->type == ui::TextRun::Telephone) at = ui::Point{x, y};
  ASSERT_TRUE(at);
  testing_support::closeAlerts();
  ASSERT_TRUE(ui.driver.tapAt(rich->convertPointToView(*at, nullptr)));
  ui.loop.drain();
  ASSERT_NE(ui.driver.alert(), nullptr);
  EXPECT_EQ(ui.driver.alert()->title(), "是否拨打13800138000？");
  EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty()) << "dialled without asking";
  ASSERT_TRUE(ui.driver.tapAlertButton("取消"));
  EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());
  ASSERT_TRUE(ui.driver.tapAt(rich->convertPointToView(*at, nullptr)));
  ui.loop.drain();
  ASSERT_TRUE(ui.driver.tapAlertButton("确定"));
  EXPECT_EQ(ui::Application::sharedApplication().openedURLs(), std::vector<std::string>{"tel://13800138000"});
}

TEST_F(ConversationScreenTest, PagesOfTwentyFromTheNewestEnd) {
  storeMessages(45);
  auto screen = open();
  auto range = [](int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back("m" + std::to_string(i));
    return v;
  };
  EXPECT_EQ(shown(*screen), range(26, 45));
  screen->loadMessages();
  EXPECT_EQ(shown(*screen), range(6, 45));
  screen->loadMessages();
  EXPECT_EQ(shown(*screen), range(1, 45));
  const int32_t page = screen->currentPage();
  screen->loadMessages();
  EXPECT_EQ(shown(*screen), range(1, 45));
  EXPECT_EQ(screen->currentPage(), page);

  // All of one day: the first incoming row alone carries the date, and grows by 50 for it.
  auto& table = *screen->tableView();
  const double plain = HibubbleMessageCell::neededSizeForContent(1, "m1").height + 64;
  EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0)), plain + 50);  // m1 in
  EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, ui::IndexPath::forRow(1, 0)), plain);       // m2 out
  EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, ui::IndexPath::forRow(2, 0)), plain);       // m3 in
  EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, ui::IndexPath::forRow(5, 0)), plain);       // m6 out
  EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, ui::IndexPath::forRow(10, 0)), plain);      // m11 in

  // A send drops back to the newest page.
  screen->reloadFromStart();
  EXPECT_EQ(shown(*screen), range(26, 45));
}

// Older pages go in above the rows shown without measuring those again; whatever the page's size,
// the table ends as a full reload would have left it (each day's first incoming row stamped), and the cells in
// sight show, and answer taps for, the messages of their rows.
// A date divider opens each day's messages, on its first incoming row (outgoing rows show none);
// two messages of one day never have one between them.
TEST_F(ConversationScreenTest, ADateDividerOpensEachDayAndNoneFallsInsideADay) {
  const double day = 86400, noon = 1.7e9 - std::fmod(1.7e9, day) + day / 2;
  struct Row {
    int direction;  // 2 incoming, 1 outgoing
    double at;
    bool stamped;
  };
  const std::vector<Row> rows = {{2, noon, true},           {1, noon + 60, false},         {2, noon + 120, false},
                                 {1, noon + day, false},    {2, noon + day + 60, true},    {2, noon + day + 90, false},
                                 {2, noon + 3 * day, true}, {1, noon + 3 * day + 1, false}};
  auto chat = conversationOfUser();
  for (size_t i = 0; i < rows.size(); ++i) {
    auto m = ChatRecords::sharedInstance().insertMessage();
    m->setMsg_id(3000 + static_cast<int64_t>(i));
    m->setDirectionType(rows[i].direction);
    m->setMsg_type(1);
    m->setLocalFileType(0);
    m->setMsg_content("d" + std::to_string(i));
    m->setSender_name("江小鱼");
    m->setReceive_datetime(rows[i].at);
    m->setConversation(chat);
  }
  ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
  auto screen = open();
  ASSERT_EQ(screen->messageArray().size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(screen->shouldHaveTimestampForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int64_t>(i), 0)),
              rows[i].stamped)
        << "row " << i;
}

TEST_F(ConversationScreenTest, PulledPagesLeaveTheTableAsAReloadWould) {
  storeMessages(47);  // pages of 20, 20 and 7, all of one day
  auto screen = open();
  auto& table = *screen->tableView();
  auto check = [&](size_t rows) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    ASSERT_EQ(screen->messageArray().size(), rows);
    ASSERT_EQ(table.numberOfRowsInSection(0), static_cast<int64_t>(rows));
    double y = table.rectForRow(ui::IndexPath::forRow(0, 0)).y();
    for (size_t r = 0; r < rows; ++r) {
      const auto path = ui::IndexPath::forRow(static_cast<int64_t>(r), 0);
      EXPECT_EQ(table.rectForRow(path).y(), y) << r;
      EXPECT_EQ(table.rectForRow(path).height(), screen->tableViewHeightForRowAtIndexPath(table, path)) << r;
      y += table.rectForRow(path).height();
    }
    for (const auto& cell : table.visibleCells()) {
      auto path = table.indexPathForCell(cell.get());
      ASSERT_TRUE(path);
      EXPECT_EQ(cell->tag(), path->row);
      auto* bubble = dynamic_cast<HibubbleMessageCell*>(cell.get());
      ASSERT_TRUE(bubble && bubble->richTextView());
      EXPECT_EQ(bubble->richTextView()->text(),
                screen->messageArray()[static_cast<size_t>(path->row)]->msg_content().value_or(""));
    }
  };
  check(20);
  screen->loadMessages();
  check(40);
  // In sight at the top now: the oldest rows of the second page.
  table.setContentOffset({0, 0}, false);
  screen->loadMessages();
  check(47);
  EXPECT_EQ(shown(*screen).front(), "m1");
}

TEST_F(ConversationScreenTest, UnfetchedMediaIsFetchedOnceAndAStaleFetchIsRetriedAfterARestart) {
  auto chat = conversationOfUser();
  auto picture = ChatRecords::sharedInstance().insertMessage();
  picture->setMsg_id(2001);
  picture->setDirectionType(2);
  picture->setMsg_type(2);
  picture->setLocalFileType(0);
  picture->setMsg_content(station.hostUrl("fun") + "message/media/picture.jpg");
  picture->setSender_name("");
  picture->setConversation(chat);
  auto stale = ChatRecords::sharedInstance().insertMessage();
  stale->setMsg_id(2002);
  stale->setDirectionType(2);
  stale->setMsg_type(3);
  stale->setLocalFileType(3);  // its fetch went with an earlier run
  stale->setMsg_content(station.hostUrl("fun") + "message/media/voice.amr");
  stale->setSender_name("");
  stale->setConversation(chat);
  ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait());

  auto screen = open();
  auto& table = *screen->tableView();
  // Drawn twice (height, then cell, then again): one fetch each.
  for (int i = 0; i < 2; ++i) {
    screen->tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0));
    screen->tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(1, 0));
  }
  ASSERT_TRUE(ui.loop.runUntil([&] { return picture->localFileType() == 1 && stale->localFileType() == 1; }, 10));
  settle();
  EXPECT_EQ(funRequests("message/media/picture.jpg").size(), 1u);
  EXPECT_EQ(funRequests("message/media/voice.amr").size(), 1u);
  EXPECT_EQ(picture->localPath(), "2001_pic.jpg");
  EXPECT_TRUE(foundation::paths::exists(HiLocalFilePathManager::sharedInstance().getFullPath("2002_audio.amf")));
  auto cell = std::dynamic_pointer_cast<HibubbleMessageCell>(
      screen->tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(0, 0)));
  ASSERT_TRUE(cell && cell->pictureView() && cell->pictureView()->image());
}

TEST_F(ConversationScreenTest, TextRepliesSetTheStateAndStoreTheAnswerBelow) {
  loginAsSample();
  auto screen = open();
  screen->didSendText("你好", std::nullopt);
  ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == 2; }, 10));
  EXPECT_EQ(shown(*screen), (std::vector<std::string>{"你好", "主持人已收到您的留言，感谢参与互动！"}));
  EXPECT_EQ(screen->messageArray()[0]->localFileType(), 0);
  EXPECT_EQ(screen->messageArray()[1]->directionType(), 2);
  auto posted = funRequests("/message/posttext");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].params["msg"], "你好");
  EXPECT_EQ(foundation::jsonString(posted[0].params, "channel"), "7");

  // A refusal marks the text failed, and its text still comes in as the station's answer; a
  // transport failure marks it failed and alerts. Both states are in the file at once, so a
  // restart still shows them as failed.
  const int64_t userId = *screen->conversation()->sender_id();
  UserService::sharedInstance().removeUserInfo();
  screen->didSendText("再见", std::nullopt);
  ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == 4; }, 10));
  settle();
  EXPECT_EQ(screen->messageArray()[2]->localFileType(), 8);
  EXPECT_EQ(screen->messageArray()[3]->msg_content(), "请先登录");
  station.stop();
  screen->didSendText("还在吗", std::nullopt);
  ASSERT_TRUE(ui.loop.runUntil(
      [&] { return screen->messageArray().size() == 5 && screen->messageArray()[4]->localFileType() == 8; }, 15));
  settle();
  EXPECT_FALSE(ui::AlertView::visibleAlerts().empty());
  reopenChatStore(storeName);
  int failed = 0;
  for (const auto& m : ConversationService::sharedInstance().queryWithSenderId(userId, kChannel)->chatMessage())
    failed += m->localFileType() == 8;
  EXPECT_EQ(failed, 2);
}

TEST_F(ConversationScreenTest, VoiceAndPictureUploadsByTheirResult) {
  loginAsSample();
  auto screen = open();
  // A typed draft survives storing a media record.
  ui.driver.tap(screen->messageInputView()->textView());
  ui.driver.type("草稿");

  screen->didRecordedAudio(tone(1), 3);
  ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == 2; }, 10));
  EXPECT_EQ(screen->messageArray()[0]->localFileType(), 1);
  EXPECT_EQ(screen->messageArray()[0]->second(), 3);
  EXPECT_EQ(screen->messageArray()[1]->msg_content(), "收到您的语音留言（3秒），感谢收听！");
  auto voice = funRequests("/message/postvoice");
  ASSERT_EQ(voice.size(), 1u);
  ASSERT_EQ(voice[0].files.size(), 1u);
  EXPECT_EQ(voice[0].files[0].name, "msg");
  EXPECT_EQ(voice[0].files[0].content.substr(0, 6), "#!AMR\n");
  EXPECT_EQ(foundation::jsonString(voice[0].params, "length"), "3");
  EXPECT_EQ(screen->messageInputView()->textView()->text(), "草稿");

  // A picture of 1080 x 1920 leaves as a 405 x 720 JPEG.
  auto photo = ui::Image::filled(1080, 1920, 0x999999FF);
  const std::string jpeg = ConversationViewController::pictureForSending(photo);
  auto decoded = ui::Image::withData(jpeg);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixelWidth(), 405);
  EXPECT_EQ(decoded->pixelHeight(), 720);
  screen->imagePickerDidFinishPickingImage(*std::make_shared<ui::ImagePickerController>(), photo);
  ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == 4; }, 10));
  EXPECT_EQ(screen->messageArray()[3]->msg_content(), "图片已收到，感谢分享！");
  EXPECT_EQ(funRequests("/message/postpicture").size(), 1u);

  // Result 1 with a text: the alert shows it, the record fails (state 9), no answer is stored.
  UserService::sharedInstance().removeUserInfo();
  screen->imagePickerDidFinishPickingImage(*std::make_shared<ui::ImagePickerController>(), photo);
  ASSERT_TRUE(ui.loop.runUntil([&] { return !ui::AlertView::visibleAlerts().empty(); }, 10));
  settle();
  EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message(), "请先登录");
  EXPECT_EQ(screen->messageArray().size(), 5u);
  EXPECT_EQ(screen->messageArray()[4]->localFileType(), 9);
  EXPECT_EQ(screen->messageArray()[4]->msg_type(), 2);

  // A transport failure: state 9 without an alert.
  testing_support::closeAlerts();
  station.stop();
  screen->didRecordedAudio(tone(1), 2);
  ASSERT_TRUE(ui.loop.runUntil(
      [&] { return screen->messageArray().size() == 6 && screen->messageArray()[5]->localFileType() == 9; }, 15));
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// A disk that fills while the chat is open: what is typed and sent is still shown, marked as not
// sent and not posted, the person is told once, and once saves work again the next save writes
// them to the file.
TEST_F(ConversationScreenTest, ATextSentWhileSavesFailStaysMarkedNotSentAndIsKeptOnceSavesWork) {
  loginAsSample();
  auto screen = open();
  auto& store = store::ObjectStore::defaultStore();
  store.setSaveFaultForTesting("database or disk is full");
  auto send = [&](const std::string& text) {
    ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->textView()));
    ASSERT_TRUE(ui.driver.type(text));
    ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->sendButton()));
    settle();
  };
  auto told = [] {
    int count = 0;
    for (const auto& alert : ui::AlertView::visibleAlerts())
      count += alert->message() == AppDelegate::kStoreUnavailableText;
    return count;
  };
  send("在吗");
  EXPECT_EQ(told(), 1);
  ASSERT_TRUE(ui.driver.tapAlertButton(0));
  settle();
  // Told once: the second failed save says nothing more.
  send("节目几点开始");
  EXPECT_EQ(told(), 0);
  EXPECT_EQ(shown(*screen), (std::vector<std::string>{"在吗", "节目几点开始"}));
  for (const auto& m : screen->messageArray()) EXPECT_EQ(m->localFileType(), 8) << *m->msg_content();
  EXPECT_TRUE(funRequests("/message/posttext").empty());

  store.setSaveFaultForTesting(std::nullopt);
  ui.window->layoutIfNeeded();
  // The marks are drawn on the messages not sent.
  auto* cell =
      dynamic_cast<HibubbleMessageCell*>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->reSubmitView(), nullptr);
  EXPECT_FALSE(cell->reSubmitView()->isHidden());
  // Saves work again: the next message goes, and what was held is written with it.
  send("第三条");
  ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == 4; }, 10));
  settle();
  auto posted = funRequests("/message/posttext");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].params["msg"], "第三条");
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

  // A tap on a message's mark sends it again, and it is kept as sent.
  const auto row = std::find_if(screen->messageArray().begin(), screen->messageArray().end(),
                                [](const auto& m) { return m->msg_content() == "节目几点开始"; }) -
                   screen->messageArray().begin();
  screen->tableView()->scrollToRow(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::Middle, false);
  ui.window->layoutIfNeeded();
  auto* failed =
      dynamic_cast<HibubbleMessageCell*>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
  ASSERT_NE(failed, nullptr);
  ASSERT_TRUE(ui.driver.tap(failed->reSubmitView()));
  ASSERT_TRUE(ui.loop.runUntil([&] { return funRequests("/message/posttext").size() == 2; }, 10));
  // The station has it; its answer marks the message sent, and that is what is kept.
  const auto resent = screen->messageArray()[row];
  ASSERT_TRUE(ui.loop.runUntil([&] { return resent->localFileType().value_or(-1) == 0; }, 10));
  settle();
  posted = funRequests("/message/posttext");
  EXPECT_EQ(posted[1].params["msg"], "节目几点开始");

  const int64_t userId = *screen->conversation()->sender_id();
  reopenChatStore(storeName);
  std::map<std::string, int64_t> kept;
  for (const auto& m : ConversationService::sharedInstance().queryWithSenderId(userId, kChannel)->chatMessage())
    kept[m->msg_content().value_or("")] = m->localFileType().value_or(-1);
  EXPECT_EQ(kept["在吗"], 8);
  EXPECT_EQ(kept["节目几点开始"], 0);
  EXPECT_EQ(kept["第三条"], 0);
  EXPECT_EQ(kept.size(), 4u);
}

// A disk full before the chat was ever used on this home: the store cannot make the chat's tables.
// That fails as a save fails: the first text is shown marked not sent, the person is told once,
// and once there is room a tap on the mark sends it and it is kept.
TEST_F(ConversationScreenTest, AFirstTextWhenTheChatCannotMakeItsTablesIsShownNotSentAndKeptOnceThereIsRoom) {
  loginAsSample();
  // A store without the chat's tables, as the program opens it before the chat's first use.
  store::ObjectStore::cleanUpDefaultStore();
  foundation::paths::removePath(foundation::paths::join(foundation::paths::applicationSupport(), storeName));
  ASSERT_TRUE(store::ObjectStore::setupDefaultStore(storeName));
  auto& store = store::ObjectStore::defaultStore();
  store.setSaveFaultForTesting("database or disk is full");
  auto screen = open();
  ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->textView()));
  ASSERT_TRUE(ui.driver.type("第一次留言"));
  ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->sendButton()));
  settle();
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->message(), AppDelegate::kStoreUnavailableText);
  ASSERT_TRUE(ui.driver.tapAlertButton(0));
  settle();
  EXPECT_EQ(shown(*screen), std::vector<std::string>{"第一次留言"});
  ASSERT_EQ(screen->messageArray().size(), 1u);
  EXPECT_EQ(screen->messageArray()[0]->localFileType(), 8);
  EXPECT_TRUE(funRequests("/message/posttext").empty());
  EXPECT_TRUE(screen->messageInputView()->textView()->text().empty());

  store.setSaveFaultForTesting(std::nullopt);
  auto* cell =
      dynamic_cast<HibubbleMessageCell*>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->reSubmitView() && !cell->reSubmitView()->isHidden());
  ASSERT_TRUE(ui.driver.tap(cell->reSubmitView()));
  ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == 2; }, 10));
  settle();
  auto posted = funRequests("/message/posttext");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].params["msg"], "第一次留言");
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

  const int64_t userId = *screen->conversation()->sender_id();
  reopenChatStore(storeName);
  auto kept = ConversationService::sharedInstance().queryWithSenderId(userId, kChannel);
  ASSERT_TRUE(kept);
  auto messages = kept->chatMessage();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]->msg_content(), "第一次留言");
  EXPECT_EQ(messages[0]->localFileType(), 0);
}

// A text sent while the disk is full shows its failure mark. A normal quit saves it once there is
// room again; on a disk still full, the quit says so and keeps it aside, and the next start shows
// it. Either way it is there after the restart, marked, and a tap on the mark sends it.
TEST_F(ConversationScreenTest, ATextSentOnAFullDiskIsSavedOrKeptAsideAtAQuitAndShownAfterTheRestart) {
  struct Case {
    const char* what;
    bool roomAtQuit;
    const char* saidAtQuit;
  };
  const Case cases[] = {{"room again before the quit", true, nullptr},
                        {"still full at the quit", false, AppDelegate::kKeptAtQuitText}};
  for (const auto& c : cases) {
    restartWithoutAWord();
    auto& store = store::ObjectStore::defaultStore();
    store.setSaveFaultForTesting("database or disk is full");
    auto screen = open();
    ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->textView())) << c.what;
    ASSERT_TRUE(ui.driver.type(std::string("停电了吗") + (c.roomAtQuit ? "" : "？"))) << c.what;
    ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->sendButton())) << c.what;
    settle();
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << c.what;
    EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->message(), AppDelegate::kStoreUnavailableText) << c.what;
    ASSERT_TRUE(ui.driver.tapAlertButton(0));
    settle();
    if (c.roomAtQuit) store.setSaveFaultForTesting(std::nullopt);

    // The quit the program makes (the shell's quit, the window's close).
    auto delegate = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication().setDelegate(delegate);
    ui::Application::sharedApplication().terminate();
    settle();
    if (c.saidAtQuit) {
      ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << c.what;
      EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->message(), c.saidAtQuit) << c.what;
      EXPECT_EQ(delegate->quitNotice(), c.saidAtQuit) << c.what;
    } else {
      EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << c.what;
      EXPECT_TRUE(delegate->quitNotice().empty()) << c.what;
    }
    testing_support::closeAlerts();
    ui::Application::sharedApplication().setDelegate(nullptr);
    store.setSaveFaultForTesting(std::nullopt);
    screen.reset();
    restartWithoutAWord();

    screen = open();
    const std::string typed = std::string("停电了吗") + (c.roomAtQuit ? "" : "？");
    EXPECT_EQ(shown(*screen), std::vector<std::string>{typed}) << c.what;
    auto* cell = cellAt(*screen, 0);
    ASSERT_NE(cell, nullptr) << c.what;
    ASSERT_TRUE(cell->reSubmitView() && !cell->reSubmitView()->isHidden()) << c.what;
    ASSERT_TRUE(ui.driver.tap(cell->reSubmitView())) << c.what;
    ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == 2; }, 10)) << c.what;
    settle();
    // Sent and saved: nothing waits aside any more.
    EXPECT_FALSE(std::filesystem::exists(store::ObjectStore::defaultStore().keptChangesPath())) << c.what;
    screen.reset();
    restartWithoutAWord();
    screen = open();
    EXPECT_EQ(shown(*screen).front(), typed) << c.what;
    EXPECT_EQ(screen->messageArray()[0]->localFileType(), 0) << c.what;
    // The next case starts from an empty chat.
    screen.reset();
    store::ObjectStore::cleanUpDefaultStore();
    foundation::paths::removePath(foundation::paths::join(foundation::paths::applicationSupport(), storeName));
  }
}

// A text sent on a disk that stays full (0, 8, 24 or 64 KiB left), then a normal quit with the disk
// still full: the room set aside as the store was opened keeps it, and after a restart, with space
// back or the disk still full, it is there once. Where it could not be kept, the screen said so
// while the text was still there to be copied.
TEST_F(ConversationScreenTest, ATextSentOnADiskThatStaysFullIsThereOnceAfterAQuitAndARestart) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
  store::ObjectStore::cleanUpDefaultStore();
  testing_support::placeOnSmallDisk(foundation::paths::applicationSupport());
  const size_t kib[] = {0, 8, 24, 64};
  for (const size_t free : kib)
    for (const bool roomAtRestart : {true, false}) {
      const std::string what = std::to_string(free) + " KiB free, " + (roomAtRestart ? "room back" : "still full");
      SCOPED_TRACE(what);
      const std::string typed = "满盘退出的消息" + std::to_string(free) + (roomAtRestart ? "甲" : "乙");
      restartWithoutAWord();
      auto screen = open();
      settle();
      testing_support::leaveFree(free * 1024);
      ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->textView()));
      ASSERT_TRUE(ui.driver.type(typed));
      ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->sendButton()));
      settle();
      std::vector<std::string> said;
      for (const auto& alert : ui::AlertView::visibleAlerts()) said.push_back(alert->message());
      testing_support::closeAlerts();
      const bool toldLost = std::count(said.begin(), said.end(), AppDelegate::kStoreCannotKeepText) == 1;
      auto delegate = std::make_shared<AppDelegate>();
      ui::Application::sharedApplication().setDelegate(delegate);
      ui::Application::sharedApplication().terminate();
      settle();
      if (!toldLost) {
        EXPECT_NE(delegate->quitNotice(), AppDelegate::kLostAtQuitText);
      }
      testing_support::closeAlerts();
      ui::Application::sharedApplication().setDelegate(nullptr);
      screen.reset();
      if (roomAtRestart) testing_support::giveBackRoom();

      restartWithoutAWord();
      screen = open();
      settle();
      const auto texts = shown(*screen);
      if (!toldLost) {
        EXPECT_EQ(std::count(texts.begin(), texts.end(), typed), 1) << ::testing::PrintToString(texts);
      }
      if (roomAtRestart) {
        // Saved now: nothing waits aside, and the room is set aside again for the next time.
        EXPECT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
        EXPECT_FALSE(std::filesystem::exists(store::ObjectStore::defaultStore().keptChangesPath()));
        EXPECT_TRUE(std::filesystem::exists(store::ObjectStore::defaultStore().path() + "-room"));
      }
      screen.reset();
      testing_support::giveBackRoom();
      restartWithoutAWord();
      screen = open();
      const auto again = shown(*screen);
      if (!toldLost) {
        EXPECT_EQ(std::count(again.begin(), again.end(), typed), 1);
      }
      EXPECT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
      screen.reset();
    }
}

// Texts sent on a disk that stays full until what is unsaved outgrows the room set aside: the first
// failure promises to keep them; the send that crosses the room says at once, while the texts are
// on the screen, that this one and those after it will not be kept. The quit keeps what the room
// holds (the earlier texts, whole) and says so; after a restart with room each of the promised texts
// is there once, and none of the others.
TEST_F(ConversationScreenTest, TextsThatOutgrowTheRoomAreToldAtTheCrossingAndWhatWasPromisedIsThereOnce) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
  store::ObjectStore::cleanUpDefaultStore();
  testing_support::placeOnSmallDisk(foundation::paths::applicationSupport());
  restartWithoutAWord();
  auto screen = open();
  settle();
  testing_support::leaveFree(0);
  const auto text = roomText;
  const int crossing = sendUntilTheRoomIsCrossed(*screen, true);
  ASSERT_GT(crossing, 5);
  // Told once: the texts after it are not kept either, and nothing more is said.
  for (int n = crossing + 1; n <= crossing + 2; ++n) {
    send(*screen, text(n), Input::Pasted);
    EXPECT_TRUE(alertsSaid().empty()) << n;
  }
  EXPECT_EQ(quit(), AppDelegate::kPartlyKeptAtQuitText);
  screen.reset();
  testing_support::giveBackRoom();

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start ? "started again after the save" : "the start with room back");
    restartWithoutAWord();
    screen = open();
    settle();
    const auto texts = shown(*screen);
    for (int n = 1; n <= crossing + 2; ++n)
      EXPECT_EQ(std::count(texts.begin(), texts.end(), text(n)), n < crossing ? 1 : 0) << n;
    EXPECT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
    EXPECT_FALSE(std::filesystem::exists(store::ObjectStore::defaultStore().keptChangesPath()));
    screen.reset();
  }
  // None of them reached the station: each waits for a tap on its mark.
  EXPECT_TRUE(funRequests("/message/posttext").empty());
}

// On a disk that stays full a reader begins a manuscript (its title), then chats until the texts
// outgrow the room set aside (said at that send), then goes back to the manuscript and types a
// body longer than the room holds: nothing more is said. The quit keeps what was promised: after
// the restart each text sent before the crossing is there once, and the manuscript is offered as
// it was when the promise was made; the body typed after it is what went, as the quit said.
TEST_F(ConversationScreenTest, TextTypedAfterTheCrossingNeverPushesOutWhatWasPromisedBeforeIt) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
  store::ObjectStore::cleanUpDefaultStore();
  testing_support::placeOnSmallDisk(foundation::paths::applicationSupport());
  restartWithoutAWord();
  ShotService::sharedInstance().setHostName(station.hostUrl("pai"));
  auto editor = std::make_shared<ShotEditController>();
  nav = std::make_shared<ui::NavigationController>(editor);
  ui.window->setRootViewController(nav);
  settle();
  testing_support::leaveFree(0);
  ASSERT_TRUE(ui.driver.typeInto(editor->titleField.get(), "满盘时的标题"));
  settle();
  EXPECT_EQ(alertsSaid(), std::vector<std::string>{AppDelegate::kStoreUnavailableText});

  auto screen = std::make_shared<ConversationViewController>();
  screen->setChannel(kChannel);
  screen->setNav(nav);
  nav->pushViewController(screen, false);
  settle();
  const auto text = roomText;
  const int crossing = sendUntilTheRoomIsCrossed(*screen, false);
  ASSERT_GT(crossing, 5);
  nav->popViewController(false);
  settle();
  screen.reset();

  // The body, pasted in parts, as long as the room and more.
  ASSERT_TRUE(ui.driver.tap(editor->contentTextView.get()));
  for (int part = 0; part < 4; ++part) {
    ui::Pasteboard::generalPasteboard().setString(std::string(30000, 'x'));
    ASSERT_TRUE(editor->contentTextView->paste());
    settle();
    EXPECT_TRUE(alertsSaid().empty()) << part;
  }
  EXPECT_EQ(quit(), AppDelegate::kPartlyKeptAtQuitText);
  ui.window->setRootViewController(nullptr);
  nav.reset();
  editor.reset();
  testing_support::giveBackRoom();

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start ? "started again after the save" : "the start with room back");
    restartWithoutAWord();
    screen = open();
    settle();
    const auto texts = shown(*screen);
    for (int n = 1; n <= crossing; ++n)
      EXPECT_EQ(std::count(texts.begin(), texts.end(), text(n)), n < crossing ? 1 : 0) << n;
    screen.reset();
    auto manuscripts = ActivitiesStoreService::sharedInstance().fetchAll();
    ASSERT_EQ(manuscripts.size(), 1u);
    EXPECT_EQ(manuscripts[0].title().value_or(""), "满盘时的标题");
    EXPECT_EQ(manuscripts[0].content().value_or(""), "");
    EXPECT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
    EXPECT_FALSE(std::filesystem::exists(store::ObjectStore::defaultStore().keptChangesPath()));
  }
}

// A text typed on a full disk and kept at the quit, taken back by a later start where the store
// holds another account's chat under the same ids (written by a run that did not find it): it comes
// back in its own conversation, with its mark, and the other account's chat does not show it.
TEST_F(ConversationScreenTest, AKeptTextWhoseConversationIdWasTakenComesBackInItsOwnConversation) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
  store::ObjectStore::cleanUpDefaultStore();
  testing_support::placeOnSmallDisk(foundation::paths::applicationSupport());
  restartWithoutAWord();
  testing_support::leaveFree(0);
  // The first chat of this home: its conversation and text both wait in memory.
  auto screen = open();
  send(*screen, "满盘退出的消息Q1");
  alertsSaid();
  EXPECT_EQ(quit(), AppDelegate::kKeptAtQuitText);
  screen.reset();
  testing_support::giveBackRoom();
  const std::string kept = store::ObjectStore::defaultStore().keptChangesPath();
  const std::string away = kept + ".away";
  std::filesystem::rename(kept, away);

  // Another account chats in a run that does not find the kept text.
  restartAs("wangxiaoer", "wang123456");
  screen = open();
  send(*screen, "王小二的消息");
  ASSERT_TRUE(ui.loop.runUntil([&] { return funRequests("/message/posttext").size() == 1; }, 60));
  settle();
  EXPECT_TRUE(quit().empty());
  screen.reset();
  std::filesystem::rename(away, kept);

  restartWithoutAWord();
  screen = open();
  settle();
  EXPECT_EQ(shown(*screen), std::vector<std::string>{"满盘退出的消息Q1"});
  auto* cell = cellAt(*screen, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->reSubmitView() && !cell->reSubmitView()->isHidden());
  ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
  screen.reset();
  UserService::sharedInstance().removeUserInfo();
  restartAs("wangxiaoer", "wang123456");
  screen = open();
  settle();
  const auto theirs = shown(*screen);
  EXPECT_EQ(std::count(theirs.begin(), theirs.end(), "王小二的消息"), 1) << ::testing::PrintToString(theirs);
  EXPECT_EQ(std::count(theirs.begin(), theirs.end(), "满盘退出的消息Q1"), 0) << ::testing::PrintToString(theirs);
  screen.reset();
}

// A kept text whose ids were taken comes back under new ones; the program then ends at a step of
// taking it back: after the save that wrote it and before its kept file went, or after that file
// (made from the room) was emptied and before it became room again. The next start, on a disk
// still full (64 KiB left) or with room, shows the text once in its own chat and finds nothing
// damaged.
TEST_F(ConversationScreenTest, AnEndWhileAKeptTextIsTakenBackNeitherDoublesItNorCallsItsFileDamaged) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
  store::ObjectStore::cleanUpDefaultStore();
  testing_support::placeOnSmallDisk(foundation::paths::applicationSupport());
  struct Case {
    const char* what;
    bool emptied;
    bool roomAtRestart;
  };
  const Case cases[] = {{"before the kept file went, still full", false, false},
                        {"before the kept file went, room back", false, true},
                        {"after it was emptied, still full", true, false},
                        {"after it was emptied, room back", true, true}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string typed = "取回时被杀的消息" + std::to_string(++round);
    restartWithoutAWord();
    const std::string path = store::ObjectStore::defaultStore().path();
    const std::string keptPath = store::ObjectStore::defaultStore().keptChangesPath();
    testing_support::leaveFree(0);
    auto screen = open();
    send(*screen, typed);
    alertsSaid();
    EXPECT_EQ(quit(), AppDelegate::kKeptAtQuitText);
    screen.reset();
    testing_support::giveBackRoom();
    std::string kept;
    ASSERT_TRUE(foundation::paths::readFile(keptPath, kept));
    // Another account chats in a run that does not find the kept text: its ids are taken.
    std::filesystem::rename(keptPath, keptPath + ".away");
    restartAs("wangxiaoer", "wang123456");
    screen = open();
    send(*screen, "王小二的消息" + std::to_string(round));
    ASSERT_TRUE(
        ui.loop.runUntil([&] { return funRequests("/message/posttext").size() == static_cast<size_t>(round); }, 60));
    settle();
    EXPECT_TRUE(quit().empty());
    screen.reset();
    std::filesystem::rename(keptPath + ".away", keptPath);

    // Taken back and saved; the end comes before the file has gone, or before it is room again.
    restartWithoutAWord();
    screen = open();
    settle();
    EXPECT_EQ(shown(*screen), std::vector<std::string>{typed});
    ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
    screen.reset();
    store::ObjectStore::cleanUpDefaultStore();
    if (c.emptied) {
      std::filesystem::rename(path + "-room", keptPath);
    } else {
      std::filesystem::remove(path + "-room");
      ASSERT_TRUE(foundation::paths::writeFileAtomically(keptPath, kept));
    }
    // Still full: as much left as the store needs to open (a disk with none runs it in memory).
    if (!c.roomAtRestart) testing_support::leaveFree(64 * 1024);

    restartWithoutAWord();
    EXPECT_FALSE(store::ObjectStore::defaultStore().damagedAtStart().keptChangesDamaged);
    screen = open();
    settle();
    EXPECT_EQ(shown(*screen), std::vector<std::string>{typed});
    EXPECT_TRUE(alertsSaid().empty());
    screen.reset();
    testing_support::giveBackRoom();
    restartWithoutAWord();
    screen = open();
    settle();
    EXPECT_EQ(shown(*screen), std::vector<std::string>{typed});
    ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
    EXPECT_FALSE(std::filesystem::exists(keptPath));
    EXPECT_EQ(std::filesystem::file_size(path + "-room"), store::UnsavedChanges::kRoomBytes);
    screen.reset();
    // The next case starts from an empty chat.
    store::ObjectStore::cleanUpDefaultStore();
    for (const char* suffix : {"", "-wal", "-shm", "-closed", "-unsaved", "-room"})
      std::filesystem::remove(path + suffix);
  }
}

// The program killed (or the power cut) at the quit after the kept text was written into the room
// and before the room was renamed: the next start takes it from the room, with the disk still full
// or with room back, once.
TEST_F(ConversationScreenTest, AKillBetweenTheRoomsWriteAndItsRenameKeepsTheText) {
  if (!testing_support::onSmallDisk()) return testing_support::runOnSmallDisk(4 << 20);
  store::ObjectStore::cleanUpDefaultStore();
  testing_support::placeOnSmallDisk(foundation::paths::applicationSupport());
  for (const bool roomAtRestart : {false, true}) {
    SCOPED_TRACE(roomAtRestart ? "room back" : "still full");
    const std::string typed = std::string("改名前被杀的消息") + (roomAtRestart ? "甲" : "乙");
    restartWithoutAWord();
    auto screen = open();
    settle();
    testing_support::leaveFree(0);
    send(*screen, typed);
    EXPECT_EQ(alertsSaid(), std::vector<std::string>{AppDelegate::kStoreUnavailableText});
    EXPECT_EQ(quit(), AppDelegate::kKeptAtQuitText);
    screen.reset();
    // What the kill leaves: the room written, not yet renamed.
    const std::string kept = store::ObjectStore::defaultStore().keptChangesPath();
    const std::string room = store::ObjectStore::defaultStore().path() + "-room";
    ASSERT_FALSE(std::filesystem::exists(room));
    std::filesystem::rename(kept, room);
    if (roomAtRestart) testing_support::giveBackRoom();

    restartWithoutAWord();
    screen = open();
    settle();
    auto texts = shown(*screen);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), typed), 1) << ::testing::PrintToString(texts);
    EXPECT_TRUE(alertsSaid().empty());
    screen.reset();
    testing_support::giveBackRoom();
    restartWithoutAWord();
    screen = open();
    settle();
    texts = shown(*screen);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), typed), 1) << ::testing::PrintToString(texts);
    EXPECT_TRUE(store::ObjectStore::defaultStore().saveAndWait());
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_EQ(std::filesystem::file_size(room), store::UnsavedChanges::kRoomBytes);
    screen.reset();
  }
}

// A chat store that SQLite calls damaged is moved aside, what can still be read of it is carried
// into the fresh store, and the person hears it in one sentence: a store cut in half still shows
// its older messages; an overwritten one shows none, and says so.
TEST_F(ConversationScreenTest, ADamagedStoreIsSaidAndWhatItStillHeldIsShown) {
  struct Case {
    const char* what;
    bool cut;
    const char* said;
  };
  const Case cases[] = {{"cut in half", true, AppDelegate::kStoreDamagedText},
                        {"overwritten", false, AppDelegate::kStoreDamagedEmptyText}};
  const std::string folder = foundation::paths::applicationSupport();
  const std::string path = foundation::paths::join(folder, storeName);
  constexpr int kStored = 300;
  for (const auto& c : cases) {
    restartWithoutAWord();
    auto chat = conversationOfUser();
    for (int i = 1; i <= kStored; ++i) {
      auto m = ChatRecords::sharedInstance().insertMessage();
      m->setMsg_id(1000 + i);
      m->setDirectionType(2);
      m->setMsg_type(1);
      m->setLocalFileType(0);
      m->setMsg_content("m" + std::to_string(i));
      // Long rows: the table spans many pages, and a cut leaves the first of them.
      m->setSender_name(std::string(400, 'x'));
      m->setReceive_datetime(1.7e9 + i);
      m->setConversation(chat);
    }
    ASSERT_TRUE(store::ObjectStore::defaultStore().saveAndWait()) << c.what;
    store::ObjectStore::cleanUpDefaultStore();
    const auto size = std::filesystem::file_size(path);
    if (c.cut)
      std::filesystem::resize_file(path, size / 2);
    else
      ASSERT_TRUE(foundation::paths::writeFileAtomically(path, std::string(size, '\x5a'))) << c.what;

    {
      foundation::log::ScopedCapture quiet;
      restartWithoutAWord();
    }
    AppDelegate().tellDamagedStore();
    settle();
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << c.what;
    EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->message(), c.said) << c.what;
    testing_support::closeAlerts();
    auto screen = open();
    const auto messages = shown(*screen);
    if (c.cut) {
      // The newest page of what was still there: older messages in their order, the later ones
      // (in the lost half) gone.
      ASSERT_EQ(messages.size(), 20u) << c.what;
      std::vector<int> numbers;
      for (const auto& m : messages) numbers.push_back(std::stoi(m.substr(1)));
      EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << c.what;
      EXPECT_LT(numbers.back(), kStored) << c.what;
    } else {
      EXPECT_TRUE(messages.empty()) << c.what;
    }
    // The damaged file is kept aside for a person to recover from.
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (const std::string name = entry.path().filename().string(); name.starts_with(storeName + ".damaged-")) {
        aside += !name.ends_with("-wal") && !name.ends_with("-shm");
        std::filesystem::remove(entry.path());
      }
    EXPECT_EQ(aside, 1u) << c.what;
    screen.reset();
    store::ObjectStore::cleanUpDefaultStore();
    foundation::paths::removePath(path);
  }
}

// A text sent to a station that never answers, and the program ends: at the next start it shows
// the failure mark, not as sent, and a tap on the mark sends it again.
TEST_F(ConversationScreenTest, ATextWhoseAnswerNeverCameShowsTheFailureMarkAfterANewStart) {
  loginAsSample();
  auto gate = std::make_shared<testing_support::ReplyGate>();
  station.addAction("fun", "/message/posttext", [gate](const station::Request&) {
    gate->wait();
    return station::Reply::ok({{"message", "收到，谢谢收听！"}});
  });
  auto screen = open();
  ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->textView()));
  ASSERT_TRUE(ui.driver.type("今晚的节目会重播吗"));
  ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->sendButton()));
  ASSERT_TRUE(ui.loop.runUntil([&] { return gate->waiting() == 1; }, 10));

  screen.reset();
  restartWithoutAWord();
  screen = open();
  EXPECT_EQ(shown(*screen), std::vector<std::string>{"今晚的节目会重播吗"});
  auto* cell =
      dynamic_cast<HibubbleMessageCell*>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->reSubmitView() && !cell->reSubmitView()->isHidden());
  gate->open();
  ASSERT_TRUE(ui.driver.tap(cell->reSubmitView()));
  ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == 2; }, 10));
  settle();
  EXPECT_EQ(shown(*screen), (std::vector<std::string>{"今晚的节目会重播吗", "收到，谢谢收听！"}));
  EXPECT_EQ(screen->messageArray()[0]->localFileType(), 0);
  EXPECT_EQ(funRequests("/message/posttext").size(), 2u);
}

// A text the station received whose answer never reached the program, once held until the program
// ended and once lost on the way: a tap on its failure mark sends it again under its id, and the
// station knows it. It keeps the text once and answers as before; the screen shows the one bubble,
// no longer marked, and the answer once.
TEST_F(ConversationScreenTest, ATextTheStationReceivedWhoseAnswerWasLostIsKeptOnceWhenSentAgain) {
  loginAsSample();
  enum class Lost { HeldUntilTheProgramEnded, OnTheWay };
  struct Case {
    Lost lost;
    const char* text;
    const char* answer;
  };
  const Case cases[] = {
      {Lost::HeldUntilTheProgramEnded, "今晚的节目会重播吗", "主持人已收到您的留言，感谢参与互动！"},
      {Lost::OnTheWay, "我想点歌：茉莉花", "您的点歌已收到，稍后为您播出！"},
  };
  const auto received = station.existingAction("fun", "/message/posttext");
  ASSERT_TRUE(received);
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    station.clearRequestLog();
    // The station takes the text as it always does; only its first answer does not arrive.
    auto gate = std::make_shared<testing_support::ReplyGate>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    station.addAction("fun", "/message/posttext",
                      [received, gate, calls, lost = c.lost](const station::Request& request) {
                        station::Reply reply = received(request);
                        if (calls->fetch_add(1) > 0) return reply;
                        if (lost == Lost::HeldUntilTheProgramEnded) {
                          gate->wait();
                          return reply;
                        }
                        station::Reply cut;
                        cut.status = 502;
                        return cut;
                      });
    auto screen = open();
    ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->textView()));
    ASSERT_TRUE(ui.driver.type(c.text));
    ASSERT_TRUE(ui.driver.tap(screen->messageInputView()->sendButton()));
    if (c.lost == Lost::HeldUntilTheProgramEnded) {
      ASSERT_TRUE(ui.loop.runUntil([&] { return gate->waiting() == 1; }, 10));
      screen.reset();
      restartWithoutAWord();
      screen = open();
      gate->open();
    } else {
      ASSERT_TRUE(ui.loop.runUntil([&] { return !ui::AlertView::visibleAlerts().empty(); }, 10));
      ASSERT_TRUE(ui.driver.tapAlertButton(0));
      settle();
    }
    expected.push_back(c.text);
    EXPECT_EQ(shown(*screen), expected);
    EXPECT_EQ(keptOnStation("chat_texts", "msg", c.text), 1);
    const int64_t row = static_cast<int64_t>(expected.size()) - 1;
    auto* cell = cellAt(*screen, row);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->reSubmitView() && !cell->reSubmitView()->isHidden());
    ASSERT_TRUE(ui.driver.tap(cell->reSubmitView()));
    expected.push_back(c.answer);
    ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == expected.size(); }, 10));
    settle();

    EXPECT_EQ(shown(*screen), expected);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    const auto sent = screen->messageArray()[static_cast<size_t>(row)];
    EXPECT_EQ(sent->localFileType(), 0);
    cell = cellAt(*screen, row);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(!cell->reSubmitView() || cell->reSubmitView()->isHidden());
    // Both sends carried the message's own id; the station holds the text once.
    const auto posted = funRequests("/message/posttext");
    ASSERT_EQ(posted.size(), 2u);
    for (const auto& p : posted) EXPECT_EQ(p.params.value("msg_id", int64_t{0}), sent->msg_id().value_or(-1));
    EXPECT_EQ(keptOnStation("chat_texts", "msg", c.text), 1);
  }
  // And that is what the chat keeps.
  const int64_t userId = *conversationOfUser()->sender_id();
  reopenChatStore(storeName);
  std::vector<std::string> kept;
  for (const auto& m : ConversationService::sharedInstance().queryWithSenderId(userId, kChannel)->chatMessage())
    kept.push_back(m->msg_content().value_or(""));
  EXPECT_EQ(kept, expected);
}

// A picture and a voice clip whose uploads the station never answered, and the program ends: at
// the next start both show the failure mark, not as sent, and a tap on a mark uploads that one
// again from its kept file, the clip with its length; answered, each is sent.
TEST_F(ConversationScreenTest, APictureAndAVoiceClipWhoseAnswerNeverCameShowTheFailureMarkAfterANewStart) {
  loginAsSample();
  auto gate = std::make_shared<testing_support::ReplyGate>();
  for (const char* action : {"/message/postpicture", "/message/postvoice"})
    station.addAction(
        "fun", action,
        [gate](const station::Request&) {
          gate->wait();
          station::Reply reply;
          reply.body = {{"result", 0}, {"data", {{"message", "收到"}}}};
          return reply;
        },
        station::Signing::None);
  auto screen = open();
  screen->imagePickerDidFinishPickingImage(*std::make_shared<ui::ImagePickerController>(),
                                           ui::Image::filled(300, 200, 0x2E8B57FF));
  screen->didRecordedAudio(tone(2), 2);
  ASSERT_TRUE(ui.loop.runUntil([&] { return gate->waiting() == 2; }, 10));
  ASSERT_EQ(screen->messageArray().size(), 2u);
  const std::vector<std::string> files = shown(*screen);

  screen.reset();
  restartWithoutAWord();
  screen = open();
  ASSERT_EQ(shown(*screen), files);
  gate->open();
  for (int64_t row : {0, 1}) {
    SCOPED_TRACE(files[static_cast<size_t>(row)]);
    auto* cell = cellAt(*screen, row);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->reSubmitView() && !cell->reSubmitView()->isHidden());
    EXPECT_EQ(screen->messageArray()[static_cast<size_t>(row)]->localFileType(), 9);
    ASSERT_TRUE(ui.driver.tap(cell->reSubmitView()));
    ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == static_cast<size_t>(3 + row); }, 10));
    settle();
  }
  EXPECT_EQ(screen->messageArray()[0]->localFileType(), 1);
  EXPECT_EQ(screen->messageArray()[1]->localFileType(), 1);
  EXPECT_EQ(screen->messageArray()[1]->second(), 2);
  auto pictures = funRequests("/message/postpicture");
  auto voices = funRequests("/message/postvoice");
  ASSERT_EQ(pictures.size(), 2u);
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(pictures[1].files.at(0).content, pictures[0].files.at(0).content);
  EXPECT_EQ(voices[1].files.at(0).content, voices[0].files.at(0).content);
  EXPECT_EQ(foundation::jsonString(voices[1].params, "length"), "2");
  for (int64_t row : {0, 1}) {
    auto* cell = cellAt(*screen, row);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(!cell->reSubmitView() || cell->reSubmitView()->isHidden()) << row;
  }
}

// A picture and a voice clip the station received whose answer was held until the program ended:
// a tap on the failure mark sends the file again under the message's id, and the station knows it.
// It keeps the message once and answers as before; the screen shows it sent and the answer once.
TEST_F(ConversationScreenTest, APictureOrVoiceClipTheStationReceivedWhoseAnswerWasLostIsKeptOnceWhenSentAgain) {
  loginAsSample();
  struct Case {
    const char* action;
    const char* kind;
    const char* answer;
  };
  const Case cases[] = {{"/message/postpicture", "picture", "图片已收到，感谢分享！"},
                        {"/message/postvoice", "voice", "收到您的语音留言（2秒），感谢收听！"}};
  size_t rows = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    station.clearRequestLog();
    // The station takes the file as it always does; only its first answer is held.
    const auto received = station.existingAction("fun", c.action);
    ASSERT_TRUE(received);
    auto gate = std::make_shared<testing_support::ReplyGate>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    station.addAction(
        "fun", c.action,
        [received, gate, calls](const station::Request& request) {
          station::Reply reply = received(request);
          if (calls->fetch_add(1) == 0) gate->wait();
          return reply;
        },
        station::Signing::None);
    auto screen = open();
    if (std::string(c.kind) == "voice")
      screen->didRecordedAudio(tone(2), 2);
    else
      screen->imagePickerDidFinishPickingImage(*std::make_shared<ui::ImagePickerController>(),
                                               ui::Image::filled(300, 200, 0x2E8B57FF));
    ASSERT_TRUE(ui.loop.runUntil([&] { return gate->waiting() == 1; }, 10));
    EXPECT_EQ(keptOnStation("chat_media", "kind", c.kind), 1);

    screen.reset();
    restartWithoutAWord();
    screen = open();
    gate->open();
    const auto row = static_cast<int64_t>(rows);
    auto* cell = cellAt(*screen, row);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->reSubmitView() && !cell->reSubmitView()->isHidden());
    ASSERT_TRUE(ui.driver.tap(cell->reSubmitView()));
    rows += 2;
    ASSERT_TRUE(ui.loop.runUntil([&] { return screen->messageArray().size() == rows; }, 10));
    settle();

    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    const auto sent = screen->messageArray()[static_cast<size_t>(row)];
    EXPECT_EQ(sent->localFileType(), 1);
    EXPECT_EQ(screen->messageArray().back()->msg_content(), c.answer);
    cell = cellAt(*screen, row);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(!cell->reSubmitView() || cell->reSubmitView()->isHidden());
    // Both sends carried the same file under the message's own id; the station holds it once.
    const auto posted = funRequests(c.action);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].files.at(0).content, posted[0].files.at(0).content);
    for (const auto& p : posted) EXPECT_EQ(foundation::jsonInt(p.params, "msg_id"), sent->msg_id().value_or(-1));
    EXPECT_EQ(keptOnStation("chat_media", "kind", c.kind), 1);
  }
}

// A picked picture that cannot be read (a cut file) or kept (no room where the chat keeps its
// pictures) is named with the reason, and nothing is sent.
TEST_F(ConversationScreenTest, APictureThatCannotBeReadOrKeptIsNamedAndNotSent) {
  loginAsSample();
  auto screen = open();
  testing_support::TempDir dir;
  const std::string cut = dir.file("江边.png");
  std::vector<uint8_t> noise(300 * 300 * 4);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  const std::string png = ui::Image::withPixels(300, 300, noise)->pngData();
  ASSERT_TRUE(foundation::paths::writeFileAtomically(cut, png.substr(0, png.size() / 3)));
  auto cutPicture = ui::Image::withContentsOfFile(cut);
  ASSERT_TRUE(cutPicture);

  const std::string documents = HiLocalFilePathManager::sharedInstance().getDocumentsPath();
  struct Case {
    ui::ImageRef picture;
    bool noRoom;
    const char* said;
  };
  const Case cases[] = {{cutPicture, false, "图片“江边.png”无法发送：图片无法读取"},
                        {ui::Image::filled(80, 60, 0x336699ff), true, "第1张图片无法发送：存储空间不足或无法写入"}};
  for (const auto& c : cases) {
    if (c.noRoom) {
      // Where the chat keeps its pictures takes nothing.
      std::filesystem::rename(documents, documents + ".kept");
      ASSERT_TRUE(foundation::paths::writeFileAtomically(documents, ""));
    }
    screen->imagePickerDidFinishPickingImage(*std::make_shared<ui::ImagePickerController>(), c.picture);
    settle();
    if (c.noRoom) {
      std::filesystem::remove(documents);
      std::filesystem::rename(documents + ".kept", documents);
    }
    ASSERT_FALSE(ui::AlertView::visibleAlerts().empty()) << c.said;
    EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message(), c.said);
    EXPECT_TRUE(screen->messageArray().empty()) << c.said;
    EXPECT_TRUE(funRequests("/message/postpicture").empty()) << c.said;
    testing_support::closeAlerts();
  }
}

// The chat's album picker takes one picture, as the phone's does: the shell says so when given two
// and sends nothing; one picture then goes out once.
TEST_F(ConversationScreenTest, TheAlbumPickerTakesOnePictureAndTheShellSaysSoWhenGivenMore) {
  loginAsSample();
  auto screen = open();
  testing_support::TempDir dir;
  const std::string first = dir.file("first.png"), second = dir.file("second.png");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(first, ui::Image::filled(80, 60, 0x336699ff)->pngData()));
  ASSERT_TRUE(foundation::paths::writeFileAtomically(second, ui::Image::filled(60, 80, 0x993366ff)->pngData()));
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);
  ASSERT_TRUE(ui.driver.tap(screen->picBtn()));
  settle();
  ASSERT_TRUE(shell.execute("tap 从相册中选择"));
  settle();
  ASSERT_TRUE(shell.execute("pick " + first + " " + second));
  settle();
  EXPECT_NE(out.str().find("pick: this picker takes one picture at most; 2 given"), std::string::npos) << out.str();
  EXPECT_TRUE(funRequests("/message/postpicture").empty());
  EXPECT_TRUE(screen->messageArray().empty());
  // The picker is still up for the one picture.
  ASSERT_TRUE(shell.execute("pick " + second));
  ASSERT_TRUE(ui.loop.runUntil([&] { return funRequests("/message/postpicture").size() == 1; }, 10));
  // The upload holds the screen until its answer is handled, which the station may not have sent
  // yet: the case looks, and ends, once it has been.
  ASSERT_TRUE(ui.loop.runUntil([&] { return net::HttpClient::shared().pendingRequests() == 0; }, 10));
  settle();
  EXPECT_NE(out.str().find("pick: 1 picture"), std::string::npos) << out.str();
  EXPECT_EQ(funRequests("/message/postpicture").size(), 1u);
  ASSERT_FALSE(screen->messageArray().empty());
  EXPECT_EQ(screen->messageArray()[0]->msg_type(), 2);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// "拍照" on a desktop without a camera says the camera's sentence at once and opens no picker (a tap
// that did nothing would leave the person guessing); with the stand-in camera chosen, the camera
// picker comes up and its shutter sends what the camera saw.
TEST_F(ConversationScreenTest, PhotoWithoutACameraIsSaidAtOnceAndTheStandInCameraSendsItsPicture) {
  if (!media::listCameraInputs().empty()) GTEST_SKIP() << "this machine has a camera";
  loginAsSample();
  auto screen = open();
  std::ostringstream out;
  shell::Shell shell(out);
  shell.setPrintAfterEachCommandForTesting(false);

  media::setCaptureBackend(media::CaptureBackend::Devices);
  ASSERT_TRUE(ui.driver.tap(screen->picBtn()));
  settle();
  ASSERT_TRUE(shell.execute("tap 拍照"));
  settle();
  ASSERT_FALSE(ui::AlertView::visibleAlerts().empty()) << out.str();
  EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message(), "请检查相机权限设置后重新尝试");
  EXPECT_EQ(ui::AlertView::visibleAlerts().back()->buttonTitles(), std::vector<std::string>{"好的"});
  EXPECT_EQ(screen->navigationController()->presentedViewController(), nullptr);
  ASSERT_TRUE(shell.execute("tap 好的"));
  settle();
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  EXPECT_TRUE(funRequests("/message/postpicture").empty());
  EXPECT_TRUE(screen->messageArray().empty());

  media::setCaptureBackend(media::CaptureBackend::StandIn);
  ASSERT_TRUE(ui.driver.tap(screen->picBtn()));
  settle();
  ASSERT_TRUE(shell.execute("tap 拍照"));
  settle();
  auto* picker = dynamic_cast<ui::ImagePickerController*>(screen->navigationController()->presentedViewController());
  ASSERT_NE(picker, nullptr) << out.str();
  EXPECT_EQ(picker->sourceType(), ui::ImagePickerController::SourceType::Camera);
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  ASSERT_TRUE(shell.execute("pick camera"));
  ASSERT_TRUE(ui.loop.runUntil([&] { return funRequests("/message/postpicture").size() == 1; }, 60)) << out.str();
  ASSERT_TRUE(ui.loop.runUntil([&] { return net::HttpClient::shared().pendingRequests() == 0; }, 60));
  settle();
  EXPECT_NE(out.str().find("pick: 1 picture from the camera"), std::string::npos) << out.str();
  ASSERT_FALSE(screen->messageArray().empty());
  EXPECT_EQ(screen->messageArray()[0]->msg_type(), 2);
}

// ---- Notices ----

class NoticeScreenTest : public ChatTest {
 protected:
  void settle() {
    for (int i = 0; i < 20; ++i) ui.advance(0.1);
    ui.loop.drain();
  }
};

TEST_F(NoticeScreenTest, FirstLoadReversedThenNewerOnesOnTop) {
  testing_support::RawHttpServer wire;
  FunService::sharedInstance().setHostName(wire.url("/fun/"));
  auto notice = [](int id) {
    return Json{{"fm_id", std::to_string(id)}, {"fm_message", "N" + std::to_string(id)}, {"fm_time", "t"}};
  };
  wire.setReply(200, Json{{"code", 0}, {"data", {{"data", {notice(1), notice(2), notice(3)}}}}}.dump());
  auto page = std::make_shared<NoticeController>();
  page->setChannel(7);
  ui.window->setRootViewController(page);
  ASSERT_TRUE(ui.loop.runUntil([&] { return page->datas().size() == 3; }, 10));
  auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& n : page->datas()) out.push_back(*n->fm_id);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"3", "2", "1"}));

  wire.setReply(200, Json{{"code", 0}, {"data", {{"data", {notice(5), notice(4)}}}}}.dump());
  page->loadData();
  ASSERT_TRUE(ui.loop.runUntil([&] { return page->datas().size() == 5; }, 10));
  EXPECT_EQ(ids(), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  auto sent = foundation::parseJson(wire.requests().back().body);
  ASSERT_TRUE(sent && sent->is_object());
  EXPECT_EQ(foundation::jsonString(*sent, "fmid"), "3");
  EXPECT_EQ(foundation::jsonString(*sent, "order"), "desc");
  EXPECT_EQ(foundation::jsonString(*sent, "channel"), "7");

  // Not an array, or a refusal: the list stays; a refusal shows its text.
  wire.setReply(200, Json{{"code", 0}, {"data", {{"data", "none"}}}}.dump());
  page->loadData();
  ui.loop.runUntil([&] { return wire.requests().size() == 3; }, 10);
  settle();
  EXPECT_EQ(page->datas().size(), 5u);
  wire.setReply(200, Json{{"code", 1}, {"data", {{"message", "频道不存在"}}}}.dump());
  page->loadData();
  ASSERT_TRUE(ui.loop.runUntil([&] { return !ui::AlertView::visibleAlerts().empty(); }, 10));
  EXPECT_EQ(ui::AlertView::visibleAlerts().back()->message(), "频道不存在");
  EXPECT_EQ(page->datas().size(), 5u);

  // Every voice notice reads as two seconds: a 152 x 63 bubble in a row 96 high.
  EXPECT_EQ(
      HibubbleMessageCell::neededSizeForContent(HibubbleMessageCell::Voice, NoticeController::kVoiceSeconds).height +
          64,
      96);
}

TEST_F(NoticeScreenTest, AVoiceNoticeIsFetchedOnceThenPlaysAndStops) {
  auto page = std::make_shared<NoticeController>();
  page->setChannel(7);
  ui.window->setRootViewController(page);
  ASSERT_TRUE(ui.loop.runUntil([&] { return !page->datas().empty(); }, 10));
  auto& table = *page->tableView.lock();
  int64_t voiceRow = -1;
  for (size_t i = 0; i < page->datas().size(); ++i)
    if (page->datas()[i]->isVoice()) voiceRow = static_cast<int64_t>(i);
  ASSERT_GE(voiceRow, 0);
  // The fetched clip lands under the MD5 of its address; the clock back end plays it for 2 s.
  const std::string name = FunService::sharedInstance()
                               .stringFromMD5(*page->datas()[static_cast<size_t>(voiceRow)]->fm_message)
                               .value_or("");
  media::ClockMediaDescription clip;
  clip.duration = 2;
  clip.width = 0;
  media::ClockMedia::describe(HiLocalFilePathManager::sharedInstance().getFullPath(name + "_audio.amf"), clip);
  auto tapBubble = [&] {
    auto cell = std::dynamic_pointer_cast<HibubbleMessageCell>(
        page->tableViewCellForRowAtIndexPath(table, ui::IndexPath::forRow(voiceRow, 0)));
    cell->setFrame({0, 0, ui::Screen::mainBounds().width(), 96});
    ui.window->addSubview(cell);
    const ui::Rect b = cell->bubbleView()->frame();
    EXPECT_TRUE(ui.driver.tapAt(cell->convertPointToView({b.midX(), b.midY()}, nullptr)));
    cell->removeFromSuperview();
  };
  tapBubble();
  ASSERT_TRUE(ui.loop.runUntil([&] { return AudioRecordPlay::sharedInstance().isPlaying(); }, 10));
  EXPECT_EQ(funRequests("message/media/voice.amr").size(), 1u);
  tapBubble();
  EXPECT_FALSE(AudioRecordPlay::sharedInstance().isPlaying());
  tapBubble();
  ASSERT_TRUE(ui.loop.runUntil([&] { return AudioRecordPlay::sharedInstance().isPlaying(); }, 10));
  EXPECT_EQ(funRequests("message/media/voice.amr").size(), 1u) << "fetched once";
  AudioRecordPlay::sharedInstance().stopPlay();
}

TEST_F(NoticeScreenTest, TheCentreHasTwoHalfWidthTabs) {
  auto centre = std::make_shared<ConversationCenterController>();
  centre->setChannel(7);
  auto nav = std::make_shared<ui::NavigationController>(centre);
  ui.window->setRootViewController(nav);
  ui.loop.drain();
  auto title = std::dynamic_pointer_cast<ui::Label>(centre->navigationItem().titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "在线互动");
  EXPECT_TRUE(ui.driver.find("在线互动"));
  EXPECT_TRUE(ui.driver.find("公告消息"));
  EXPECT_EQ(centre->viewPagerValueForOption(*centre, ViewPagerDelegate::TabWidth, 100),
            ui::Screen::mainBounds().width() / 2);
}

}  // namespace conversation_screen_test
