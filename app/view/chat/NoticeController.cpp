/*
 * Fetches the notices of one channel, shows them in a table and plays voice notices on tap.
 * Loading the view sends the first request and the pull-down header sends later ones; a good reply
 * goes through handleReply, which grows datas_ and reloads the table. The table methods read
 * datas_ by row, and a tap finds its notice again through the row number kept in the cell's tag.
 * The page must be owned by a shared_ptr before its view loads, since loadData takes a weak
 * reference from it.
 */
#include "view/chat/NoticeController.h"

#include "lib/DataCenter/ResponseModel.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "service/message/HiDownLoadManager.h"
#include "service/message/HiLocalFilePathManager.h"
#include "view/chat/AudioRecordPlay.h"
#include "view/chat/HiImageView.h"
#include "view/chat/HibubbleMessageCell.h"
#include "view/common/AlertTool.h"
#include "view/common/PageTableInterface.h"
#include "view/common/ScreenRegistration.h"
#include "view/common/ScrollViewRefresh.h"

#include "platform/foundation/Paths.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

NoticeController::NoticeController() : ui::ViewController(kInterfaceFile) {}

NoticeController::~NoticeController() = default;

void NoticeController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  datas_.clear();
  // The channel is copied into the request here, so setChannel has to be called before the view
  // loads; a later call leaves the requests unchanged.
  param_ = {{"channel", channel_}};
  if (auto table = tableView.lock()) {
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    addHeaderWithTarget(*table, this, &NoticeController::loadData);
  }
  loadData();
}

void NoticeController::loadData() {
  // With rows present, the request carries the id of the top row as its reference point. While the
  // list is still empty, as after a first reply without notices, it goes out without these two
  // keys.
  if (!datas_.empty()) {
    param_["fmid"] = datas_.front()->fm_id.value_or("");
    param_["order"] = "desc";
  }
  std::weak_ptr<NoticeController> weak = std::static_pointer_cast<NoticeController>(shared_from_this());
  FunService::sharedInstance().requestWithInfo(
      param_, kAction, "POST",
      [weak](const ResponseModel& response) {
        if (auto page = weak.lock()) page->handleReply(response);
      },
      [weak](const std::string&) {
        auto page = weak.lock();
        if (!page) return;
        if (auto table = page->tableView.lock()) headerEndRefreshing(*table);
      });
}

void NoticeController::handleReply(const ResponseModel& response) {
  auto table = tableView.lock();
  // Ended before the code is checked, so a refused request also stops the header.
  if (table) headerEndRefreshing(*table);
  if (response.code() != 0) {
    AlertTool::showMessage(response.refusalText());
    return;
  }
  const Json& data = response.data();
  // Points into the response instead of copying, so it is valid only while this method runs. A
  // missing or non-array list adds no rows.
  const Json* list = data.is_object() && data.contains("data") ? &data["data"] : nullptr;
  if (list && list->is_array()) {
    std::vector<std::shared_ptr<FMMessageModel>> received;
    for (const auto& item : *list)
      if (item.is_object()) received.push_back(BaseModel::make<FMMessageModel>(item));
    // The first batch is stored reversed, later ones in reply order. For example, ids 1, 2, 3
    // become 3, 2, 1; the next request carries fmid 3, and a reply of 5, 4 gives 5, 4, 3, 2, 1.
    if (datas_.empty())
      datas_.assign(received.rbegin(), received.rend());
    else
      datas_.insert(datas_.begin(), received.begin(), received.end());
  }
  if (table) table->reloadData();
}

unsigned NoticeController::mediaTypeOf(const FMMessageModel& notice) {
  return notice.isVoice() ? HibubbleMessageCell::Voice : HibubbleMessageCell::Text;
}

// Voice gives a number and text a string, so the media type must be checked before the result is
// read as a string.
Json NoticeController::contentOf(const FMMessageModel& notice) {
  if (notice.isVoice()) return kVoiceSeconds;
  return notice.fm_message.value_or("");
}

int64_t NoticeController::tableViewNumberOfRowsInSection(ui::TableView&, int64_t) {
  return static_cast<int64_t>(datas_.size());
}

double NoticeController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= static_cast<int64_t>(datas_.size())) return 0;
  const auto& notice = *datas_[static_cast<size_t>(path.row)];
  return HibubbleMessageCell::neededSizeForContent(mediaTypeOf(notice), contentOf(notice)).height + 64;
}

ui::TableViewCellRef NoticeController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= static_cast<int64_t>(datas_.size())) return std::make_shared<ui::TableViewCell>();
  const auto& notice = *datas_[static_cast<size_t>(path.row)];
  const unsigned media = mediaTypeOf(notice);
  const Json content = contentOf(notice);
  auto cell = std::dynamic_pointer_cast<HibubbleMessageCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
  if (!cell) cell = HibubbleMessageCell::create(HibubbleMessageCell::Incoming, true, media, content, kReuseIdentifier);
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // onBubbleViewTap reads the row back from this tag, so it has to be renewed whenever a cell is
  // reused.
  cell->setTag(path.row);
  cell->configCellWithBubbleType(HibubbleMessageCell::Incoming, true, media, content,
                                 tableViewHeightForRowAtIndexPath(table, path));
  cell->setBackgroundColor(table.backgroundColor());
  if (media == HibubbleMessageCell::Voice)
    cell->setContentAudio(content);
  else
    cell->setContentText(content.get<std::string>());
  std::weak_ptr<NoticeController> weak = std::static_pointer_cast<NoticeController>(shared_from_this());
  cell->addTapWithTarget(
      [weak](ui::TapGestureRecognizer& tap) {
        if (auto page = weak.lock()) page->onBubbleViewTap(tap);
      },
      path.row);
  cell->setSendName("");
  cell->setRecvTime(notice.fm_time.value_or(""));
  return cell;
}

void NoticeController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  table.deselectRow(path, true);
}

void NoticeController::onBubbleViewTap(ui::TapGestureRecognizer& recognizer) {
  auto* cell = dynamic_cast<HibubbleMessageCell*>(recognizer.view());
  if (!cell) return;
  const int64_t row = cell->tag();
  if (row < 0 || row >= static_cast<int64_t>(datas_.size())) return;
  const auto notice = datas_[static_cast<size_t>(row)];
  auto* bubble = cell->bubbleView();
  if (!notice->isVoice() || !bubble || !bubble->frame().contains(recognizer.locationInView(cell))) return;

  auto& player = AudioRecordPlay::sharedInstance();
  std::shared_ptr<HiImageView> wave = cell->wave();
  // While a recording plays, a tap on a voice bubble just stops it; starting another takes a
  // further tap.
  if (player.isPlaying()) {
    player.stopPlay();
    if (wave) wave->stopAnimating();
    return;
  }
  // The file name is the MD5 of the voice notice's message, which is also its download address, so
  // a later tap finds the stored file without a new download.
  const std::string name = FunService::sharedInstance().stringFromMD5(notice->fm_message.value_or("")).value_or("");
  auto& files = HiLocalFilePathManager::sharedInstance();
  const std::string relative = files.hiMessageAudioFilePath(name);
  // Holds the wave by shared_ptr, so it stays alive while a download is pending.
  auto play = [wave](const std::string& fullPath) {
    if (wave) wave->startAnimating();
    AudioRecordPlay::sharedInstance().play(fullPath, 1);
    AudioRecordPlay::sharedInstance().setDelegate(wave);
  };
  if (foundation::paths::exists(files.getFullPath(relative))) {
    play(files.getFullPath(relative));
    return;
  }
  // The HUD covers the download and both outcomes dismiss it; playback starts only if a file name
  // comes back.
  AlertTool::showHUD(std::string());
  HiDownLoadManager::sharedInstance().downloadByUrl(
      notice->fm_message.value_or(""), 3, name,
      [play](const std::optional<std::string>& fileName) {
        AlertTool::dismissHUD();
        if (fileName) play(HiLocalFilePathManager::sharedInstance().getFullPath(*fileName));
      },
      [](const std::string&) { AlertTool::dismissHUD(); });
}

TVAPP_INTERFACE_REGISTRATIONS(NoticeController) {
  registerScreen<NoticeController>();
  // The interface file: one table filling the page.
  ui::Nib::registerBuilder(NoticeController::kInterfaceFile, pageTableInterface<NoticeController>);
}
