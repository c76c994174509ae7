/*
 * Runs a chat screen: a message table with an input bar below it that follows the keyboard. setup
 * builds the bar once the view has loaded and becomes its text and keyboard delegate, while the
 * delegate and data source decide what each row shows. Keyboard notices move the bar and set the
 * table's bottom inset by the same calculation, so the last rows stay reachable. Table, bar and
 * text box are held weakly and looked up at each use, so the methods do nothing with a part that
 * is gone.
 */
#include "view/chat/KqMessagesViewController.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "view/chat/KqBubbleView.h"
#include "view/chat/KqMessagesView.h"

#include <cstdio>

namespace {
constexpr double kKqInputBarHeight = 44;
constexpr double kKqButtonSide = 44;
// The text view scrolls to its last line a moment after its size changed, once it has laid out.
constexpr double kKqScrollToLastLineDelay = 0.01;

// A missing key, a value that is not a number and info that is not an object all give the
// fallback, so callers need no checks of their own.
double kqNumber(const Json& info, const char* key, double fallback = 0) {
  if (!info.is_object()) return fallback;
  auto it = info.find(key);
  return it != info.end() && it->is_number() ? it->get<double>() : fallback;
}

ui::Rect kqRectOf(const Json& info, const char* key) {
  if (!info.is_object() || !info.contains(key) || !info[key].is_object()) return {};
  const Json& r = info[key];
  return {kqNumber(r, "x"), kqNumber(r, "y"), kqNumber(r, "width"), kqNumber(r, "height")};
}

// Serves avatars and subtitles alike; a policy outside the three listed means no.
bool kqPolicyAnswer(unsigned policy, unsigned messageType) {
  switch (policy) {
    case KqMessagesViewAvatarPolicyAll: return true;
    case KqMessagesViewAvatarPolicyIncomingOnly: return messageType == KqBubbleMessageTypeIncoming;
    case KqMessagesViewAvatarPolicyOutgoingOnly: return messageType == KqBubbleMessageTypeOutgoing;
    default: return false;
  }
}
}  // namespace

KqMessagesViewController::~KqMessagesViewController() {
  // The size observer and the notification callbacks capture a bare this. The text box may outlive
  // the controller if something else holds it, so its observer is removed too.
  if (auto text = observedTextView_.lock()) text->removeContentSizeObservers(this);
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// The table has to be set before the view loads: setup takes the pan recogniser and applies the
// background colour from it at that time.
void KqMessagesViewController::setTableView(const std::shared_ptr<ui::TableView>& table) {
  tableView_ = table;
  if (!table) return;
  table->setDataSource(this);
  table->setTableDelegate(this);
}

void KqMessagesViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setup();
}

void KqMessagesViewController::setup() {
  auto* root = view();
  if (auto* scroll = dynamic_cast<ui::ScrollView*>(root)) scroll->setScrollEnabled(false);
  isUserScrolling_ = false;
  double width = root->frame().size.width, height = root->frame().size.height;
  unsigned style = delegate() ? delegate()->inputViewStyle() : 0;
  setBackgroundColor(kq_backgroundColorClassic());

  // Without a table the bar gets no recogniser, and panning then does not put the keyboard away.
  auto table = tableView_.lock();
  // The bar starts at the foot of the view: in a view 568 high its top is at 524. The controller
  // hands itself over as a shared pointer, so it must already be owned by one.
  auto bar = KqMessageInputView::create({0, height - kKqInputBarHeight, width, kKqInputBarHeight}, style,
                                        sharedAs<KqMessagesViewController>(),
                                        table ? table->panGestureRecognizerRef() : nullptr);
  // Replaces the bluish colour that the bar's own setup gave it.
  bar->setBackgroundColor(ui::Color::white());
  const unsigned sideMask = ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin |
                            ui::AutoresizingFlexibleHeight | ui::AutoresizingFlexibleBottomMargin;

  // This button and the next take x 0 to 88, which is why the bar's text box begins at 90.
  auto voice = std::make_shared<ui::Button>(ui::Rect(0, 0, kKqButtonSide, kKqButtonSide));
  voice->setImage(ui::Image::named("ico_multimedia_nor.png"), ui::ControlStateNormal);
  voice->setImage(ui::Image::named("ico_multimedia_pressed.png"), ui::ControlStateSelected);
  voice->setAutoresizingMask(sideMask);
  bar->addSubview(voice);
  voiceBtn_ = voice;

  auto pic = std::make_shared<ui::Button>(ui::Rect(kKqButtonSide, 0, kKqButtonSide, kKqButtonSide));
  pic->setImage(ui::Image::named("pic_send.png"), ui::ControlStateNormal);
  pic->setImage(ui::Image::named("pic_send.png"), ui::ControlStateSelected);
  pic->setAutoresizingMask(sideMask);
  bar->addSubview(pic);
  picBtn_ = pic;

  if (auto* send = bar->sendButton()) {
    // The box starts empty; textViewDidChange enables the button once there is text other than
    // white space.
    send->setEnabled(false);
    send->addTarget(this, &KqMessagesViewController::sendPressed, ui::ControlEventTouchUpInside);
  }
  root->addSubview(bar);
  messageInputView_ = bar;

  if (auto text = bar->textViewRef()) {
    // Kept apart from the bar so that the destructor can find the box it registered with.
    observedTextView_ = text;
    // Registered last, after the box has its frame, so building the bar does not set off a scroll.
    // The size passed in is not needed, as the deferred scroll measures again.
    text->addContentSizeObserver(this, [this](ui::Size) {
      if (auto observed = observedTextView_.lock()) layoutAndAnimateMessageInputTextView(*observed);
    });
  }
  onResetInputViewPosition(false, false);
}

void KqMessagesViewController::viewWillAppear(bool animated) { ui::ViewController::viewWillAppear(animated); }

void KqMessagesViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  auto& centre = foundation::NotificationCenter::defaultCenter();
  // The bar follows the keyboard just while the screen is showing. These two registrations are
  // paired with the two removals in viewDidDisappear, so a change to one side needs the same on
  // the other.
  centre.addObserver(
      ui::Keyboard::kWillShowNotification,
      [this](const foundation::Notification& note) { handleWillShowKeyboardNotification(note); }, this);
  centre.addObserver(
      ui::Keyboard::kWillHideNotification,
      [this](const foundation::Notification& note) { handleWillHideKeyboardNotification(note); }, this);
}

void KqMessagesViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  // Focus is given up while the hide notice is still observed, so a notice raised by this call can
  // still bring the bar down and clear keyboardIsShow_.
  if (auto bar = messageInputView_.lock()) bar->resignFirstResponder();
  auto& centre = foundation::NotificationCenter::defaultCenter();
  centre.removeObserver(this, ui::Keyboard::kWillShowNotification);
  centre.removeObserver(this, ui::Keyboard::kWillHideNotification);
}

void KqMessagesViewController::didReceiveMemoryWarning() {
  ui::ViewController::didReceiveMemoryWarning();
  foundation::log::info("*** " + className() + ": didReceiveMemoryWarning ***");
}

void KqMessagesViewController::sendPressed(ui::Button*) {
  auto bar = messageInputView_.lock();
  auto* text = bar ? bar->textView() : nullptr;
  // The box is not cleared here; that is left to finishSend, so the text stays until the send is
  // declared finished. Without a bar an empty string is sent on.
  if (auto* d = delegate()) d->didSendText(kq_stringByTrimingWhitespace(text ? text->text() : ""), std::nullopt);
}

void KqMessagesViewController::finishSend() {
  auto bar = messageInputView_.lock();
  if (auto* text = bar ? bar->textView() : nullptr) {
    text->setText("");
    // Called by hand so that the send button is disabled again for the emptied box, whether or not
    // setText reports the change.
    textViewDidChange(*text);
  }
  if (auto table = tableView_.lock()) table->reloadData();
}

// Automatic scrolling is held back when the user is scrolling and the delegate asks for it. No
// delegate, or one that gives no answer, lets the scroll go ahead.
bool KqMessagesViewController::shouldAllowScroll() {
  if (!isUserScrolling_) return true;
  auto* d = delegate();
  return !(d && d->shouldPreventScrollToBottomWhileUserScrolling().value_or(false));
}

void KqMessagesViewController::scrollToBottomAnimated(bool animated) {
  if (!shouldAllowScroll()) return;
  auto table = tableView_.lock();
  if (!table) return;
  int64_t rows = table->numberOfRowsInSection(0);
  // Rows count from 0, so the last is rows - 1; an empty table has no such row and is left alone.
  if (rows > 0) table->scrollToRow(ui::IndexPath::forRow(rows - 1, 0), ui::TableViewScrollPosition::Bottom, animated);
}

void KqMessagesViewController::scrollToRowAtIndexPath(const ui::IndexPath& indexPath,
                                                      ui::TableViewScrollPosition position, bool animated) {
  if (!shouldAllowScroll()) return;
  if (auto table = tableView_.lock()) table->scrollToRow(indexPath, position, animated);
}

bool KqMessagesViewController::shouldHaveTimestampForRowAtIndexPath(const ui::IndexPath& indexPath) {
  auto* d = delegate();
  if (!d) return false;
  // The numbered policies count from row 0, so the first row gets a timestamp under each of them;
  // every three gives rows 0, 3 and 6. A custom policy without an answer gives none.
  switch (d->timestampPolicy()) {
    case KqMessagesViewTimestampPolicyAll: return true;
    case KqMessagesViewTimestampPolicyAlternating: return indexPath.row % 2 == 0;
    case KqMessagesViewTimestampPolicyEveryThree: return indexPath.row % 3 == 0;
    case KqMessagesViewTimestampPolicyEveryFive: return indexPath.row % 5 == 0;
    case KqMessagesViewTimestampPolicyCustom: return d->hasTimestampForRowAtIndexPath(indexPath).value_or(false);
    default: return false;
  }
}

bool KqMessagesViewController::shouldHaveAvatarForRowAtIndexPath(const ui::IndexPath& indexPath) {
  auto* d = delegate();
  if (!d) return false;
  unsigned policy = d->avatarPolicy();
  if (policy == KqMessagesViewAvatarPolicyAll) return true;
  // The delegate is asked for the message type just for the two policies that depend on it.
  if (policy != KqMessagesViewAvatarPolicyIncomingOnly && policy != KqMessagesViewAvatarPolicyOutgoingOnly)
    return false;
  return kqPolicyAnswer(policy, d->messageTypeForRowAtIndexPath(indexPath));
}

bool KqMessagesViewController::shouldHaveSubtitleForRowAtIndexPath(const ui::IndexPath& indexPath) {
  auto* d = delegate();
  if (!d) return false;
  // The subtitle policy is compared with the avatar constants, so its values must use the same
  // numbering.
  unsigned policy = d->subtitlePolicy();
  if (policy == KqMessagesViewAvatarPolicyAll) return true;
  if (policy != KqMessagesViewAvatarPolicyIncomingOnly && policy != KqMessagesViewAvatarPolicyOutgoingOnly)
    return false;
  return kqPolicyAnswer(policy, d->messageTypeForRowAtIndexPath(indexPath));
}

void KqMessagesViewController::setBackgroundColor(const ui::Color& color) {
  view()->setBackgroundColor(color);
  if (auto table = tableView_.lock()) {
    table->setBackgroundColor(color);
    // Separators in the background's own colour do not show between the bubbles.
    table->setSeparatorColor(color);
  }
}

double KqMessagesViewController::topLayoutGuideLength() const {
  auto* nav = navigationController();
  // The table needs a top inset just when it reaches up under a visible navigation bar; in the
  // other cases it is 0.
  if (!nav || nav->isNavigationBarHidden() || !(edgesForExtendedLayout() & ui::RectEdgeTop)) return 0;
  return ui::Screen::kStatusBarHeight + 44;
}

ui::EdgeInsets KqMessagesViewController::tableViewInsetsWithBottomValue(double bottom) {
  return {topLayoutGuideLength(), 0, bottom, 0};
}

void KqMessagesViewController::setTableViewInsetsWithBottomValue(double bottom) {
  auto table = tableView_.lock();
  if (!table) return;
  ui::EdgeInsets insets = tableViewInsetsWithBottomValue(bottom);
  table->setContentInset(insets);
  table->setScrollIndicatorInsets(insets);
}

// Just the second argument has an effect; textViewDidEndEditing reads the flag it sets.
void KqMessagesViewController::onResetInputViewPosition(bool, bool isEditing) { isTextEditing_ = isEditing; }

void KqMessagesViewController::layoutAndAnimateMessageInputTextView(ui::TextView& textView) {
  // Scrolling starts once the recorded content height equals the limit, 44 - 6 = 38. The
  // comparison is exact, so the recorded value has to match to the last digit.
  if (previousTextViewContentHeight_ != KqMessageInputView::maxHeight()) return;
  auto* box = dynamic_cast<KqDismissiveTextView*>(&textView);
  if (!box) return;
  // The block holds the text view, as the deferred scroll of the platform does.
  auto held = std::static_pointer_cast<KqDismissiveTextView>(box->shared_from_this());
  foundation::RunLoop::main().performAfter(kKqScrollToLastLineDelay, [held] {
    // The sizes are read when the block runs, not when it is queued, so the scroll uses the layout
    // as it stands after the delay.
    held->setContentOffset({0, held->contentSize().height - held->bounds().size.height}, true);
  });
}

unsigned KqMessagesViewController::animationOptionsForCurve(int64_t curve) {
  // The animation options carry the curve from bit 16 upwards: curve 3 becomes 196608. A number
  // outside 0 to 3 gives 0, the default curve.
  return curve >= 0 && curve <= 3 ? static_cast<unsigned>(curve) << 16 : 0;
}

void KqMessagesViewController::handleWillShowKeyboardNotification(const foundation::Notification& notification) {
  // Set before the move, because keyboardWillShowHide leaves the bar where it is when the flag is
  // false. A showing keyboard is therefore followed in each case.
  follow_ = true;
  keyboardWillShowHide(notification);
  keyboardIsShow_ = true;
}

void KqMessagesViewController::handleWillHideKeyboardNotification(const foundation::Notification& notification) {
  keyboardWillShowHide(notification);
  keyboardIsShow_ = false;
}

void KqMessagesViewController::keyboardWillShowHide(const foundation::Notification& notification) {
  ui::Rect end = kqRectOf(notification.userInfo, ui::Keyboard::kFrameEndKey);
  double duration = kqNumber(notification.userInfo, ui::Keyboard::kDurationKey);
  auto curve = static_cast<int64_t>(kqNumber(notification.userInfo, ui::Keyboard::kCurveKey));
  // A false flag skips a single notice and is then set again, so the next hide is followed as
  // usual.
  if (!follow_) {
    follow_ = true;
    return;
  }
  removeRichMsgBtnView();
  auto bar = messageInputView_.lock();
  if (!bar) return;
  // The block captures the locals by reference, so it must have run by the time this method
  // returns.
  ui::View::animate(
      duration,
      [&] {
        // The keyboard's frame is in window coordinates and must be brought into the view's before
        // it is compared with the view's height.
        double keyboardY = view()->convertPointFromView(end.origin, nullptr).y;
        double h = bar->frame().size.height;
        double v = view()->frame().size.height;
        ui::Rect f = bar->frame();
        // The bar sits on the keyboard but not below the view's foot. In a view 568 high with a
        // bar of 44, a keyboard at 352 puts the bar at 308 and the bottom inset at 216; a keyboard
        // at 568 gives 524 and 0.
        f.origin.y = std::min(keyboardY - h, v - h);
        bar->setFrame(f);
        setTableViewInsetsWithBottomValue(v - f.origin.y - h);
      },
      {}, 0, animationOptionsForCurve(curve));
}

ui::TableViewCellRef KqMessagesViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& indexPath) {
  auto* d = delegate();
  auto* source = dataSource();
  if (!d) return std::make_shared<ui::TableViewCell>();
  unsigned type = d->messageTypeForRowAtIndexPath(indexPath);
  unsigned media = d->messageMediaTypeForRowAtIndexPath(indexPath);
  auto bubbleImage = d->bubbleImageViewWithType(type, indexPath);
  bool timestamp = shouldHaveTimestampForRowAtIndexPath(indexPath);
  bool avatar = shouldHaveAvatarForRowAtIndexPath(indexPath);
  bool subtitle = shouldHaveSubtitleForRowAtIndexPath(indexPath);
  // The identifier encodes type, timestamp, avatar and subtitle, so a reused cell has the same
  // parts as the row needs. A further part that changes a cell's structure would have to go into
  // it as well.
  std::string id = KqBubbleMessageCell::defaultReuseIdentifier(type, timestamp, avatar, subtitle);
  auto cell = std::dynamic_pointer_cast<KqBubbleMessageCell>(table.dequeueReusableCellWithIdentifier(id));
  if (!cell) cell = KqBubbleMessageCell::create(type, bubbleImage, timestamp, avatar, subtitle, media, id);
  if (source) {
    // A part is filled in just when the cell was built with it; the data source is not asked for
    // the others.
    if (timestamp) cell->setTimestamp(source->timestampForRowAtIndexPath(indexPath));
    if (avatar) cell->setAvatarImageView(source->avatarImageViewForRowAtIndexPath(indexPath));
    if (subtitle) cell->setSubtitle(source->subtitleForRowAtIndexPath(indexPath));
    cell->setMessage(source->textForRowAtIndexPath(indexPath));
  }
  cell->setBackgroundColor(table.backgroundColor());
  // Comes last so that the delegate can change what was set above, the background colour included.
  d->configureCell(*cell, indexPath);
  return cell;
}

// Text rows ask the same three policy methods as the cell builder, so the height fits the parts
// the cell will have. Pictures and voice messages have a fixed height of 50, and an unknown media
// type or a missing delegate gives 0.
double KqMessagesViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  auto* d = delegate();
  if (!d) return 0;
  switch (d->messageMediaTypeForRowAtIndexPath(indexPath)) {
    case KqBubbleMediaTypePicture:
    case KqBubbleMediaTypeVoice: return 50;
    case KqBubbleMediaTypeText: {
      std::string text = dataSource() ? dataSource()->textForRowAtIndexPath(indexPath) : std::string();
      return KqBubbleMessageCell::neededHeightForBubbleMessageCellWithText(
          text, shouldHaveTimestampForRowAtIndexPath(indexPath), shouldHaveAvatarForRowAtIndexPath(indexPath),
          shouldHaveSubtitleForRowAtIndexPath(indexPath));
    }
    default: return 0;
  }
}

void KqMessagesViewController::textViewDidBeginEditing(ui::TextView& textView) {
  if (!textView.isFirstResponder()) textView.becomeFirstResponder();
  onResetInputViewPosition(true, false);
  // 0 stands for not yet measured, so the height is recorded at the first editing and kept. A text
  // view of another class has no contentSize here, so its frame height is used.
  if (previousTextViewContentHeight_ == 0) {
    auto* box = dynamic_cast<KqDismissiveTextView*>(&textView);
    previousTextViewContentHeight_ = box ? box->contentSize().height : textView.frame().size.height;
  }
  scrollToBottomAnimated(true);
}

void KqMessagesViewController::textViewDidChange(ui::TextView& textView) {
  auto bar = messageInputView_.lock();
  if (auto* send = bar ? bar->sendButton() : nullptr)
    send->setEnabled(!kq_stringByTrimingWhitespace(textView.text()).empty());
}

void KqMessagesViewController::textViewDidEndEditing(ui::TextView& textView) {
  if (!isTextEditing_) onResetInputViewPosition(false, false);
  // The check avoids a second resign when the focus is already gone.
  if (textView.isFirstResponder()) textView.resignFirstResponder();
}

// Takes the y of the bar's lower edge in the view's coordinates: 400 with a bar of 44 puts its top
// at 356. The table's insets are not touched.
void KqMessagesViewController::moveInputBarBottomTo(double y) {
  auto bar = messageInputView_.lock();
  if (!bar) return;
  ui::Rect f = bar->frame();
  f.origin.y = y - f.size.height;
  bar->setFrame(f);
}

void KqMessagesViewController::keyboardDidScrollToPoint(ui::Point point) {
  // The point arrives in window coordinates, as the keyboard frame does, and is converted first.
  moveInputBarBottomTo(view()->convertPointFromView(point, nullptr).y);
}

// The foot of the view as the lower edge is the bar's resting place without a keyboard.
void KqMessagesViewController::keyboardWillBeDismissed() { moveInputBarBottomTo(view()->bounds().size.height); }

// No tab bar controller exists in this application, so the bar never snaps back.
void KqMessagesViewController::keyboardWillSnapBackToPoint(ui::Point) {}
