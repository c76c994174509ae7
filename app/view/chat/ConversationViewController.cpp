/*
 * Runs the chat for one channel: it shows stored messages in a table, sends text, voice clips and
 * pictures, and reacts to taps on the bubbles. The rows come from messageArray_, which grows
 * upward page by page and is rebuilt from the newest page after a send. A clip or picture is
 * written to a local file, then uploaded and entered as a message under the same id, and the
 * result returns through uploadFinished. The localFileType of a message decides what its row
 * shows, from a medium being fetched to the failure mark. The conversation has to exist before the
 * first page is read.
 */
#include "view/chat/ConversationViewController.h"

#include "lib/DataCenter/LinkPolicy.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/userService/UserInfo.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/amr/AmrWaveConvert.h"
#include "service/message/ChatMessageService.h"
#include "service/message/ChatRecords.h"
#include "service/message/ConversationService.h"
#include "service/message/DSChatMessage.h"
#include "service/message/DSConversation.h"
#include "service/message/HiDownLoadManager.h"
#include "service/message/HiLocalFilePathManager.h"
#include "service/message/specialcode.h"
#include "view/chat/HiImageView.h"
#include "view/chat/HibubbleMessageCell.h"
#include "view/chat/KqMessageInputView.h"
#include "view/common/AlertTool.h"
#include "view/common/CallPhoneHelper.h"
#include "view/common/ImageZoomViewController.h"
#include "view/common/PictureProblem.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/store/ObjectStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace conversation_screen {

constexpr double kInputBarHeight = 44;
constexpr double kRecordPanelInset = 132;
// The tools button carries the state of the strip below the input bar in its tag. The panel code
// reads the tag before it moves the bar, so tag and bar must change together.
constexpr int64_t kToolsClosedTag = 1;
constexpr int64_t kToolsOpenTag = 2;

// The interface file: the message table over the place of the input bar, which the chat kit adds.
ui::Nib::Objects build(ui::Responder* owner) {
  const ui::Rect screen = ui::Screen::mainBounds();
  auto root = std::make_shared<ui::View>(screen);
  root->setBackgroundColor(ui::Color::white());
  // On a screen 568 points high the table gets 524, which leaves 44 for the bar.
  auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, screen.width(), screen.height() - kInputBarHeight),
                                               ui::TableViewStyle::Plain);
  table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(table);
  auto title = std::make_shared<ui::Label>(ui::Rect(0, 0, 0, 0));
  title->setHidden(true);
  // The page holds the label only weakly, so the view tree has to own it or it would be gone when
  // this function returns.
  root->addSubview(title);
  if (auto* page = dynamic_cast<ConversationViewController*>(owner)) {
    page->setTableView(table);
    page->titLabel = title;
  }
  return {root};
}

// The state of a local medium whose sending failed (the failure mark).
constexpr int32_t kFailedState = 9;

// In these states the medium is read from its file on this device. The others belong to a medium
// from the station: 0 is still to be fetched, 3 is being fetched and 2 is a fetch that failed.
bool isLocalState(int32_t state) {
  return state == 1 || state == ChatMessageService::kSending || state == 9 || state == 8;
}
// Decides whether the failure mark is drawn. Whether a tap on the mark sends again is the narrower
// question that isNotSent answers.
bool isFailedState(int32_t state) { return state == 9 || state == 8; }

// An outgoing message whose sending failed: a text in state 8, a picture or voice clip in state 9.
bool isNotSent(const DSChatMessage& message) {
  // Direction 1 is outgoing and 2 incoming. A message with no direction counts as neither here and
  // is not sent again, while one with no type counts as a text.
  if (message.directionType().value_or(0) != 1) return false;
  const int32_t type = message.msg_type().value_or(1);
  const int32_t state = message.localFileType().value_or(0);
  if (type == 1) return state == ChatMessageService::kTextNotSent;
  return (type == 2 || type == 3) && state == ChatMessageService::kMediaNotSent;
}

// Told when a picture or voice clip to send again has lost its file.
constexpr const char* kMediaGoneText = "这条消息的文件已不在，无法重新发送";

// The whole seconds an encoded clip lasts (at least one, as the recorder keeps no shorter clip).
int32_t clipSeconds(const std::string& amr) {
  // A clip that cannot be decoded becomes an empty string, which is no longer than the header and
  // so counts as one second.
  const std::string wave = amrDataToWave(amr).value_or(std::string());
  if (wave.size() <= static_cast<size_t>(amr::kWaveHeaderSize)) return 1;
  // At 16000 bytes a second, 40000 bytes after the header are 2.5 seconds and round to 3, while
  // 4000 bytes are 0.25, round to 0 and are lifted to 1.
  constexpr double kBytesPerSecond = 8000 * 2;
  const double seconds = static_cast<double>(wave.size() - amr::kWaveHeaderSize) / kBytesPerSecond;
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(seconds)));
}

// The callback keeps the bare pointer until the save ends, so the argument must outlive the call.
// The callers pass string literals.
void saveToFile(const char* what) {
  store::ObjectStore::defaultStore().saveAsync([what](bool ok, const std::string& error) {
    if (!ok) foundation::log::error(std::string("ConversationViewController: ") + what + " not saved: " + error);
  });
}

}  // namespace conversation_screen

ConversationViewController::ConversationViewController() : KqMessagesViewController(kInterfaceFile) {}

ConversationViewController::~ConversationViewController() {
  // The panels are shared with the view tree, so letting go of the members alone would not take
  // them out of it.
  if (recordView_) recordView_->removeFromSuperview();
  if (emojiView_) emojiView_->removeFromSuperview();
}

// Works only once a shared_ptr owns the screen. Called from the constructor, shared_from_this
// would throw.
std::shared_ptr<ConversationViewController> ConversationViewController::self() {
  return std::static_pointer_cast<ConversationViewController>(shared_from_this());
}

void ConversationViewController::viewDidLoad() {
  // Both are set before the base class loads, so that anything it asks of them during its own load
  // already reaches this object.
  setDelegate(this);
  setDataSource(this);
  KqMessagesViewController::viewDidLoad();
  // A message an earlier run sent and never heard back about shows the failure mark, not as sent.
  ChatMessageService::sharedInstance().markUnansweredMessages();
  // The conversation comes before the title and the first page: the title shows its sender name,
  // and loadMessages reads the rows through it.
  findOrCreateConversation();
  messageArray_.clear();
  currentPage_ = 1;
  if (auto title = titLabel.lock()) title->setText(conversation_ ? conversation_->sender_name().value_or("") : "");
  // The jump to the newest row is left to the first viewWillAppear, which clears the flag. Coming
  // back later, for instance from a zoomed picture, does not scroll the reader away from the place
  // they had reached.
  needScrollBottom_ = true;
  if (auto* table = tableView()) {
    table->setUserInteractionEnabled(true);
    table->setBackgroundColor(ui::Color::white());
    table->setShowsVerticalScrollIndicator(false);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Pulling the header runs the same loadMessages as the first load, which is why that method
    // ends the refreshing even when it found no rows.
    addHeaderWithTarget(*table, this, &ConversationViewController::loadMessages);
  }
  if (auto* bar = messageInputView())
    if (auto* text = bar->textView()) {
      text->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self()));
      // The box shows no text of its own to find it by; the shell and tests reach it by this name.
      text->setAccessibilityIdentifier("messageText");
    }
  loadMessages();
}

void ConversationViewController::findOrCreateConversation() {
  auto user = UserService::sharedInstance().userInfo();
  // Without a signed-in user or a user id the number is 0, and the conversation is both looked up
  // and made under 0.
  const int64_t userId = user && user->userid ? foundation::integerValue(*user->userid) : 0;
  conversation_ = ConversationService::sharedInstance().queryWithSenderId(userId, channel_);
  if (conversation_) return;
  conversation_ = ChatRecords::sharedInstance().insertConversation();
  // A null conversation is allowed for later: loadMessages then reads an empty page instead of
  // going through the pointer.
  if (!conversation_) {
    foundation::log::error("ConversationViewController: the conversation could not be made");
    return;
  }
  conversation_->setSender_name(user && user->nickname ? *user->nickname : "");
  // The query above goes by sender id and channel. Both have to be stored with the new record, or
  // the next visit would not find it and would make another.
  conversation_->setSender_id(userId);
  conversation_->setReceive_id(userId);
  conversation_->setUnReadCount(0);
  conversation_->setChannel(channel_);
  if (auto saved = store::ObjectStore::defaultStore().saveContext(); !saved)
    foundation::log::error("ConversationViewController: the new conversation not saved: " + saved.error());
}

void ConversationViewController::viewWillAppear(bool animated) {
  KqMessagesViewController::viewWillAppear(animated);
  navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(std::make_shared<ui::View>()));
  setEdgesForExtendedLayout(0);
  if (auto* voice = voiceBtn()) {
    // This method runs at every appearance, so the old target is taken off first. Otherwise a
    // second visit would register the handler again and one tap could run it twice.
    voice->removeTarget(this, ui::ControlEventTouchUpInside);
    voice->addTarget(this, &ConversationViewController::audioBtnOnClicked, ui::ControlEventTouchUpInside);
  }
  if (auto* pic = picBtn()) {
    pic->removeTarget(this, ui::ControlEventTouchUpInside);
    pic->addTarget(this, &ConversationViewController::selectImageType, ui::ControlEventTouchUpInside);
  }
  if (auto* emoji = emojiBtn()) {
    emoji->removeTarget(this, ui::ControlEventTouchUpInside);
    emoji->addTarget(this, &ConversationViewController::emojiBtnOnClicked, ui::ControlEventTouchUpInside);
  }
  // toolsButtonOnClicked acts only on the open and closed values, so the button needs a valid tag
  // before its first tap.
  if (auto* tools = toolsButton()) tools->setTag(conversation_screen::kToolsClosedTag);
  if (auto* table = tableView()) table->reloadData();
  if (needScrollBottom_) {
    scrollToBottomAnimated(false);
    needScrollBottom_ = false;
  }
}

void ConversationViewController::viewWillDisappear(bool animated) {
  KqMessagesViewController::viewWillDisappear(animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
  // The player is shared across the program and would go on playing after the page is left.
  auto& player = AudioRecordPlay::sharedInstance();
  if (player.isPlaying()) player.stopPlay();
  if (auto* bar = messageInputView())
    if (auto* text = bar->textView()) text->resignFirstResponder();
  if (auto* root = view()) root->endEditing(true);
}

void ConversationViewController::back(ui::Control*) {
  auto* navigation = navigationController();
  // With fewer than two controllers on the stack there is nothing to pop back to, so the screen is
  // dismissed instead.
  if (!navigation || navigation->viewControllers().size() < 2)
    dismissViewController(true);
  else
    navigation->popViewController(true);
}

// ---- Pages ------------------------------------------------------------------------------------

void ConversationViewController::loadMessages() {
  // Page 1 means a fresh start, so the old rows go and the read begins at the newest message. On
  // later pages the row at the front marks where the read stops: with 20 rows shown, a pull puts
  // up to 20 older ones before them.
  if (currentPage_ == 1) messageArray_.clear();
  // Pages count from the newest end: the next one is the 20 messages stored before the oldest row
  // shown, read from the store as one page, so a page costs the same however long the chat is.
  auto page = conversation_ ? conversation_->chatMessagesBefore(messageArray_.empty() ? nullptr : messageArray_.front(),
                                                                static_cast<size_t>(kPageSize))
                            : std::vector<std::shared_ptr<DSChatMessage>>();
  if (!page.empty()) {
    // The first incoming row shown may lose its date divider to an earlier row of its day; no
    // other row's divider depends on the rows before the shown ones.
    int64_t firstIncoming = -1;
    for (size_t i = 0; i < messageArray_.size() && firstIncoming < 0; ++i)
      if (messageTypeForRowAtIndexPath(ui::IndexPath::forRow(static_cast<int64_t>(i), 0)) ==
          HibubbleMessageCell::Incoming)
        firstIncoming = static_cast<int64_t>(i);
    // Asked before the insert, since the answer depends on the rows above. Compared with the
    // answer afterwards, it tells whether this row has lost the height of its divider.
    const bool wasStamped =
        firstIncoming >= 0 && shouldHaveTimestampForRowAtIndexPath(ui::IndexPath::forRow(firstIncoming, 0));
    messageArray_.insert(messageArray_.begin(), page.begin(), page.end());
    // An empty page leaves the number as it was, so a chat with no messages stays on page 1. After
    // the first page the value is 2, hence the test for more than 2 below to recognise an older
    // page.
    ++currentPage_;
    if (auto* table = tableView()) {
      // An older page goes in above the rows shown, which keep their measures; the row that lost
      // its divider (in a chat of one day, every page takes it from the row before) is measured
      // again alone, so a page costs the same however many pages are open.
      const auto moved = ui::IndexPath::forRow(firstIncoming + static_cast<int64_t>(page.size()), 0);
      // If the first incoming row was row 4 and 20 rows came in above it, the same message is now
      // row 24. With no incoming row, firstIncoming is -1 and both flags are false, so the moved
      // index goes unused.
      const bool stillStamped = firstIncoming >= 0 && shouldHaveTimestampForRowAtIndexPath(moved);
      if (currentPage_ > 2) {
        std::vector<ui::IndexPath> rows;
        rows.reserve(page.size());
        for (size_t i = 0; i < page.size(); ++i) rows.push_back(ui::IndexPath::forRow(static_cast<int64_t>(i), 0));
        table->insertRows(rows, ui::TableViewRowAnimation::None);
        // The index counts the new rows, so this reload must follow the insert.
        if (wasStamped != stillStamped) table->reloadRows({moved}, ui::TableViewRowAnimation::None);
      } else {
        table->reloadData();
      }
    }
  }
  if (auto* table = tableView()) headerEndRefreshing(*table);
}

// Older pages the reader had opened are dropped: the list goes back to the newest page and scrolls
// to its end.
void ConversationViewController::reloadFromStart() {
  currentPage_ = 1;
  loadMessages();
  scrollToBottomAnimated(true);
}

// The table is not touched here. Callers follow up with reloadFromStart to bring the answer into
// the rows.
void ConversationViewController::handReceiveMsg(const std::string& text) {
  ChatMessageService::sharedInstance().handServerRecMsg(text, conversation_);
}

std::shared_ptr<DSChatMessage> ConversationViewController::messageAt(const ui::IndexPath& indexPath) const {
  // Null for a row out of range. A cell keeps its row number in its tag, and the list may have
  // been rebuilt shorter since, so callers check the result.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(messageArray_.size())) return nullptr;
  return messageArray_[static_cast<size_t>(indexPath.row)];
}

unsigned ConversationViewController::messageTypeForRowAtIndexPath(const ui::IndexPath& indexPath) {
  auto message = messageAt(indexPath);
  // A missing message or any direction other than 2 counts as outgoing, and so cannot carry a date
  // divider.
  return message && message->directionType().value_or(0) == 2 ? HibubbleMessageCell::Incoming
                                                              : HibubbleMessageCell::Outgoing;
}

unsigned ConversationViewController::messageMediaTypeForRowAtIndexPath(const ui::IndexPath& indexPath) {
  auto message = messageAt(indexPath);
  const int32_t type = message ? message->msg_type().value_or(1) : 1;
  if (type == 3) return HibubbleMessageCell::Voice;
  if (type == 2) return HibubbleMessageCell::Picture;
  return HibubbleMessageCell::Text;
}

std::optional<double> ConversationViewController::timestampForRowAtIndexPath(const ui::IndexPath&) {
  // The cell method does not take the displayed time from here: it sets a stamped cell from the
  // message's own receive time.
  return foundation::now();
}

// Gives a string for a text, the file's bytes for a picture on this device, the length in seconds
// for a clip on this device, and a placeholder for a medium that is not here. Asking is not a
// plain read: it can start a fetch and change the state of the message.
Json ConversationViewController::dataForRowAtIndexPath(const ui::IndexPath& indexPath) {
  auto message = messageAt(indexPath);
  if (!message) return nullptr;
  const int32_t type = message->msg_type().value_or(1);
  if (type != 2 && type != 3) return message->msg_content().value_or("");
  const int32_t state = message->localFileType().value_or(0);
  const bool picture = type == 2;
  if (conversation_screen::isLocalState(state)) {
    if (!picture) return message->second().value_or(0);
    std::string bytes;
    const std::string path = HiLocalFilePathManager::sharedInstance().getFullPath(message->localPath().value_or(""));
    // An unreadable file yields null. The row still exists, and the cell method then sets no
    // picture for it.
    if (!foundation::paths::readFile(path, bytes)) return nullptr;
    return HibubbleMessageCell::pictureContent(bytes);
  }
  // A record left "being fetched" by an earlier run of the program lost its fetch with that run:
  // it is fetched again rather than shown as arriving for ever.
  if (state == 0 ||
      (state == 3 && !HiDownLoadManager::sharedInstance().isFetching(std::to_string(message->msg_id().value_or(0)))))
    fetchMedia(message);
  // This is the state read before fetchMedia moved the record on, so a medium whose fetch has just
  // begun is still seen as 0 and gets the receiving placeholder.
  if (state == 0 || state == 3)
    return picture ? HibubbleMessageCell::pictureContent(specialcode::kImgRecvingData)
                   : Json(specialcode::kSoundRecvingCode);
  // A failed fetch, state 2, ends up here and is not repeated on its own. A tap on the bubble puts
  // the state back to 0, and the next reload fetches again.
  return picture ? HibubbleMessageCell::pictureContent(specialcode::kImgRecvErrData)
                 : Json(specialcode::kSoundRecvErrCode);
}

void ConversationViewController::fetchMedia(const std::shared_ptr<DSChatMessage>& message) {
  // Set before the download begins. The table asks for the same row's data repeatedly, and a state
  // still at 0 would start another download each time.
  message->setLocalFileType(3);
  const int64_t id = message->msg_id().value_or(0);
  // The screen stays alive until the fetch ends, so the record is updated even after it left.
  auto keep = self();
  // Ends the fetch for both outcomes: a file name moves the record from 3 to 1 and stores the
  // path, and no name moves it to 2, which shows the error placeholder.
  auto finish = [keep, message](std::optional<std::string> fileName) {
    if (fileName) {
      message->setLocalFileType(1);
      message->setLocalPath(*fileName);
    } else {
      message->setLocalFileType(2);
    }
    store::ObjectStore::defaultStore().saveAsync([keep](bool ok, const std::string& error) {
      if (!ok) {
        foundation::log::error("ConversationViewController: fetched medium not saved: " + error);
        return;
      }
      // The state, and on success the path, have changed by now, so the kept height no longer
      // matches and the reload measures the row again.
      if (auto* table = keep->tableView()) table->reloadData();
      keep->scrollToBottomAnimated(true);
    });
  };
  HiDownLoadManager::sharedInstance().downloadByUrl(
      message->msg_content().value_or(""), message->msg_type().value_or(2), std::to_string(id),
      [finish](const std::optional<std::string>& fileName) {
        finish(fileName ? fileName : std::optional<std::string>(std::string()));
      },
      [finish](const std::string&) { finish(std::nullopt); });
}

int64_t ConversationViewController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(messageArray_.size());
}

double ConversationViewController::contentHeightForRow(const ui::IndexPath& indexPath) {
  auto message = messageAt(indexPath);
  if (!message) return HibubbleMessageCell::neededSizeForContent(HibubbleMessageCell::Text, nullptr).height;
  // Every reload asks every row's height, and a picture row's measure decodes its file: the measure
  // is kept per message for as long as what it was taken from stays the same.
  MeasureKey key{message->msg_type().value_or(1), message->localFileType().value_or(0), message->localPath()};
  // By the record's own id: a message id may be missing or, from an old store, shared.
  const int64_t id = message->object()->objectId();
  // A picture whose fetch ends goes from state 3 to 1 and gets a path. Its key then differs from
  // the stored one, so the placeholder's height is passed over and the real picture is measured.
  if (auto it = contentHeights_.find(id); it != contentHeights_.end() && it->second.first == key)
    return it->second.second;
  const double h = HibubbleMessageCell::neededSizeForContent(messageMediaTypeForRowAtIndexPath(indexPath),
                                                             dataForRowAtIndexPath(indexPath))
                       .height;
  // A text keeps its measure; a medium not fetched yet (measuring it started the fetch, which moved
  // its state on) is measured again once the medium is in.
  const bool awaitingMedium = (std::get<0>(key) == 2 || std::get<0>(key) == 3) && std::get<1>(key) == 0;
  // The entry is stored by record id and replaces one with an outdated key, so a message holds one
  // measure at a time.
  if (!awaitingMedium) contentHeights_[id] = {std::move(key), h};
  return h;
}

std::optional<bool> ConversationViewController::hasTimestampForRowAtIndexPath(const ui::IndexPath& indexPath) {
  // Only incoming rows show the divider: the first incoming row of a day carries it.
  if (messageTypeForRowAtIndexPath(indexPath) != HibubbleMessageCell::Incoming) return false;
  auto message = messageAt(indexPath);
  if (!message) return false;
  // Year, month and day are compared together, so the 5th of March and the 5th of April are
  // different days. A missing receive time counts as time 0.
  auto dayOf = [](const DSChatMessage& m) {
    const auto date = foundation::calendarDate(m.receive_datetime().value_or(0));
    return std::tuple(date.year, date.month, date.day);
  };
  const auto day = dayOf(*message);
  // Walks upward and stops at the first row of another day, which relies on the rows being in date
  // order. With incoming, outgoing and incoming rows on one day, the third passes over the second,
  // meets the first and gets no divider. Only loaded rows are seen, so an older page can take the
  // divider from a row that had it.
  for (int64_t row = indexPath.row - 1; row >= 0; --row) {
    const auto earlier = ui::IndexPath::forRow(row, 0);
    auto before = messageAt(earlier);
    if (!before || dayOf(*before) != day) break;
    if (messageTypeForRowAtIndexPath(earlier) == HibubbleMessageCell::Incoming) return false;
  }
  return true;
}

double ConversationViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  const double h = contentHeightForRow(indexPath);
  auto message = messageAt(indexPath);
  // A row without a sender name gets a margin of 20 points and no room for a divider.
  if (!message || !message->sender_name()) return h + 20;
  const bool stamped = messageTypeForRowAtIndexPath(indexPath) == HibubbleMessageCell::Incoming &&
                       shouldHaveTimestampForRowAtIndexPath(indexPath);
  // Content 30 points high gives a row of 94, or 144 when it also carries the date divider.
  return h + 40 + 24 + (stamped ? 50 : 0);
}

ui::TableViewCellRef ConversationViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& indexPath) {
  const unsigned bubble = messageTypeForRowAtIndexPath(indexPath);
  const unsigned media = messageMediaTypeForRowAtIndexPath(indexPath);
  const bool stamped = shouldHaveTimestampForRowAtIndexPath(indexPath);
  const Json content = dataForRowAtIndexPath(indexPath);
  auto message = messageAt(indexPath);
  const double received = message ? message->receive_datetime().value_or(0) : 0;

  // A reused cell still holds what another row put in it, so the settings below are applied to new
  // and reused cells alike.
  auto cell = std::dynamic_pointer_cast<HibubbleMessageCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
  if (!cell) cell = HibubbleMessageCell::create(bubble, stamped, media, content, kReuseIdentifier);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // Ties the cell to its row: onBubbleViewTap finds the message through this tag.
  cell->setTag(indexPath.row);
  cell->setDelegate(this);
  cell->configCellWithBubbleType(bubble, stamped, media, content, tableViewHeightForRowAtIndexPath(table, indexPath));
  if (bubble == HibubbleMessageCell::Incoming && stamped) cell->setTimestamp(received);
  cell->setBackgroundColor(table.backgroundColor());
  // A voice row passes on whatever it got, a length or a placeholder code. Null content, from a
  // picture file that cannot be read, matches no branch for a picture and sets nothing.
  if (media == HibubbleMessageCell::Voice)
    cell->setContentAudio(content);
  else if (media == HibubbleMessageCell::Picture && content.is_binary())
    cell->setContentImageWithData(std::string(content.get_binary().begin(), content.get_binary().end()));
  else if (content.is_string())
    cell->setContentText(content.get<std::string>());
  // The screen leads to the table and the table to its cells, so a strong handle in the tap
  // closure would let the screen keep itself alive.
  std::weak_ptr<ConversationViewController> weak = self();
  cell->addTapWithTarget(
      [weak](ui::TapGestureRecognizer& tap) {
        if (auto page = weak.lock()) page->onBubbleViewTap(tap);
      },
      indexPath.row);
  cell->setSendName(message ? message->sender_name().value_or("") : "");
  if (message && conversation_screen::isFailedState(message->localFileType().value_or(0))) cell->ShowReSubmitView();
  cell->setRecvTime(foundation::formatDate(received, kTimeFormat));
  return cell;
}

// ---- Sending ----------------------------------------------------------------------------------

void ConversationViewController::didSendText(const std::string& text, const std::optional<std::string>& mId) {
  if (text.empty()) return;
  // The kind of message comes from nextMessageType_ and not from a parameter, so a caller sending
  // something other than text sets it just before this call. Without an id the service is given 0.
  const int64_t type = nextMessageType_;
  // Storing a voice clip or a picture keeps what is being typed; a text send clears it.
  sendMessage(text, type, mId ? foundation::integerValue(*mId) : 0, type == ChatMessageService::kTypeText);
}

// The service ends a send through one of two callbacks. The first brings a code, where anything
// but 0 marks the message as failed, and perhaps an answer; the second brings the id alone and
// always means failure. Both hold the screen alive until then.
void ConversationViewController::sendMessage(const std::string& text, int64_t type, int64_t id, bool clearsInput) {
  auto keep = self();
  ChatMessageService::sharedInstance().sendText(
      text, conversation_, type, channel_, id,
      [keep, clearsInput](int32_t code, int64_t messageId, std::optional<std::string> answer) {
        if (code != 0) {
          if (auto message = ChatMessageService::sharedInstance().queryByMid(messageId)) {
            message->setLocalFileType(8);
            // A failed send must still read as failed after a restart.
            conversation_screen::saveToFile("failed text");
          }
        }
        // Handled before the reload, so that what the answer adds to the conversation can be among
        // the rows read back.
        if (answer && !answer->empty()) keep->handReceiveMsg(*answer);
        keep->reloadFromStart();
        if (clearsInput) keep->finishSend();
      },
      [keep, clearsInput](int64_t messageId) {
        auto message = ChatMessageService::sharedInstance().queryByMid(messageId);
        // With no record under this id there is nothing to mark, and the list and the typed text
        // stay as they are.
        if (!message) return;
        message->setLocalFileType(8);
        conversation_screen::saveToFile("failed text");
        keep->reloadFromStart();
        if (clearsInput) keep->finishSend();
      });
}

// The text goes out under the id the message already has, as resendMedia does for a clip or
// picture, and not under a new one.
void ConversationViewController::resendText(const std::shared_ptr<DSChatMessage>& message) {
  const std::string text = message->msg_content().value_or("");
  if (text.empty()) return;
  // What is being typed meanwhile stays in the box.
  sendMessage(text, ChatMessageService::kTypeText, message->msg_id().value_or(0), false);
}

void ConversationViewController::didRecordedAudio(const std::string& data, int32_t second) {
  // One id serves for both the file and the message: the file name is built from it, and
  // uploadMedia sends the message under it.
  const int64_t id = HiDownLoadManager::sharedInstance().useTimeStampAsId();
  const std::string key = std::to_string(id);
  auto& files = HiLocalFilePathManager::sharedInstance();
  const std::string fileName = files.hiMessageAudioFilePath(key);
  const std::string amr = cafDataToAmr(data, 1, 16).value_or(std::string());
  // A clip that cannot be kept is not sent, as a picture is not: its bubble could never play it.
  if (!foundation::paths::writeFileAtomically(files.getFullPath(fileName), data)) {
    foundation::log::error("ConversationViewController: the voice clip could not be kept: " + fileName);
    AlertTool::showMessage(HiRecordView::kUnstorableText);
    return;
  }

  uploadMedia(id, fileName, amr, second);
}

void ConversationViewController::sendPicture(const ui::ImageRef& image) {
  if (!image) return;
  // A picture that cannot be read or kept is not sent: the person hears which one and why.
  const std::string jpeg = pictureForSending(image);
  if (jpeg.empty()) {
    AlertTool::showMessage(picture_problem::sentence(image, 1, "发送", picture_problem::kUnreadableText));
    return;
  }
  const int64_t id = HiDownLoadManager::sharedInstance().useTimeStampAsId();
  const std::string key = std::to_string(id);
  auto& files = HiLocalFilePathManager::sharedInstance();
  const std::string fileName = files.hiMessageImgFilePath(key);
  // What goes to disk is the scaled JPEG, the same bytes that are uploaded, so a later resend
  // needs no second scaling.
  if (!foundation::paths::writeFileAtomically(files.getFullPath(fileName), jpeg)) {
    foundation::log::error("ConversationViewController: the picture could not be kept: " + fileName);
    AlertTool::showMessage(picture_problem::sentence(image, 1, "发送", picture_problem::kUnstorableText));
    return;
  }

  uploadMedia(id, fileName, jpeg, std::nullopt);
}

void ConversationViewController::uploadMedia(int64_t id, const std::string& fileName, const std::string& body,
                                             std::optional<int32_t> second) {
  // The presence of a length is what tells a voice clip from a picture. It decides the message
  // type, 3 or 2, the kind of upload and the type used if the sending fails.
  const bool voice = second.has_value();
  const int32_t msgType = voice ? 3 : 2;
  const int64_t failedType = voice ? ChatMessageService::kTypeVoiceFailed : ChatMessageService::kTypePictureFailed;
  // The message's id goes with it as a text's does, the same at every send of this message: a
  // station that received it before (its answer lost on the way) knows it again instead of holding
  // it twice.
  Json params = {{"channel", channel_}, {"msg_id", id}};
  if (voice) params["length"] = *second;
  auto keep = self();
  FunService::sharedInstance().uploadFile(
      body, voice ? "voice" : "image", params, "msg",
      [keep, id, fileName, msgType, second, failedType](int64_t result, const std::string& answer) {
        keep->uploadFinished(id, fileName, msgType, second, result, answer, failedType);
      },
      [keep, id, fileName, msgType, second, failedType](int64_t, const std::string&) {
        keep->uploadFinished(id, fileName, msgType, second, std::nullopt, {}, failedType);
      });
  // Enters the message in the chat as being sent while the upload runs. The type goes back to text
  // right afterwards, or the next text typed would be stored as a medium.
  setNextMessage(voice ? ChatMessageService::kTypeVoiceSending : ChatMessageService::kTypePictureSending);
  didSendText(fileName, std::to_string(id));
  setNextMessage(ChatMessageService::kTypeText);
}

void ConversationViewController::resendMedia(const std::shared_ptr<DSChatMessage>& message) {
  const std::string fileName = message->localPath().value_or("");
  std::string bytes;
  if (fileName.empty() ||
      !foundation::paths::readFile(HiLocalFilePathManager::sharedInstance().getFullPath(fileName), bytes)) {
    foundation::log::error("ConversationViewController: the file of a message to send again is gone: " + fileName);
    AlertTool::showMessage(conversation_screen::kMediaGoneText);
    return;
  }
  const int64_t id = message->msg_id().value_or(0);
  // A message with no type is treated as a picture. Its file holds the encoded picture already, so
  // the bytes go out unchanged.
  if (message->msg_type().value_or(2) != 3) {
    uploadMedia(id, fileName, bytes, std::nullopt);
    return;
  }
  // The clip is kept as recorded and sent encoded; its length is on record only once a reply came,
  // so for one never answered it is taken from the clip itself.
  const std::string amr = cafDataToAmr(bytes, 1, 16).value_or(std::string());
  // A value is needed even when no length was stored, because uploadMedia would take a clip
  // without one for a picture.
  uploadMedia(id, fileName, amr, message->second() ? *message->second() : conversation_screen::clipSeconds(amr));
}

// There are three ways to end. No result means the transport failed, a result other than 0 means
// the station refused, and 0 means it took the medium. The two failures go through didSendText
// again with the failed type and the same id; success takes in the answer and reloads the list.
void ConversationViewController::uploadFinished(int64_t id, const std::string& fileName, int32_t msgType,
                                                std::optional<int32_t> second, std::optional<int64_t> result,
                                                const std::string& answer, int64_t failedType) {
  const std::string key = std::to_string(id);
  if (!result) {
    // The transport failed: the failure mark only.
    setNextMessage(failedType);
    didSendText(fileName, key);
    setNextMessage(ChatMessageService::kTypeText);
    return;
  }
  // Done before the result is judged, as the file is on this device either way. Storing the length
  // here also spares a later resend from working it out from the clip.
  if (auto message = ChatMessageService::sharedInstance().queryByMid(id)) {
    message->setLocalFileType(1);
    message->setMsg_type(msgType);
    if (second) message->setSecond(*second);
    if (auto saved = store::ObjectStore::defaultStore().saveContext(); !saved) {
      foundation::log::error("ConversationViewController: the sent message not saved: " + saved.error());
      // A message the store may not keep is not shown as sent: it carries the failure mark.
      message->setLocalFileType(conversation_screen::kFailedState);
    }
  }
  if (*result != 0) {
    // On a refusal the answer is shown to the person as a notice. It is not passed to
    // handReceiveMsg, which takes the answer of an accepted upload.
    AlertTool::showMessage(answer);
    setNextMessage(failedType);
    didSendText(fileName, key);
    setNextMessage(ChatMessageService::kTypeText);
    return;
  }
  if (!answer.empty()) handReceiveMsg(answer);
  reloadFromStart();
}

// Fits the picture to the maximum width and height and encodes it as JPEG. An empty string stands
// for any failure, an empty image or a scaling that gave nothing, and sendPicture turns it into a
// message for the person.
std::string ConversationViewController::pictureForSending(const ui::ImageRef& image) {
  if (!image || image->isEmpty()) return {};
  const ui::Size fitted = HibubbleMessageCell::calcImageScaleSize(image->size(), kPictureMaxWidth, kPictureMaxHeight);
  auto scaled = HibubbleMessageCell::originImage(image, fitted);
  return scaled ? scaled->jpegData(kPictureQuality) : std::string();
}

// ---- Panels -----------------------------------------------------------------------------------

void ConversationViewController::finishSend() {
  // sendMessage calls this only for typed text. Media and repeated messages skip it, so they do
  // not interrupt someone who is typing.
  KqMessagesViewController::finishSend();
  closeKeyBoard();
}

void ConversationViewController::closeKeyBoard() {
  if (auto* root = view())
    if (auto* responder = root->findFirstResponder()) responder->resignFirstResponder();
}

void ConversationViewController::audioBtnOnClicked(ui::Button*) {
  closeKeyBoard();
  auto* bar = messageInputView();
  // The panel is built at the first tap and kept, so later taps only show it again.
  if (!recordView_) {
    std::shared_ptr<ui::View> root = view() ? std::static_pointer_cast<ui::View>(view()->shared_from_this()) : nullptr;
    recordView_ = HiRecordView::create(root, bar ? bar->frame() : ui::Rect());
    recordView_->setDelegate(std::static_pointer_cast<HiRecordViewDelegate>(self()));
    if (auto* root2 = view()) root2->addSubview(recordView_);
  }
  // An open emoji panel is put away before the record panel is shown, as both take their place
  // around the same input bar.
  if (emojiView_ && emojiView_->isShowing()) emojiView_->hideWithView(bar);
  if (auto* window = view() ? view()->window() : nullptr) window->endEditing(true);
  recordView_->show();
  setTableViewInsetsWithBottomValue(conversation_screen::kRecordPanelInset);
}

// The record panel announces itself here, and an open tools strip gives way to it. The bar goes
// down by the height toolsButtonOnClicked had raised it. The tag is tested first, because removing
// the strip sets it to closed.
void ConversationViewController::willShow(HiRecordView&) {
  auto* tools = toolsButton();
  if (tools && tools->tag() == conversation_screen::kToolsOpenTag) {
    removeRichMsgBtnView();
    if (auto* bar = messageInputView()) {
      ui::Rect frame = bar->frame();
      frame.origin.y += kRichMsgBtnViewHeight;
      bar->setFrame(frame);
    }
  }
}

void ConversationViewController::emojiBtnOnClicked(ui::Button*) {
  auto* bar = messageInputView();
  if (!emojiView_) {
    emojiView_ = HiEmojiView::createWithFixedFrame();
    emojiView_->setDelegate(std::static_pointer_cast<HiEmojiViewDelegate>(self()));
    if (auto* root = view()) root->addSubview(emojiView_);
  }
  const double barHeight = bar ? bar->frame().size.height : conversation_screen::kInputBarHeight;
  // There are three cases. A hidden panel is shown and takes the keyboard's place. With panel and
  // keyboard both up, only the keyboard goes and the bar is set on top of the panel. A panel
  // standing alone is hidden and the bar returns to its resting place.
  if (!emojiView_->isShowing()) {
    if (isKeyBoradShow()) {
      // Switched off before the keyboard is dismissed, so that the bar does not follow it down and
      // end up behind the panel.
      setInputViewFollowKeyboard(false);
      if (auto* root = view()) root->endEditing(true);
    }
    emojiView_->showWithView(bar);
    setTableViewInsetsWithBottomValue(barHeight + HiEmojiView::kHeight);
  } else if (isKeyBoradShow()) {
    setInputViewFollowKeyboard(false);
    if (auto* root = view()) root->endEditing(true);
    // Were the panel 200 points high, a bar of 44 in a view of 568 would be placed at 324.
    if (bar && view())
      bar->setFrame({0, view()->frame().size.height - HiEmojiView::kHeight - barHeight,
                     ui::Screen::mainBounds().width(), barHeight});
  } else {
    emojiView_->hideWithView(bar);
    onResetInputViewPosition(false, false);
    setTableViewInsetsWithBottomValue(barHeight);
  }
  // Reached in all three cases. It does nothing unless the tools strip is open.
  removeRichMsgBtnView();
}

void ConversationViewController::slideEmojiViewDown() {
  auto* root = view();
  // A top edge at or below the bottom of the view means the panel is already out of sight, so no
  // animation is started.
  if (!emojiView_ || !root || emojiView_->frame().origin.y >= root->frame().size.height) return;
  const double height = root->frame().size.height;
  ui::View::animate(0.3, [this, height] {
    emojiView_->setFrame({0, height, ui::Screen::mainBounds().width(), HiEmojiView::kHeight});
  });
}

void ConversationViewController::textViewDidBeginEditing(ui::TextView& textView) {
  KqMessagesViewController::textViewDidBeginEditing(textView);
  slideEmojiViewDown();
}

void ConversationViewController::toolsButtonOnClicked(ui::Button*) {
  auto* bar = messageInputView();
  if (emojiView_ && emojiView_->isShowing()) emojiView_->hideWithView(bar);
  auto* tools = toolsButton();
  if (!tools) return;
  // Opening raises the bar by kRichMsgBtnViewHeight and closing lowers it by the same amount. The
  // tag tells which is due; if it were wrong, the bar would drift by one strip height at each tap.
  if (tools->tag() == conversation_screen::kToolsClosedTag) {
    closeKeyBoard();
    tools->setImage(ui::Image::named("ico_cencel_new.png"), ui::ControlStateNormal);
    tools->setTag(conversation_screen::kToolsOpenTag);
    if (bar) {
      ui::Rect frame = bar->frame();
      frame.origin.y -= kRichMsgBtnViewHeight;
      bar->setFrame(frame);
    }
    auto* root = view();
    const double width = ui::Screen::mainBounds().width();
    const double bottom = root ? root->frame().size.height : ui::Screen::mainBounds().height();
    richMsgBtnView_ =
        std::make_shared<ui::View>(ui::Rect(0, bottom - kRichMsgBtnViewHeight, width, kRichMsgBtnViewHeight));
    richMsgBtnView_->setBackgroundColor(ui::Color::white());
    auto line = std::make_shared<ui::View>(ui::Rect(0, 0, width, 0.5));
    line->setBackgroundColor(ui::Color::rgb255(229, 229, 229));
    richMsgBtnView_->addSubview(line);
    if (root) root->addSubview(richMsgBtnView_);
  } else if (tools->tag() == conversation_screen::kToolsOpenTag) {
    // This sets the tag to closed but leaves the bar alone, so the bar is lowered separately
    // below.
    removeRichMsgBtnView();
    if (bar) {
      ui::Rect frame = bar->frame();
      frame.origin.y += kRichMsgBtnViewHeight;
      bar->setFrame(frame);
    }
  }
}

void ConversationViewController::removeRichMsgBtnView() {
  auto* tools = toolsButton();
  // A closed strip makes this a no-op, so callers need not check first. The input bar is not moved
  // here; a caller that has to lower it does so itself.
  if (!tools || tools->tag() != conversation_screen::kToolsOpenTag) return;
  tools->setImage(ui::Image::named("ico_add_new.png"), ui::ControlStateNormal);
  tools->setTag(conversation_screen::kToolsClosedTag);
  if (richMsgBtnView_) richMsgBtnView_->removeFromSuperview();
  richMsgBtnView_.reset();
}

void ConversationViewController::selectImageType(ui::Button*) {
  // Kept in a member because a local handle would end with this function, while the choice arrives
  // later.
  sourceSheet_ = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<ui::ActionSheetDelegate>(self()),
                                                   std::string("取消"), std::nullopt,
                                                   std::vector<std::string>{"拍照", "从相册中选择"});
  sourceSheet_->showInView(view());
  toolsButtonOnClicked(toolsButton());
}

void ConversationViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t buttonIndex) {
  // The choice is recognised by its title and not by its index, so it does not depend on where the
  // cancel button is counted. Cancel matches neither title and nothing happens.
  const std::string choice = sheet.buttonTitleAtIndex(buttonIndex);
  if (choice == "拍照") photoSource(0);
  if (choice == "从相册中选择") photoSource(1);
}

void ConversationViewController::photoBtnTouch(ui::Button* sender) { photoSource(sender ? sender->tag() : 0); }

void ConversationViewController::photoSource(int64_t source) {
  using Source = ui::ImagePickerController::SourceType;
  // 0 is the camera and any other value the album.
  const Source type = source == 0 ? Source::Camera : Source::SavedPhotosAlbum;
  if (!ui::ImagePickerController::isSourceTypeAvailable(type)) {
    if (type == Source::Camera) AlertTool::showMessage(AlertTool::kNoCameraText);
    return;
  }
  // The album is opened only if the photo library is available as well. A missing album ends
  // quietly, whereas a missing camera is reported above.
  if (type == Source::SavedPhotosAlbum && !ui::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary))
    return;
  auto picker = std::make_shared<ui::ImagePickerController>(type);
  picker->setDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
  presentViewController(picker, true);
}

void ConversationViewController::imagePickerDidFinishPickingImage(ui::ImagePickerController&,
                                                                  const ui::ImageRef& image) {
  sendPicture(image);
  dismissViewController(true);
}

void ConversationViewController::imagePickerDidFinishPickingAssets(ui::ImagePickerController&,
                                                                   const std::vector<ui::ImageRef>& images) {
  // Of several pictures picked only the first is sent. An empty choice just closes the picker.
  if (!images.empty()) sendPicture(images.front());
  dismissViewController(true);
}

void ConversationViewController::imagePickerDidCancel(ui::ImagePickerController&) { dismissViewController(true); }

// ---- Taps -------------------------------------------------------------------------------------

void ConversationViewController::onBubbleViewTap(ui::TapGestureRecognizer& recognizer) {
  auto* cell = dynamic_cast<HibubbleMessageCell*>(recognizer.view());
  if (!cell) return;
  const ui::IndexPath path = ui::IndexPath::forRow(cell->tag(), 0);
  auto message = messageAt(path);
  if (!message) return;
  // The failure mark of an outgoing message that was not sent sends it again.
  if (auto* mark = cell->reSubmitView(); mark && !mark->isHidden() && conversation_screen::isNotSent(*message) &&
                                         mark->superview() &&
                                         mark->frame().contains(recognizer.locationInView(mark->superview()))) {
    if (message->msg_type().value_or(1) == 1)
      resendText(message);
    else
      resendMedia(message);
    return;
  }
  // From here on only taps inside the bubble count. The failure mark had its turn above, measured
  // in its own parent's coordinates, as it need not lie within the bubble.
  const ui::Point point = recognizer.locationInView(cell);
  auto* bubble = cell->bubbleView();
  if (!bubble || !bubble->frame().contains(point)) return;

  const int32_t type = message->msg_type().value_or(1);
  const int32_t state = message->localFileType().value_or(0);
  // Puts a failed medium back to state 0, so that the reload after the save makes
  // dataForRowAtIndexPath fetch it again. The handle is weak: a page closed in the meantime is
  // simply not reloaded.
  auto rearm = [this, message] {
    message->setLocalFileType(0);
    std::weak_ptr<ConversationViewController> weak = self();
    store::ObjectStore::defaultStore().saveContextAsync([weak](bool ok, const std::string&) {
      auto page = weak.lock();
      if (ok && page && page->tableView()) page->tableView()->reloadData();
    });
  };
  if (type == 2) {
    // This call can start a fetch and move the record from 0 to 3, but the tests below go by the
    // state read before it.
    const Json content = dataForRowAtIndexPath(path);
    if (conversation_screen::isLocalState(state)) {
      auto image = ui::Image::withContentsOfFile(
          HiLocalFilePathManager::sharedInstance().getFullPath(message->localPath().value_or("")));
      auto navigation = nav_.lock();
      // Zooming needs both the file and the navigation controller, which this page holds only
      // weakly; without either the tap does nothing.
      if (!image || !navigation) return;
      auto zoom = std::make_shared<ImageZoomViewController>();
      zoom->setImages({image});
      navigation->pushViewController(zoom, true);
    } else if (HibubbleMessageCell::isErrorPlaceholder(HibubbleMessageCell::Picture, content)) {
      rearm();
    }
    return;
  }
  if (type == 3) {
    const Json content = dataForRowAtIndexPath(path);
    if (conversation_screen::isLocalState(state)) {
      // A length of 0, which is also what a clip without a stored length gives, is not played.
      if (content.is_number() && content.get<double>() == 0) return;
      auto& player = AudioRecordPlay::sharedInstance();
      auto wave = cell->wave();
      // One player serves all clips, so a tap while any clip is playing only stops it, even if
      // another bubble was tapped. A second tap starts the new one.
      if (player.isPlaying()) {
        player.stopPlay();
        if (wave) wave->stopAnimating();
        return;
      }
      if (wave) wave->startAnimating();
      player.play(HiLocalFilePathManager::sharedInstance().getFullPath(message->localPath().value_or("")), 1);
      player.setDelegate(wave);
    } else if (HibubbleMessageCell::isErrorPlaceholder(HibubbleMessageCell::Voice, content)) {
      rearm();
    }
    return;
  }
  // The tap is passed on in the text view's own coordinates. The text view reports the link or
  // number that was hit through richTextViewDidSelectRun, which is why the delegate is set first.
  if (auto* rich = cell->richTextView()) {
    rich->setDelegate(this);
    rich->touchAt(rich->convertPointFromView(point, cell));
  }
}

std::string ConversationViewController::addressForRun(const ui::TextRun& run) {
  if (run.type == ui::TextRun::Link) {
    const bool hasScheme = foundation::findCaseInsensitive(run.text, "http://") == 0 ||
                           foundation::findCaseInsensitive(run.text, "https://") == 0;
    return hasScheme ? run.text : "http://" + run.text;
  }
  // Drops everything a dialled number cannot use here, spaces and letters included: "010 1234 ab"
  // becomes "0101234".
  std::string number;
  for (char c : run.text)
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '(' || c == ')') number += c;
  return "tel://" + number;
}

void ConversationViewController::richTextViewDidSelectRun(ui::RichTextView&, const ui::TextRun& run) {
  if (run.type == ui::TextRun::Telephone) {
    // A number in a message is anyone's text: it is asked about first, as every tel: link is.
    const std::string number = LinkPolicy::dialableNumber(run.text);
    // An empty result means the policy refused the number; the person is told so and is not
    // offered a call.
    if (!number.empty())
      CallPhoneHelper::askToCall(CallPhoneHelper::questionFor(number), number);
    else
      AlertTool::showMessage(LinkPolicy::kRefusedText);
    return;
  }
  // Telephone runs have returned above, so only links go on to be opened, and a run of any other
  // type is ignored.
  if (run.type != ui::TextRun::Link) return;
  ui::Application::sharedApplication().openURL(addressForRun(run));
}

TVAPP_INTERFACE_REGISTRATIONS(ConversationViewController) {
  // Makes the page available to be opened as a screen. The builder below is filed under the name
  // the constructor hands to its base class, which is how the page gets its table and title label.
  registerScreen<ConversationViewController>();
  ui::Nib::registerBuilder(ConversationViewController::kInterfaceFile, conversation_screen::build);
}
