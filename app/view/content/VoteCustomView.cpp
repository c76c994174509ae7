/*
 * Runs a poll panel from loading to voting to results, drawn as a table with the question in the
 * header, options as rows and a commit button in the footer. loadData fetches the poll; onShow
 * fills the rows or, for a finished vote whose results may be seen, goes on to checkVoteResult.
 * Taps change selectParaArray_, which runs parallel to infoArray_ with "1" for a chosen option,
 * and commitVote sends the chosen ids. After a successful vote the poll is loaded again, which
 * brings the voted look. Each accepted reply also lets the panel report its new height to the host
 * once more.
 */
#include "view/content/VoteCustomView.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "lib/DataCenter/models/content/PageReply.h"
#include "lib/DataCenter/models/content/VDVoteDetailInfoModel.h"
#include "lib/DataCenter/models/content/VOVoteOptionsModel.h"
#include "view/common/AlertTool.h"
#include "view/content/DidFinishVoteTableViewCell.h"
#include "view/content/WillVoteTableViewCell.h"

#include "platform/device/Device.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "view/common/PageRefusal.h"

#include <algorithm>
#include <cmath>

namespace {

// The title's and the description's line spacing, allowed for per line of their font's height.
constexpr double kVoteTitleSize = 20, kVoteTitleLine = 23, kVoteTitleSpacing = 7;
constexpr double kVoteDescSize = 18, kVoteDescLine = 21, kVoteDescSpacing = 12;
// These three add up to 55, the 20 + 35 that headerHeight adds as plain numbers; change them
// together.
constexpr double kVoteTitleToDesc = 18, kVoteDescToHint = 17, kVoteHintHeight = 20;

double voteScreenWidth() { return ui::Screen::mainBounds().width(); }

}  // namespace

std::shared_ptr<VoteCustomView> VoteCustomView::initWithDic(const Json& dic, const ui::Rect& frame) {
  auto panel = std::make_shared<VoteCustomView>();
  // Set up after construction because loadData calls shared_from_this, which needs a shared_ptr
  // that already owns the panel.
  panel->setUp(dic, frame);
  return panel;
}

VoteCustomView::~VoteCustomView() {
  // The table was given plain pointers to this panel, so they are cleared in case something else
  // still holds the table.
  if (voteTableView_) {
    voteTableView_->setDataSource(nullptr);
    voteTableView_->setTableDelegate(nullptr);
  }
}

const std::vector<ui::Color>& VoteCustomView::palette() {
  static const std::vector<ui::Color> colors = {ui::Color::rgb255(64, 159, 223), ui::Color::rgb255(255, 100, 115),
                                                ui::Color::rgb255(1, 206, 127), ui::Color::rgb255(255, 162, 0)};
  return colors;
}

// Rounded up to whole points, since a label even a fraction lower than its text could lose the
// last line.
double VoteCustomView::getTextHeight(const std::string& text, double fontSize, double width) {
  constexpr double kMaxHeight = 10000;
  const ui::Size size = ui::TextMeasurer::boundingSize(text, ui::Font::systemFont(fontSize), width, kMaxHeight);
  return std::ceil(size.height);
}

// Must agree with the layout in creatTableViewHeaderView, including the prefix put before the
// subject and the width cut of 60. With a one-line title of 23 and a description of 21 the sum is
// 21 + (23 + 7 + 12) + 55 = 118. There the title ends at 30, the description runs from 48 to 81
// and the hint from 98 to 118.
double VoteCustomView::headerHeight(const std::string& subject, const std::string& description, double screenWidth) {
  const double l = getTextHeight("投票:" + subject, kVoteTitleSize, screenWidth - 60);
  const double t = getTextHeight(description, kVoteDescSize, screenWidth - 60);
  return t + (l + l / kVoteTitleLine * kVoteTitleSpacing + t / kVoteDescLine * kVoteDescSpacing) + 20 + 35;
}

void VoteCustomView::setUp(const Json& dic, const ui::Rect& frame) {
  setFrame(frame);
  setBackgroundColor(ui::Color::white());
  // Anything but an object becomes an empty one, so the later key lookups work on an object.
  dataDic_ = dic.is_object() ? dic : Json::object();
  voteTableView_ =
      std::make_shared<ui::TableView>(ui::Rect(0, 0, voteScreenWidth(), frame.height()), ui::TableViewStyle::Grouped);
  voteTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  voteTableView_->setBackgroundColor(ui::Color::white());
  voteTableView_->setScrollEnabled(false);
  voteTableView_->registerNib(WillVoteTableViewCell::kInterfaceFile, WillVoteTableViewCell::kReuseIdentifier);
  voteTableView_->registerNib(DidFinishVoteTableViewCell::kInterfaceFile, DidFinishVoteTableViewCell::kReuseIdentifier);
  voteTableView_->setDataSource(this);
  voteTableView_->setTableDelegate(this);
  addSubview(voteTableView_);
  // An id of "0" stands for no poll: nothing is requested and the table stays empty.
  if (foundation::jsonString(dataDic_, "subjectid") != "0") loadData();
}

bool VoteCustomView::hasVoted() const { return voteDetailModel_ && voteDetailModel_->voted != 0; }

// A missing detail or a missing flag counts as single choice.
bool VoteCustomView::isMultiple() const { return voteDetailModel_ && voteDetailModel_->ismultiple.value_or("") == "1"; }

void VoteCustomView::loadData() {
  Json params = {{"uuid", device::Device::current().vendorIdentifier()}};
  // A host without a poll id still asks; the server then names the missing poll.
  if (dataDic_.contains("subjectid")) params["subjectid"] = foundation::jsonText(dataDic_["subjectid"]);
  // The callbacks hold the panel weakly, so a pending request does not keep a removed panel alive,
  // and a reply or error that comes after its end is dropped.
  std::weak_ptr<VoteCustomView> weak = std::static_pointer_cast<VoteCustomView>(shared_from_this());
  MobService::sharedInstance().requestWithInfo(
      params, kShowAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onShow(reply);
      },
      [weak](const std::string& error) {
        if (weak.lock()) AlertTool::showErrorHUD(error);
      });
}

// Replaces detail and options together, so the rows belong to the poll described in the header.
// infoArray_ gets its entries here, which means that a panel with options also has a detail model.
void VoteCustomView::takeDetail(const Json& data) {
  voteDetailModel_ = BaseModel::make<VDVoteDetailInfoModel>(data);
  infoArray_ = modelsFromArray<VOVoteOptionsModel>(voteDetailModel_->options);
}

void VoteCustomView::onShow(const ResponseModel& reply) {
  if (reply.code() != 0) {
    AlertTool::showErrorHUD(reply.refusalText());
    return;
  }
  infoArray_.clear();
  selectParaArray_.clear();
  if (reply.data().is_object()) {
    takeDetail(reply.data());
    // A fresh poll starts with nothing chosen, one "0" per option.
    selectParaArray_.assign(infoArray_.size(), "0");
  }
  const double header = voteDetailModel_ ? headerHeight(voteDetailModel_->subject.value_or(""),
                                                        voteDetailModel_->description.value_or(""), voteScreenWidth())
                                         : 0;
  // Heights are set before the reload, because the table asks for them while reloading.
  willVoteHeaderHeight_ = didVoteHeaderHeight_ = header;
  willVoteFooterHeight_ = kFooterHeight;
  // Reopens the one-time height report, as new options or a new state can change the table's
  // height.
  isDidResetTableViewHeight_ = false;
  voteTableView_->reloadData();
  if (voteDetailModel_ && voteDetailModel_->voted == 1) {
    // Results are fetched just when the poll allows them to be viewed; otherwise the voted panel
    // keeps its choice rows, marked from the server's selected field.
    if (voteDetailModel_->allowview.value_or("") == "1") {
      checkVoteResult();
      return;
    }
    voteTableView_->reloadData();
  }
  // No row will ever be displayed: the host learns the height of the header and footer now.
  if (infoArray_.empty()) reportHeight();
}

void VoteCustomView::checkVoteResult() {
  AlertTool::showHUD(std::string());
  Json params = {{"uuid", device::Device::current().vendorIdentifier()},
                 {"subjectid", voteDetailModel_ ? voteDetailModel_->subjectid.value_or("") : std::string()}};
  auto& users = UserService::sharedInstance();
  // The login token goes along just for a logged-in user; without it the request carries the
  // device id alone as identity.
  if (users.isLogin()) params["auth"] = users.auth().value_or("");
  std::weak_ptr<VoteCustomView> weak = std::static_pointer_cast<VoteCustomView>(shared_from_this());
  MobService::sharedInstance().requestWithInfo(
      params, kResultAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onResult(reply);
      },
      [weak](const std::string& error) {
        if (weak.lock()) AlertTool::showErrorHUD(error);
      });
}

void VoteCustomView::onResult(const ResponseModel& reply) {
  if (reply.code() != 0) {
    AlertTool::showErrorHUD(reply.refusalText());
    return;
  }
  // Takes down the progress display that checkVoteResult put up; the refusal branch above shows
  // its message instead.
  AlertTool::dismissHUD();
  infoArray_.clear();
  if (reply.data().is_object()) takeDetail(reply.data());
  // The choice list keeps one entry per option shown.
  selectParaArray_.resize(infoArray_.size(), "0");
  isDidResetTableViewHeight_ = false;
  voteTableView_->reloadData();
  if (infoArray_.empty()) reportHeight();
}

// Rows outside the choice list are ignored. In a multiple choice a tap toggles the row; in a
// single choice it moves the mark, and tapping the chosen row leaves it chosen.
void VoteCustomView::setVoteParaWithTag(int32_t row) {
  if (row < 0 || row >= static_cast<int32_t>(selectParaArray_.size())) return;
  std::string& entry = selectParaArray_[static_cast<size_t>(row)];
  if (isMultiple()) {
    if (entry == "1") {
      entry = "0";
    } else {
      const int64_t chosen = std::count(selectParaArray_.begin(), selectParaArray_.end(), "1");
      const std::string maxval = voteDetailModel_->maxval.value_or("");
      // Tested before a mark is added, and a tap adds at most one, so equality is enough. With
      // maxval "2" and two rows marked, a third tap shows the message and changes nothing, while
      // unmarking a row stays possible.
      if (chosen == foundation::integerValue(maxval)) {
        AlertTool::showErrorHUD("最多选择" + maxval + "项");
        return;
      }
      entry = "1";
    }
  } else if (entry != "1") {
    for (auto& other : selectParaArray_) other = "0";
    entry = "1";
  }
  voteTableView_->reloadData();
}

void VoteCustomView::commitTapped(ui::Control* sender) {
  // The host hears of the tap before the choice is checked, so this call does not mean that a vote
  // was sent. Without a sender the commit tag is passed.
  if (setButtonClick) setButtonClick(sender ? static_cast<int32_t>(sender->tag()) : static_cast<int32_t>(kCommitTag));
  commitVote();
}

void VoteCustomView::commitVote() {
  Json radio = Json::array();
  // Bounded by both arrays, so an index is valid in each. Options 0 and 2 marked out of three send
  // the ids of those two, in display order.
  for (size_t i = 0; i < infoArray_.size() && i < selectParaArray_.size(); ++i)
    if (selectParaArray_[i] == "1") radio.push_back(infoArray_[i]->optionid.value_or(""));
  if (radio.empty()) {
    AlertTool::showErrorHUD(kNothingChosenText);
    return;
  }
  const std::string minval = voteDetailModel_ ? voteDetailModel_->minval.value_or("") : std::string();
  // The minimum applies to multiple choice alone. With minval "2" and one row marked, the message
  // appears and nothing is sent.
  if (isMultiple() && static_cast<int64_t>(radio.size()) < foundation::integerValue(minval)) {
    AlertTool::showErrorHUD("最少选择" + minval + "项");
    return;
  }
  AlertTool::showHUD(std::string());
  Json params = {{"uuid", device::Device::current().vendorIdentifier()},
                 {"subjectid", voteDetailModel_->subjectid.value_or("")},
                 {"radio", radio}};
  auto& users = UserService::sharedInstance();
  if (users.isLogin()) params["auth"] = users.auth().value_or("");
  std::weak_ptr<VoteCustomView> weak = std::static_pointer_cast<VoteCustomView>(shared_from_this());
  MobService::sharedInstance().requestWithInfo(
      params, kPostAction, "POST",
      [weak](const ResponseModel& reply) {
        if (auto self = weak.lock()) self->onPosted(reply);
      },
      [weak](const std::string& error) {
        if (weak.lock()) AlertTool::showErrorHUD(error);
      });
}

void VoteCustomView::onPosted(const ResponseModel& reply) {
  if (reply.code() != 0) {
    sayRefusal(reply);
    return;
  }
  // The thanks stay up while the panel redraws in its voted state.
  AlertTool::showSuccessHUD(kThanksText);
  loadData();
}

// The voted text takes precedence over the kind of poll. A multiple choice names its limit, so
// maxval "3" ends in 最多选择3项; a flag other than "0" or "1" gives no hint.
std::string VoteCustomView::hintText() const {
  if (!voteDetailModel_) return {};
  if (voteDetailModel_->voted == 1) return "你已投过票";
  const std::string multiple = voteDetailModel_->ismultiple.value_or("");
  if (multiple == "1") return "此投票为多选,最多选择" + voteDetailModel_->maxval.value_or("") + "项";
  if (multiple == "0") return "此投票为单选";
  return {};
}

std::shared_ptr<ui::View> VoteCustomView::creatTableViewHeaderView() {
  const double w = voteScreenWidth();
  auto header = std::make_shared<ui::View>(ui::Rect(0, 0, w, willVoteHeaderHeight_));
  header->setBackgroundColor(ui::Color::white());
  if (!voteDetailModel_) return header;
  auto icon = std::make_shared<ui::ImageView>(ui::Rect(17, 0, 23, 21));
  icon->setImage(ui::Image::named("vote_tpicon.png"));
  header->addSubview(icon);
  const std::string title = "投票:" + voteDetailModel_->subject.value_or("");
  const std::string description = voteDetailModel_->description.value_or("");
  const double l = getTextHeight(title, kVoteTitleSize, w - 60);
  const double t = getTextHeight(description, kVoteDescSize, w - 60);
  // Line spacing is allowed for in proportion: two title lines measured at 46 get 46 / 23 * 7 = 14
  // more, 60 in all.
  auto titleLabel = std::make_shared<ui::Label>(ui::Rect(50, 0, w - 60, l + l / kVoteTitleLine * kVoteTitleSpacing));
  titleLabel->setFont(ui::Font::systemFont(kVoteTitleSize));
  titleLabel->setTextColor(ui::Color::rgb255(45, 45, 45));
  titleLabel->setNumberOfLines(0);
  titleLabel->setText(title);
  header->addSubview(titleLabel);
  auto descLabel = std::make_shared<ui::Label>(
      ui::Rect(50, titleLabel->frame().maxY() + kVoteTitleToDesc, w - 60, t + t / kVoteDescLine * kVoteDescSpacing));
  descLabel->setFont(ui::Font::systemFont(kVoteDescSize));
  descLabel->setTextColor(ui::Color::rgb255(102, 102, 102));
  descLabel->setNumberOfLines(0);
  descLabel->setText(description);
  header->addSubview(descLabel);
  auto hint =
      std::make_shared<ui::Label>(ui::Rect(50, descLabel->frame().maxY() + kVoteDescToHint, w - 50, kVoteHintHeight));
  hint->setFont(ui::Font::systemFont(12));
  hint->setTextColor(ui::Color::rgb255(63, 92, 169));
  hint->setText(hintText());
  header->addSubview(hint);
  return header;
}

std::shared_ptr<ui::View> VoteCustomView::creatTableViewFooterView() {
  const double w = voteScreenWidth();
  // Zero height here pairs with the 0 that tableViewHeightForFooterInSection returns in the same
  // two cases, so no commit button is offered before loading or after voting.
  if (!voteDetailModel_ || hasVoted()) return std::make_shared<ui::View>(ui::Rect(0, 0, w, 0));
  auto footer = std::make_shared<ui::View>(ui::Rect(0, 0, w, kFooterHeight));
  footer->setBackgroundColor(ui::Color::white());
  // A new button is made for each footer the table asks for, and commitButton_ refers to the
  // latest.
  commitButton_ = std::make_shared<ui::Button>(ui::Rect(50, 20, 80, 30));
  commitButton_->setTitle(std::string("提交"), ui::ControlStateNormal);
  commitButton_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  commitButton_->titleLabel().setFont(ui::Font::systemFont(17));
  commitButton_->setTag(kCommitTag);
  commitButton_->layer().cornerRadius = 15;
  commitButton_->setClipsToBounds(true);
  // Any status but 1 draws the button grey and deaf to taps.
  const bool open = voteDetailModel_->status == 1;
  commitButton_->setBackgroundColor(open ? ui::Color::rgb255(230, 74, 70) : ui::Color::rgb255(191, 190, 191));
  commitButton_->setUserInteractionEnabled(open);
  commitButton_->addTarget(this, &VoteCustomView::commitTapped, ui::ControlEventTouchUpInside);
  footer->addSubview(commitButton_);
  return footer;
}

int64_t VoteCustomView::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(infoArray_.size());
}

ui::TableViewCellRef VoteCustomView::tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  const size_t row = static_cast<size_t>(path.row);
  const VOVoteOptionsModel& option = *infoArray_[row];
  if (hasVoted() && voteDetailModel_->allowview.value_or("") == "1") {
    auto cell = table.dequeueReusableCellWithIdentifier(DidFinishVoteTableViewCell::kReuseIdentifier);
    // If the dequeued cell is not a result cell, control falls through to the choice cell below,
    // so the row still shows its option.
    if (auto* result = dynamic_cast<DidFinishVoteTableViewCell*>(cell.get())) {
      result->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
      result->reSetCellWith(infoArray_, palette(), path);
      return cell;
    }
  }
  auto cell = table.dequeueReusableCellWithIdentifier(WillVoteTableViewCell::kReuseIdentifier);
  if (!cell) cell = std::make_shared<WillVoteTableViewCell>();
  if (auto* choice = dynamic_cast<WillVoteTableViewCell*>(cell.get())) {
    choice->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // After voting the mark comes from the server's record; before it, from the local choice list.
    const bool chosen = hasVoted() ? foundation::integerValue(option.selected.value_or("0")) == 1
                                   : row < selectParaArray_.size() && selectParaArray_[row] == "1";
    const bool multipleLook =
        voteDetailModel_ && foundation::integerValue(voteDetailModel_->ismultiple.value_or("0")) != 0;
    choice->show(option.option.value_or(""), multipleLook, chosen);
  }
  return cell;
}

double VoteCustomView::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  const double w = voteScreenWidth();
  const std::string text = infoArray_[static_cast<size_t>(path.row)]->option.value_or("");
  // The voted look measures a wider text with more room around it: an option 22 high at both
  // widths takes 62 points instead of 42. The panel's height can therefore change once the vote is
  // in.
  return hasVoted() ? getTextHeight(text, 18, w - 60) + 40 : getTextHeight(text, 18, w - 90) + 20;
}

double VoteCustomView::tableViewHeightForHeaderInSection(ui::TableView&, int64_t) { return willVoteHeaderHeight_; }

double VoteCustomView::tableViewHeightForFooterInSection(ui::TableView&, int64_t) {
  return !voteDetailModel_ || hasVoted() ? 0 : willVoteFooterHeight_;
}

std::shared_ptr<ui::View> VoteCustomView::tableViewViewForHeaderInSection(ui::TableView&, int64_t) {
  return creatTableViewHeaderView();
}

std::shared_ptr<ui::View> VoteCustomView::tableViewViewForFooterInSection(ui::TableView&, int64_t) {
  return creatTableViewFooterView();
}

void VoteCustomView::tableViewWillDisplayCell(ui::TableView& table, ui::TableViewCell&, const ui::IndexPath& path) {
  auto visible = table.indexPathsForVisibleRows();
  // The last visible row serves as the sign that the table has filled itself; earlier rows are
  // passed over.
  if (visible.empty() || !(visible.back().row == path.row && visible.back().section == path.section)) return;
  if (!isDidResetTableViewHeight_ && loadFinishClickBlock) {
    // Set before posting, because reportHeight reloads the table and brings this method round
    // again; without the flag each report would trigger the next.
    isDidResetTableViewHeight_ = true;
    // Resized and reloaded once the table has finished showing its rows.
    std::weak_ptr<VoteCustomView> weak = std::static_pointer_cast<VoteCustomView>(shared_from_this());
    foundation::RunLoop::main().post([weak] {
      if (auto self = weak.lock()) self->reportHeight();
    });
  }
  // Also set when the host has given no block, so loadFinishClickBlock has to be in place before
  // the last row appears, or the report waits for the next reply.
  isDidResetTableViewHeight_ = true;
}

void VoteCustomView::reportHeight() {
  if (!loadFinishClickBlock) return;
  // Read once, so the host and the table's own frame get the same height. The reload afterwards
  // lets the table fill the resized frame. Without a host block the table keeps its frame.
  const double height = voteTableView_->contentSize().height;
  loadFinishClickBlock(height);
  voteTableView_->setFrame(ui::Rect(0, 0, voteScreenWidth(), height));
  voteTableView_->reloadData();
}

void VoteCustomView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, false);
  // Taps do nothing until a detail has arrived, nor while its status is 0.
  if (!voteDetailModel_ || voteDetailModel_->status == 0) return;
  setVoteParaWithTag(static_cast<int32_t>(path.row));
}
