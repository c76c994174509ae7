/*
 * Keeps a user's manuscripts and their file records in the default object store and carries each
 * manuscript from composing to posted, failed or sent. Changes are made on the store's objects and
 * reach disk through a save, at once or on a later turn of the main run loop. Callbacks that need
 * the service check alive_ first, since they may run after it has ended. Posts awaiting an answer
 * are tracked twice: as a saved status, which survives a restart, and in postsInFlight_, which
 * does not; comparing the two reveals a post whose answer was lost.
 */
#include "service/ftp/ActivitiesStoreService.h"

#include "lib/DataCenter/UserNotice.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/class/userService/UserService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/store/ObjectStore.h"

#include <filesystem>

namespace {

store::ObjectStore& activitiesStore() { return store::ObjectStore::defaultStore(); }

// A failed save is only logged, so callers continue as if it had worked.
void saveActivitiesStore() {
  if (auto saved = activitiesStore().saveAndWait(); !saved)
    foundation::log::error("the submissions could not be saved: " + saved.error());
}

// Without a user the query gets a default-constructed value, not empty text.
store::Value userIdValue(const std::optional<std::string>& userId) {
  return userId ? store::Value(*userId) : store::Value();
}

// A relative path that stays inside the media folder.
bool isInsideMediaFolder(const std::string& relative) {
  // An empty path joined to the media folder would name the folder itself.
  if (relative.empty()) return false;
  // Whole components are compared: "a/../b" is refused, while "a..b/c" passes.
  for (const auto& part : foundation::split(relative, "/"))
    if (part == "..") return false;
  return true;
}

}  // namespace

// Missing user information, a missing id and an empty id all give nullopt, so callers have one
// signed-out case to handle.
std::optional<std::string> ActivitiesStoreService::userIdOf(UserService& users) {
  auto info = users.userInfo();
  if (!info || !info->userid || info->userid->empty()) return std::nullopt;
  return info->userid;
}

std::string ActivitiesStoreService::mediaFolder() { return NetService::getFilePath(""); }

int64_t ActivitiesStoreService::newStamp() {
  int64_t now = static_cast<int64_t>(foundation::Clock::current().now() * 1'000'000);
  if (now <= lastStamp_) now = lastStamp_ + 1;
  lastStamp_ = now;
  return now;
}

// The result is empty when the store could not create the object, so callers must test it. The
// time is in whole seconds, unlike newStamp().
ActivitesStoreModel ActivitiesStoreService::createActivities() {
  ActivitesStoreModel manuscript(activitiesStore().create(ActivitesStoreModel::entity()));
  if (!manuscript) return manuscript;
  manuscript.setUserId(currentUserId());
  manuscript.setStatus(ActivitesStoreModel::kComposing);
  manuscript.setTime(static_cast<int64_t>(foundation::Clock::current().now()));
  saveActivitiesStore();
  return manuscript;
}

// Leaves out kActivitySent and other users' manuscripts. A failed read is logged and looks the
// same to the caller as having no manuscripts.
std::vector<ActivitesStoreModel> ActivitiesStoreService::fetchAll() {
  std::vector<ActivitesStoreModel> manuscripts;
  auto found = activitiesStore().findAll(
      ActivitesStoreModel::entity(),
      store::Predicate::in("status", {store::Value(int64_t{ActivitesStoreModel::kComposing}),
                                      store::Value(int64_t{ActivitesStoreModel::kPosted}),
                                      store::Value(int64_t{ActivitesStoreModel::kActivityFailed}),
                                      store::Value(int64_t{ActivitesStoreModel::kPostUnanswered})}) &&
          store::Predicate::equal("userId", userIdValue(currentUserId())),
      {{"time", false}});
  if (!found) {
    foundation::log::error("the manuscripts could not be read: " + found.error());
    return manuscripts;
  }
  for (auto& object : *found) manuscripts.emplace_back(object);
  return manuscripts;
}

// Picks the first manuscript in fetchAll()'s order that can be taken up again, or returns an empty
// one. The loop runs on after a match so that blank manuscripts further along are still cleared
// out.
ActivitesStoreModel ActivitiesStoreService::keptManuscript() {
  ActivitesStoreModel kept;
  bool removed = false;
  for (auto& manuscript : fetchAll()) {
    if (manuscript.status() == ActivitesStoreModel::kPostUnanswered) {
      // An unanswered post whose id is still in flight may yet be answered, so it is not offered
      // for editing.
      if (!kept && !postsInFlight_.contains(manuscript.object()->objectId())) kept = manuscript;
      continue;
    }
    if (manuscript.status() != ActivitesStoreModel::kComposing) continue;
    // Blank means no title, no content and no files; a chosen category alone does not keep a
    // manuscript.
    if (manuscript.title().value_or("").empty() && manuscript.content().value_or("").empty() &&
        manuscript.relationship().empty()) {
      activitiesStore().remove(manuscript.object());
      removed = true;
      continue;
    }
    if (!kept) kept = manuscript;
  }
  if (removed) saveActivitiesStore();
  return kept;
}

ActivitiesStoreService::~ActivitiesStoreService() {
  alive_.end();
  // A save queued for the next turn is not lost when the application ends first.
  if (saveQueued_) saveActivitiesStore();
}

void ActivitiesStoreService::storeChange() { saveActivitiesStore(); }

// Gathers the changes of one turn into a single save: three calls before the loop turns post one
// task.
void ActivitiesStoreService::storeChangeSoon() {
  if (saveQueued_) return;
  saveQueued_ = true;
  foundation::RunLoop::main().post([alive = alive_.ref()] {
    auto* self = alive.get();
    if (!self) return;
    // Cleared before saving, so a request made from then on queues a new save.
    self->saveQueued_ = false;
    self->storeChange();
  });
}

// Call this before sending the post, then call the returned function with the outcome. The
// unanswered status is saved first, so a program that ends while waiting leaves 5 in the row; the
// answer turns it into 2 when posted, or back to 1 when not.
std::function<void(bool posted)> ActivitiesStoreService::postStarted(const ActivitesStoreModel& manuscript) {
  // The caller still gets a callable function, which does nothing.
  if (!manuscript || manuscript.isDeleted()) return [](bool) {};
  const int64_t id = manuscript.object()->objectId();
  postsInFlight_.insert(id);
  ActivitesStoreModel(manuscript).setStatus(ActivitesStoreModel::kPostUnanswered);
  saveActivitiesStore();
  return [this, alive = alive_.ref(), manuscript, id](bool posted) {
    if (!alive.holds()) return;
    // Comes before the deletion check, so a manuscript deleted while waiting does not leave its id
    // in the set.
    postsInFlight_.erase(id);
    if (manuscript.isDeleted()) return;
    ActivitesStoreModel(manuscript).setStatus(posted ? ActivitesStoreModel::kPosted : ActivitesStoreModel::kComposing);
    saveActivitiesStore();
  };
}

// Deleted records are skipped, so the result can be shorter than the input and positions need not
// match.
std::vector<FileUploadModelRef> ActivitiesStoreService::convertUploadModel(
    const std::vector<UploadFileStoreModel>& records) {
  std::vector<FileUploadModelRef> models;
  for (const auto& record : records) {
    if (record.isDeleted()) continue;
    auto model = std::make_shared<FileUploadModel>();
    model->fileName = record.fileName();
    model->filePath = record.filePath();
    model->taskId = record.taskId();
    model->fileType = record.fileType();
    model->status = record.status();
    model->fileSize = record.fileSize();
    models.push_back(std::move(model));
  }
  return models;
}

// Does not save; the caller must. The listener hears once, with all the collected task ids, after
// the records are removed.
void ActivitiesStoreService::deleteRecords(const std::vector<UploadFileStoreModel>& records) {
  std::vector<std::string> taskIds;
  for (const auto& record : records) {
    if (record.isDeleted()) continue;
    // Read before the removal below, while the record still holds its fields.
    if (auto taskId = record.taskId()) taskIds.push_back(*taskId);
    activitiesStore().remove(record.object());
  }
  if (recordsRemoved_ && !taskIds.empty()) recordsRemoved_(taskIds);
}

// Removes the records of type 2 only; nothing here touches the recordings on disk.
void ActivitiesStoreService::removeAllVideos(const ActivitesStoreModel& manuscript) {
  if (manuscript.isDeleted()) return;
  std::vector<UploadFileStoreModel> videos;
  for (auto& record : manuscript.relationship())
    if (record.fileType() == 2) videos.push_back(record);
  deleteRecords(videos);
  // Saved after the caller's current work, which goes on to attach the new recording.
  foundation::RunLoop::main().post([] { saveActivitiesStore(); });
}

// Files go first because their paths are read from the records. Errors land in ec and are ignored,
// so a file already gone does not keep the records from being removed.
void ActivitiesStoreService::removeManuscriptAndFiles(const ActivitesStoreModel& manuscript) {
  if (manuscript.isDeleted()) return;
  namespace fs = std::filesystem;
  const fs::path media = mediaFolder();
  auto records = manuscript.relationship();
  for (const auto& record : records) {
    const std::string filePath = record.filePath().value_or("");
    std::error_code ec;
    if (record.fileType() == 1) {
      if (isInsideMediaFolder(filePath)) fs::remove(media / filePath, ec);
    } else if (record.fileType() == 2) {
      // For example, "videos/123/clip.mp4" gives three parts and removes the folder videos/123,
      // while "videos/clip.mp4" gives two and removes nothing.
      auto parts = foundation::split(filePath, "/");
      // Only the recording's own folder inside videoDirectory goes, never videoDirectory itself.
      if (parts.size() >= 3 && isInsideMediaFolder(filePath) && !parts[0].empty() && !parts[1].empty())
        fs::remove_all(media / parts[0] / parts[1], ec);
    }
  }
  deleteRecords(records);
  activitiesStore().remove(manuscript.object());
  saveActivitiesStore();
}

void ActivitiesStoreService::sendManuscript(const ActivitesStoreModel& manuscript) {
  if (manuscript.isDeleted()) return;
  Json params = Json::object();
  auto records = manuscript.relationship();
  // With no records the "files" key is left out rather than sent as an empty array.
  if (!records.empty()) {
    Json files = Json::array();
    for (const auto& record : records)
      files.push_back(
          {{"filepath", record.remoteFilePath().value_or("")}, {"filesize", record.fileSize()}, {"description", ""}});
    params["files"] = std::move(files);
  }
  // Captures the manuscript and not the service, so it still works after the service has ended.
  // The status changes on a later turn, hence the second deletion check.
  auto markFailed = [manuscript] {
    foundation::RunLoop::main().post([manuscript] {
      if (manuscript.isDeleted()) return;
      ActivitesStoreModel(manuscript).setStatus(ActivitesStoreModel::kActivityFailed);
      saveActivitiesStore();
    });
  };
  shot_.requestWithInfo(
      params, "api/activity/create", "POST",
      [this, alive = alive_.ref(), manuscript, markFailed](const ResponseModel& response) {
        // A reply that comes after the service has ended with its application is dropped.
        if (!alive.holds()) return;
        if (response.code() == 0) {
          ActivitesStoreModel sent = manuscript;
          sent.setStatus(ActivitesStoreModel::kActivitySent);
          // The title has to be read here, before the manuscript is removed.
          notices_.message(foundation::replaceAll("上传活动:\"%@\"成功", "%@", sent.title().value_or("")));
          removeManuscriptAndFiles(sent);
          // Posted after the removal is saved, so a list that reloads on it no longer finds the
          // manuscript.
          foundation::NotificationCenter::defaultCenter().post(kReLoadActivitiesListNotification);
        } else {
          notices_.message(response.message().value_or(""));
          markFailed();
        }
      },
      // The notices outlive the request services' requests, this service perhaps not.
      [&notices = notices_, markFailed](const std::string& error) {
        notices.message(error);
        markFailed();
      });
}
