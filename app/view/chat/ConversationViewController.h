#pragma once

#include "view/chat/AudioRecordPlay.h"
#include "view/chat/HiBubblePopMenuDelegate.h"
#include "view/chat/HiEmojiView.h"
#include "view/chat/HiRecordView.h"
#include "view/chat/KqMessagesViewController.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/RichTextView.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

class DSChatMessage;
class DSConversation;
class HibubbleMessageCell;
namespace ui {
class NavigationController;
}

// The chat with the station of one radio channel: the conversation kept on the device, newest at
// the bottom, 20 messages a page with older pages pulled down; texts, voice clips and pictures
// sent from the input bar, each on record before its reply decides whether it was sent; the
// station's answers come back inside those replies. Pictures and voice clips that a record only
// holds by address are fetched when their row is first drawn.
class ConversationViewController : public KqMessagesViewController,
                                   public KqMessagesViewDataSource,
                                   public KqMessagesViewDelegate,
                                   public AudioRecordPlayDelegate,
                                   public HiEmojiViewDelegate,
                                   public HiBubblePopMenuDelegate,
                                   public HiRecordViewDelegate,
                                   public ui::RichTextViewDelegate,
                                   public ui::ImagePickerControllerDelegate,
                                   public ui::ActionSheetDelegate {
 public:
  static constexpr const char* kInterfaceFile = "ConversationViewController";
  static constexpr const char* kReuseIdentifier = "message_Cell";
  static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
  static constexpr int32_t kPageSize = 20;
  static constexpr double kRichMsgBtnViewHeight = 65;
  static constexpr double kPictureMaxWidth = 540;
  static constexpr double kPictureMaxHeight = 720;
  static constexpr double kPictureQuality = 0.5;

  ConversationViewController();
  ~ConversationViewController() override;

  int32_t channel() const { return channel_; }
  void setChannel(int32_t value) { channel_ = value; }
  ui::NavigationController* nav() const { return nav_.lock().get(); }
  void setNav(const std::shared_ptr<ui::NavigationController>& value) { nav_ = value; }

  std::weak_ptr<ui::Label> titLabel;
  std::weak_ptr<ui::View> topView;

  const std::shared_ptr<DSConversation>& conversation() const { return conversation_; }
  const std::deque<std::shared_ptr<DSChatMessage>>& messageArray() const { return messageArray_; }
  int32_t currentPage() const { return currentPage_; }
  void setNextMessage(int64_t type) { nextMessageType_ = type; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void back(ui::Control* sender);

  void loadMessages();
  // Back to the newest page, scrolled to the bottom.
  void reloadFromStart();
  void handReceiveMsg(const std::string& text);

  // Input bar.
  void audioBtnOnClicked(ui::Button* sender);
  void selectImageType(ui::Button* sender);
  void emojiBtnOnClicked(ui::Button* sender);
  void toolsButtonOnClicked(ui::Button* sender);
  void removeRichMsgBtnView() override;
  void photoBtnTouch(ui::Button* sender) override;
  void photoSource(int64_t source);
  void closeKeyBoard();

  // A tap on a row's cell.
  void onBubbleViewTap(ui::TapGestureRecognizer& recognizer);

  // KqMessagesViewDelegate
  void didSendText(const std::string& text, const std::optional<std::string>& mId) override;
  // A text sent, the box is emptied and the keyboard goes: the bar returns to the foot of the
  // screen instead of floating over the keyboard's place.
  void finishSend() override;
  unsigned messageTypeForRowAtIndexPath(const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::ImageView> bubbleImageViewWithType(unsigned, const ui::IndexPath&) override { return nullptr; }
  // A date divider opens each day's messages, never between two of one day.
  unsigned timestampPolicy() override { return KqMessagesViewTimestampPolicyCustom; }
  std::optional<bool> hasTimestampForRowAtIndexPath(const ui::IndexPath& indexPath) override;
  unsigned avatarPolicy() override { return KqMessagesViewAvatarPolicyIncomingOnly; }
  unsigned subtitlePolicy() override { return KqMessagesViewAvatarPolicyNone; }
  unsigned inputViewStyle() override { return 1; }
  unsigned messageMediaTypeForRowAtIndexPath(const ui::IndexPath& indexPath) override;
  // KqMessagesViewDataSource
  std::string textForRowAtIndexPath(const ui::IndexPath&) override { return {}; }
  std::optional<double> timestampForRowAtIndexPath(const ui::IndexPath&) override;
  std::shared_ptr<ui::ImageView> avatarImageViewForRowAtIndexPath(const ui::IndexPath&) override { return nullptr; }
  std::optional<std::string> subtitleForRowAtIndexPath(const ui::IndexPath&) override { return std::nullopt; }
  Json dataForRowAtIndexPath(const ui::IndexPath& indexPath) override;
  // Table
  int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t) override;
  ui::TableViewCellRef tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void textViewDidBeginEditing(ui::TextView& textView) override;
  // HiRecordViewDelegate
  void didRecordedAudio(const std::string& data, int32_t second) override;
  void willShow(HiRecordView& view) override;
  // HiEmojiViewDelegate: the panel offers nothing to choose.
  void didSelectedEmojiCode(const std::string&) override {}
  void didReceiveCancel() override {}
  // Rich text
  void richTextViewDidSelectRun(ui::RichTextView& view, const ui::TextRun& run) override;
  // Picker and sheet
  void imagePickerDidFinishPickingImage(ui::ImagePickerController& picker, const ui::ImageRef& image) override;
  void imagePickerDidFinishPickingAssets(ui::ImagePickerController& picker,
                                         const std::vector<ui::ImageRef>& images) override;
  void imagePickerDidCancel(ui::ImagePickerController& picker) override;
  void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t buttonIndex) override;

  // What a link or telephone run opens: links keep an http(s) scheme and get "http://" otherwise;
  // telephone numbers keep only digits and "+-()".
  static std::string addressForRun(const ui::TextRun& run);
  // A picture as it is sent: fitted into 540 × 720, JPEG at quality 0.5.
  static std::string pictureForSending(const ui::ImageRef& image);

  std::string className() const override { return "ConversationViewController"; }

 private:
  std::shared_ptr<ConversationViewController> self();
  std::shared_ptr<DSChatMessage> messageAt(const ui::IndexPath& indexPath) const;
  void findOrCreateConversation();
  void fetchMedia(const std::shared_ptr<DSChatMessage>& message);
  void sendPicture(const ui::ImageRef& image);
  // Stores and sends a message of `type` (a text, or a medium's state); `clearsInput` empties the
  // typing box once the text has gone.
  void sendMessage(const std::string& text, int64_t type, int64_t id, bool clearsInput);
  void resendText(const std::shared_ptr<DSChatMessage>& message);
  // Uploads a picture (no `second`) or a voice clip of `second` seconds stored under `fileName`, the
  // record `id` on record as being sent until the reply decides.
  void uploadMedia(int64_t id, const std::string& fileName, const std::string& body, std::optional<int32_t> second);
  // Sends a picture or voice clip not sent again from its kept file, under its id.
  void resendMedia(const std::shared_ptr<DSChatMessage>& message);
  // An upload's reply or failure for the record `id` stored under `fileName`.
  void uploadFinished(int64_t id, const std::string& fileName, int32_t msgType, std::optional<int32_t> second,
                      std::optional<int64_t> result, const std::string& answer, int64_t failedType);
  void slideEmojiViewDown();
  // The content's height of a row (the bubble cell's measure), kept per message.
  double contentHeightForRow(const ui::IndexPath& indexPath);

  int32_t channel_ = 0;
  std::weak_ptr<ui::NavigationController> nav_;
  std::shared_ptr<DSConversation> conversation_;
  // A deque: each older page goes in at the front without moving the rows already shown.
  std::deque<std::shared_ptr<DSChatMessage>> messageArray_;
  int32_t currentPage_ = 1;
  bool needScrollBottom_ = true;
  int64_t nextMessageType_ = 0;
  std::shared_ptr<HiRecordView> recordView_;
  std::shared_ptr<HiEmojiView> emojiView_;
  std::shared_ptr<ui::View> richMsgBtnView_;
  std::shared_ptr<ui::ActionSheet> sourceSheet_;
  // What a row's measure was taken from: media type, state and file name; kept by the record's id.
  using MeasureKey = std::tuple<int32_t, int32_t, std::optional<std::string>>;
  std::unordered_map<int64_t, std::pair<MeasureKey, double>> contentHeights_;
};
