/*
 * Keeps a list of unfinished upload records in step with an FTP request queue, with the task id as
 * the link between the two. Calls from the screens mostly post their work to a later main-loop
 * turn, where a record is found or made, a request is queued for it and the queue is started. The
 * queue calls back with progress, completion or failure; the delegate hears first and the record
 * follows. A file counts as done after the submissions service has acknowledged it, not when the
 * transfer ends. The queue exists once an account is stored, so records can pile up before it
 * does.
 */
#include "service/ftp/FTPService.h"

#include "lib/DataCenter/NotificationNames.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "service/ftp/ActivitiesStoreService.h"
#include "service/ftp/FtpAccount.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/Keychain.h"
#include "platform/store/ObjectStore.h"

#include <cstdio>
#include <ctime>

namespace {

// The password stands in the account log lines only as this.
constexpr const char* kMaskedPassword = "******";

// These numbers are stored in the records, and loadUnfinishedTasks() queries 1, 2 and 3 as
// literals, so renumbering would misread existing data. A manuscript's own status is a separate
// scale: 5 there means a post without an answer, here a failed upload.
enum TaskStatus : int32_t { kWaiting = 1, kUploading = 2, kPaused = 3, kDone = 4, kFailed = 5 };

store::ObjectStore& uploadStore() { return store::ObjectStore::defaultStore(); }

// A failed save is logged and not passed on, so callers carry on with the values they have just
// set.
void saveUploadStore() {
  if (auto saved = uploadStore().saveAndWait(); !saved)
    foundation::log::error("the upload tasks could not be saved: " + saved.error());
}

// Whole seconds, the fraction cut off: 100.9 becomes 100. Record times and the expiry check both
// use it.
int64_t ftpClockSeconds() { return static_cast<int64_t>(foundation::Clock::current().now()); }

std::string taskLine(const char* what, const std::string& taskId, const std::string& remotePath) {
  return std::string("----FTP ") + what + " taskId:" + taskId + " remoteFilePath:" + remotePath;
}

}  // namespace

// The order matters. The user is noted first, because userChanged() compares against it. Leftovers
// of an account without a user go before the test for FTPUserName, or a queue could be built from
// them. Loaded tasks are listed but not started here.
FTPService::FTPService(ActivitiesStoreService& activities, ShotService& shot) : activities_(activities), shot_(shot) {
  loadedUserId_ = activities_.currentUserId();
  forgetAccountLeftWithoutUser(loadedUserId_);
  // Without a stored state networkState_ stays empty, so the first report counts as a change
  // whatever its value, 0 included.
  if (auto& defaults = foundation::UserDefaults::standard(); defaults.hasKey("NetStatusKey"))
    networkState_ = defaults.integerForKey("NetStatusKey");
  loadUnfinishedTasks();
  if (foundation::UserDefaults::standard().stringForKey("FTPUserName")) makeOrResetQueue(false);
  // The observers and the handler hold a weak reference rather than `this`, so a notification
  // arriving during or after destruction finds nothing to call.
  auto& center = foundation::NotificationCenter::defaultCenter();
  auto alive = alive_.ref();
  observers_.push_back(center.addObserver(
      notifications::kNetStatusChangeNotification,
      [alive](const foundation::Notification& note) {
        if (auto* self = alive.get(); self && note.object.is_number()) self->networkChange(note.object.get<int64_t>());
      },
      this));
  observers_.push_back(center.addObserver(
      notifications::kUserInfoChangeNotification,
      [alive](const foundation::Notification&) {
        if (auto* self = alive.get()) self->userChanged();
      },
      this));
  // When the store service deletes records by itself, their requests must be cancelled here too,
  // or the queue would go on sending files whose records are gone.
  activities_.setRecordsRemovedHandler([alive](const std::vector<std::string>& taskIds) {
    if (auto* self = alive.get()) self->forgetTasks(taskIds);
  });
}

// The weak references end first, so nothing below can lead back into a half-destroyed service. The
// queue was given `this` as its delegate and is therefore destroyed here, while the other members
// still exist.
FTPService::~FTPService() {
  alive_.end();
  auto& center = foundation::NotificationCenter::defaultCenter();
  for (auto& token : observers_) center.removeObserver(token);
  activities_.setRecordsRemovedHandler(nullptr);
  // The running transfer stops without a word: its record keeps its status for the next start.
  requestsManager_.reset();
}

// Work is posted even when the caller is already on the main thread, so callers must not expect
// records or requests to have changed on return. Anything the work needs has to be captured by
// value, as the caller's frame is gone by then.
void FTPService::later(std::function<void(FTPService&)> work) {
  auto alive = alive_.ref();
  foundation::RunLoop::main().post([alive, work = std::move(work)] {
    if (auto* self = alive.get()) work(*self);
  });
}

void FTPService::loadUnfinishedTasks() {
  // Cleared before the read, so a failed query leaves an empty list and not the previous user's
  // tasks.
  unfinishedTasks_.clear();
  const auto userId = activities_.currentUserId();
  // Failed records (5) are left out and come back through resumeManuscript(). With nobody signed
  // in the query compares userId with a null value, which is also what createRecord() stores in
  // that case.
  auto found = uploadStore().findAll(
      UploadFileStoreModel::entity(),
      store::Predicate::in("status", {store::Value(int64_t{1}), store::Value(int64_t{2}), store::Value(int64_t{3})}) &&
          store::Predicate::equal("userId", userId ? store::Value(*userId) : store::Value()));
  if (!found) {
    foundation::log::error("the upload tasks could not be read: " + found.error());
    return;
  }
  for (auto& object : *found) unfinishedTasks_.emplace_back(object);
}

std::optional<std::string> FTPService::storedPassword() {
  return store::Keychain::shared().password(kKeychainService, kPasswordAccount);
}

// User name and address are both required. A missing password does not make the account absent: it
// becomes an empty string.
std::optional<FTPService::Account> FTPService::account() const {
  auto& defaults = foundation::UserDefaults::standard();
  auto userName = defaults.stringForKey("FTPUserName");
  auto url = defaults.stringForKey("FTPUrl");
  if (!userName || !url) return std::nullopt;
  return Account{*userName, storedPassword().value_or(""), *url};
}

// With `reset` and an existing queue the credentials are replaced in place, so requests already
// queued are kept. Otherwise a new queue takes the place of the old one. Without a stored account
// nothing changes.
void FTPService::makeOrResetQueue(bool reset) {
  auto current = account();
  if (!current) return;
  if (reset && requestsManager_) {
    requestsManager_->setHost(current->url);
    requestsManager_->setUserName(current->userName);
    requestsManager_->setPassword(current->password);
    foundation::log::info("----FTP 管理器重置账户信息 " + current->url + " " + current->userName + " " +
                          kMaskedPassword + "-----");
    return;
  }
  requestsManager_ = std::make_unique<net::FtpRequestQueue>(current->url, current->userName, current->password, this);
  foundation::log::info("----FTP 管理器初始化 " + current->url + " " + current->userName + " " + kMaskedPassword +
                        "-----");
}

void FTPService::ftpAccount() {
  MAIN_THREAD_ONLY();
  foundation::log::info("----获取FTP账号信息 开始-----");
  auto alive = alive_.ref();
  // Captures nothing of the service, so a failure that arrives after the service has ended can
  // still be logged.
  auto failed = [](const std::string& why) {
    foundation::log::error("----获取FTP账号信息  结束 失败 业务信息:" + why + " -----");
  };
  shot_.modelRequestWithInfo(
      Json::object(), "api/common/ftpaccount", "POST", modelClass<FtpAccount>(),
      [alive, failed](const ResponseModel& response) {
        if (response.code() != 0) return failed(response.message().value_or(""));
        auto model = response.model<FtpAccount>();
        // User name and server are the minimum; port, expiry and password may be absent. Returning
        // here leaves the previously stored account untouched.
        if (!model || !model->ftp_username || !model->ftp_server) return failed("the reply carries no account");
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setString("FTPUserName", *model->ftp_username);
        // Server and port are joined into the one address the queue takes: "host" and "21" give
        // "host:21".
        defaults.setString("FTPUrl", *model->ftp_server + ":" + model->ftp_port.value_or(""));
        // An old expiry must not outlive its account, or tryUpdateFtpAccount() would judge the new
        // one by the old one's time.
        if (model->ftp_expire)
          defaults.setString("FTPExpire", *model->ftp_expire);
        else
          defaults.removeObjectForKey("FTPExpire");
        // The password lives in the keychain only; one an earlier version left in the defaults goes.
        defaults.removeObjectForKey("FTPPassword");
        defaults.synchronize();
        // Has to come before the queue is updated below, because makeOrResetQueue() reads the
        // password back from the keychain.
        if (!store::Keychain::shared().setPassword(kKeychainService, kPasswordAccount,
                                                   model->ftp_password.value_or("")))
          foundation::log::error("---- FTP密码未能保存到钥匙串----");
        if (auto* self = alive.get()) {
          FTPService& service = *self;
          service.makeOrResetQueue(service.requestsManager_ != nullptr);
        }
        foundation::log::info("----获取FTP账号信息 结束 成功！-----");
      },
      failed);
}

// An expiry below 1 counts as unknown and triggers nothing. With an expiry of 10000, the account
// is fetched at 8200 (1800 seconds left) but not yet at 8199 (1801 left).
void FTPService::tryUpdateFtpAccount() {
  const int64_t expire = foundation::UserDefaults::standard().integerForKey("FTPExpire");
  if (expire < 1) return;
  const int64_t now = ftpClockSeconds();
  if (now > expire || expire - now <= kExpiryMargin) ftpAccount();
}

// A file "a.jpg" created on 5 March 2024 local time gives "uploads/file/2024/0305/a.jpg". The same
// second can fall on another day in another time zone, so the path is worked out once and kept in
// the record instead of being computed again.
std::string FTPService::remoteFilePath(int64_t createdAt, const std::string& fileName) {
  const std::time_t when = static_cast<std::time_t>(createdAt);
  std::tm local{};
  localtime_r(&when, &local);
  char folder[32];
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  std::snprintf(folder, sizeof folder, "%4ld/%02d%02d/", static_cast<long>(local.tm_year + 1900), local.tm_mon + 1,
                local.tm_mday);
  return std::string("uploads/file/") + folder + fileName;
}

std::string FTPService::createRemoteFilePath(const UploadFileStoreModel& record) const {
  return remoteFilePath(record.time(), record.fileName().value_or(""));
}

// Deleted records are skipped before their task id is read, since the list may still hold them
// until forgetTasks() runs. The index holds only until the list next changes.
std::optional<size_t> FTPService::indexOfTask(const std::string& taskId) const {
  for (size_t i = 0; i < unfinishedTasks_.size(); ++i)
    if (!unfinishedTasks_[i].isDeleted() && unfinishedTasks_[i].taskId() == taskId) return i;
  return std::nullopt;
}

// The copy stands for the same stored object, which callers rely on: they set the status through
// it and then save the store.
std::optional<UploadFileStoreModel> FTPService::getModel(const std::string& taskId) const {
  if (auto index = indexOfTask(taskId)) return unfinishedTasks_[*index];
  return std::nullopt;
}

// Returns an empty record when the store cannot create one; nothing is listed then, and callers
// test for it.
UploadFileStoreModel FTPService::createRecord(const FileUploadModel& file, const ActivitesStoreModel* manuscript) {
  UploadFileStoreModel record(uploadStore().create(UploadFileStoreModel::entity()));
  if (!record) return record;
  record.setTaskId(file.taskId);
  record.setFilePath(file.filePath);
  record.setFileName(file.fileName);
  record.setFileType(file.fileType);
  record.setFileSize(file.fileSize);
  record.setStatus(kWaiting);
  record.setPercent(0);
  record.setUserId(activities_.currentUserId());
  record.setTime(ftpClockSeconds());
  // Built from the record's own time and file name, so both must be set above this line.
  record.setRemoteFilePath(createRemoteFilePath(record));
  if (manuscript) record.setRelationship(*manuscript);
  saveUploadStore();
  unfinishedTasks_.push_back(record);
  return record;
}

// The caller must have checked that the file and its task id are present. The manuscript is used
// only when a record is created; an existing record keeps the link it has.
UploadFileStoreModel FTPService::recordFor(const FileUploadModelRef& file, const ActivitesStoreModel* manuscript) {
  auto index = indexOfTask(*file->taskId);
  UploadFileStoreModel record = index ? unfinishedTasks_[*index] : createRecord(*file, manuscript);
  // The post names each attachment by the remote path its record chose.
  if (record) file->remoteFilePath = record.remoteFilePath();
  return record;
}

void FTPService::upload(const std::vector<FileUploadModelRef>& files, const ActivitesStoreModel& manuscript) {
  later([files, manuscript](FTPService& self) {
    bool begun = false;
    for (const auto& file : files) {
      if (!file || !file->taskId) continue;
      // The person has started these uploads: a process ended before the first byte went (the
      // account still on its way, say) must find them begun, not waiting for the button again.
      auto record = self.recordFor(file, &manuscript);
      // Only waiting records move to uploading; a paused or failed one keeps its status until
      // progress arrives. The flag gives one save for the whole batch.
      if (record && record.status() == kWaiting) {
        record.setStatus(kUploading);
        begun = true;
      }
    }
    if (begun) saveUploadStore();
    // Starts all listed tasks, not just the files passed in, and runs even when none of them was
    // usable.
    self.startAllTasks();
  });
}

void FTPService::addRelation(const FileUploadModelRef& file, const ActivitesStoreModel& manuscript) {
  later([file, manuscript](FTPService& self) {
    if (!file || !file->taskId) return;
    foundation::log::console("addRelation :" + *file->taskId);
    self.recordFor(file, &manuscript);
  });
}

// Failed records regain their place in the list this way and can be queued again, still at status
// 5 until progress arrives. Those already listed are skipped, so no task id appears twice.
void FTPService::resumeManuscript(const ActivitesStoreModel& manuscript, bool start) {
  later([manuscript, start](FTPService& self) {
    for (const auto& record : manuscript.relationship()) {
      if (record.status() == kDone || !record.taskId() || self.indexOfTask(*record.taskId())) continue;
      self.unfinishedTasks_.push_back(record);
    }
    if (start) self.startAllTasks();
  });
}

void FTPService::deleteFile(const FileUploadModelRef& file, const ActivitesStoreModel& manuscript) {
  (void)manuscript;  // the record names its manuscript itself
  later([file](FTPService& self) {
    if (!file || !file->taskId) return;
    // Taken before the removal, because a deleted record is no longer found by its task id.
    auto record = self.getModel(*file->taskId);
    if (!record) return;
    uploadStore().remove(record->object());
    saveUploadStore();
    // A deleted record is never uploaded: its task goes at once.
    self.forgetTasks({*file->taskId});
  });
}

// Detached copies in list order, paused and failed tasks included. Changing one does not change
// the stored record.
std::vector<FileUploadModelRef> FTPService::tasks() const {
  std::vector<FileUploadModelRef> models;
  for (const auto& record : unfinishedTasks_) {
    if (record.isDeleted() || record.status() == kDone) continue;
    auto model = std::make_shared<FileUploadModel>();
    model->taskId = record.taskId();
    model->filePath = record.filePath();
    model->fileName = record.fileName();
    model->fileType = record.fileType();
    model->status = record.status();
    model->fileSize = record.fileSize();
    model->percent = record.percent();
    models.push_back(std::move(model));
  }
  return models;
}

// Needs an existing queue, which callers check first. The task id put on the request is how the
// queue's callbacks find the record again.
net::FtpRequestRef FTPService::queueUpload(const UploadFileStoreModel& record) {
  const std::string local = ActivitiesStoreService::mediaFolder() + "/" + record.filePath().value_or("");
  auto request = requestsManager_->addRequestForUploadingFile(local, record.remoteFilePath().value_or(""));
  request->setTaskId(record.taskId().value_or(""));
  return request;
}

void FTPService::startAllTasks() {
  MAIN_THREAD_ONLY();
  // Without an account there is no queue yet; the tasks stay listed for a later call.
  if (!requestsManager_) return;
  // There is no test of the status, so paused and failed tasks are queued again as well. The
  // lookup by task id keeps a task already in the queue from being added twice.
  for (const auto& record : unfinishedTasks_) {
    if (record.isDeleted()) continue;
    if (!requestsManager_->getRequestByTaskId(record.taskId().value_or(""))) queueUpload(record);
  }
  requestsManager_->start();
}

void FTPService::enqueueTask(const FileUploadModelRef& file) {
  later([file](FTPService& self) {
    if (!file || !file->taskId) return;
    // The record is made before the queue is checked, so the task is kept even when there is no
    // account to send it with.
    UploadFileStoreModel record = self.recordFor(file, nullptr);
    if (!record || !self.requestsManager_) return;
    // A task already queued or running is not sent a second time.
    if (!self.requestsManager_->getRequestByTaskId(*file->taskId)) self.queueUpload(record);
    self.requestsManager_->start();
    foundation::log::info(taskLine("加入单个任务", *file->taskId, record.remoteFilePath().value_or("")) + " -----");
  });
}

// The request leaves the queue before it is cancelled, so the restart below cannot pick it again.
// Silence is set before cancel(), as afterwards would be too late. If it was the current request,
// the queue is marked as not running first, so that start() can move on to the next file.
void FTPService::cancelRequest(const std::string& taskId) {
  if (!requestsManager_) return;
  auto request = requestsManager_->getRequestByTaskId(taskId);
  if (!request) return;
  requestsManager_->removeRequest(request);
  request->setSilentCancel(true);
  request->cancel();
  if (request == requestsManager_->currentRequest()) {
    requestsManager_->setRunning(false);
    // The queue goes on with the next file rather than waiting for a start nobody may give.
    requestsManager_->start();
  }
}

void FTPService::dequeueTask(const FileUploadModelRef& file) {
  later([file](FTPService& self) {
    if (!file || !file->taskId) return;
    file->status = kPaused;
    auto record = self.getModel(*file->taskId);
    // Set before cancelRequest(), which may start the next file at once. The record stays in the
    // list, so enqueueTask() or startAllTasks() can resume it.
    if (record) record->setStatus(kPaused);
    self.cancelRequest(*file->taskId);
    saveUploadStore();
    foundation::log::info(taskLine("取消单个任务", *file->taskId, record ? record->remoteFilePath().value_or("") : "") +
                          " -----");
  });
}

// Acts at once, unlike its deferred neighbours. The record is fetched first because the log line
// needs its path after cancelling. The store is not touched, so a record at status 1, 2 or 3 is
// loaded again at the next start.
void FTPService::removeTask(const std::string& taskId) {
  auto record = getModel(taskId);
  cancelRequest(taskId);
  foundation::log::info(taskLine("删除任务", taskId, record ? record->remoteFilePath().value_or("") : "") + "-----");
  if (auto index = indexOfTask(taskId)) unfinishedTasks_.erase(unfinishedTasks_.begin() + static_cast<long>(*index));
}

// The records may already be deleted in the store, so requests are cancelled by id alone. Deleted
// entries are dropped along with the named one, and isDeleted() is tested first so that their task
// id is not read.
void FTPService::forgetTasks(const std::vector<std::string>& taskIds) {
  for (const auto& taskId : taskIds) {
    cancelRequest(taskId);
    std::erase_if(unfinishedTasks_,
                  [&](const UploadFileStoreModel& record) { return record.isDeleted() || record.taskId() == taskId; });
  }
}

void FTPService::networkChange(int64_t state) {
  if (networkState_ == state) return;
  networkState_ = state;
  switch (state) {
    case 0: {
      if (!requestsManager_) {
        foundation::log::info("----网络中断，并取消FTP所有请求-----");
        return;
      }
      std::vector<std::string> cancelled;
      // The ids are copied before cancelling, since the queue's list may no longer hold the
      // requests afterwards.
      for (const auto& request : requestsManager_->requests()) cancelled.push_back(request->taskId());
      requestsManager_->stopAndCancelAllRequests();
      foundation::log::info("----网络中断，并取消FTP所有请求-----");
      // The records keep their status (a restart reloads them); the screen hears that these
      // uploads stopped, so no cell waits for progress that never comes.
      auto alive = alive_.ref();
      for (const auto& taskId : cancelled) {
        // The delegate may end the service from inside the previous call, so this is tested again
        // before the member is touched.
        if (!alive.holds()) return;
        if (auto delegate = delegate_.lock()) delegate->didFailRequest(taskId);
      }
      return;
    }
    case 1: foundation::log::info("----移动网络连接可用，重新获取FTP账号信息-----"); return ftpAccount();
    case 2: foundation::log::info("----WIFI网络连接可用，重新获取FTP账号信息-----"); return ftpAccount();
    case -1: foundation::log::info("----未知类型网络连接可用，重新获取FTP账号信息-----"); return ftpAccount();
    default: return;
  }
}

void FTPService::userChanged() {
  const auto userId = activities_.currentUserId();
  // The notification can also report other changes to the same user; those must not interrupt
  // running uploads.
  if (userId == loadedUserId_) return;
  // Another user's files never go out under this account, nor this user's under the next one's.
  if (requestsManager_) requestsManager_->stopAndCancelAllRequests();
  // Updated after the old user's requests are cancelled and before the new user's tasks are
  // loaded. On a sign-out the queue goes too, and loading then finds just the records stored
  // without a user.
  loadedUserId_ = userId;
  if (!userId) {
    requestsManager_.reset();
    forgetAccount();
  }
  loadUnfinishedTasks();
}

void FTPService::forgetAccountLeftWithoutUser(const std::optional<std::string>& userId) {
  if (userId) return;
  // Only the account of a signed-in user is ever fetched, so without one whatever is left goes.
  auto& defaults = foundation::UserDefaults::standard();
  // Any one of three traces is enough: the marker of a failed removal, a stored user name, or a
  // password in the keychain.
  if (!defaults.boolForKey(kPasswordLeftKey) && !defaults.hasKey("FTPUserName") && !storedPassword()) return;
  forgetAccount();
  // forgetAccount() leaves the marker set when the keychain refused, so the removal is logged as
  // done only without it.
  if (!defaults.boolForKey(kPasswordLeftKey)) foundation::log::info("---- 未登录，遗留的FTP账号已删除----");
}

void FTPService::forgetAccount() {
  auto& defaults = foundation::UserDefaults::standard();
  for (const char* key : {"FTPUserName", "FTPPassword", "FTPUrl", "FTPExpire"}) defaults.removeObjectForKey(key);
  // The marker outlives this run, so a refused removal is tried again at the next start without a
  // user, and it is cleared once a removal succeeds.
  if (store::Keychain::shared().remove(kKeychainService, kPasswordAccount)) {
    defaults.removeObjectForKey(kPasswordLeftKey);
  } else {
    foundation::log::error("---- FTP密码未能从钥匙串删除，下次启动时再删除----");
    defaults.setBool(kPasswordLeftKey, true);
  }
  defaults.synchronize();
}

void FTPService::requestScheduled(const net::FtpRequestRef& request) {
  foundation::log::info("----FTP 准备开始任务 " + request->remotePath() + "-----");
}

// A waiting record at its first report, say 0.1, turns to uploading and is saved; at 0.2 it is
// already uploading, so the new percentage is set without a save. Records that upload() has
// already moved to uploading need no save here.
void FTPService::percentCompleted(const net::FtpRequestRef& request, float fraction) {
  const std::string& taskId = request->taskId();
  if (auto delegate = delegate_.lock()) delegate->didCompletePercent(fraction, taskId);
  if (auto record = getModel(taskId)) {
    const bool started = record->status() != kUploading;
    record->setPercent(fraction);
    record->setStatus(kUploading);
    // Saved once per upload, so that a process ended mid-upload finds the task again at 2.
    if (started) saveUploadStore();
  }
  foundation::log::console("didCompletePercent:" + std::to_string(fraction));
  foundation::log::info(taskLine("任务", taskId, request->remotePath()) + " 上传进度 " + std::to_string(fraction) +
                        "-----");
}

void FTPService::uploadCompleted(const net::FtpRequestRef& request) {
  // Copied, because the reply and the deferred work run after this call has returned and may
  // outlast the request.
  const std::string taskId = request->taskId();
  auto record = getModel(taskId);
  const std::string remotePath = record ? record->remoteFilePath().value_or("") : request->remotePath();
  foundation::log::info(taskLine("通知服务器文件上传完毕 通知开始", taskId, remotePath) + "----");
  auto alive = alive_.ref();
  // Shared by a refusal and a transport failure. The service is looked up twice because the
  // delegate may end it in between. The status change is deferred, and a task dropped by then is
  // simply not found.
  auto markFailed = [alive, taskId](std::string line) {
    if (auto* self = alive.get())
      if (auto delegate = self->delegate_.lock()) delegate->didFailRequest(taskId);
    if (auto* self = alive.get())
      self->later([taskId, line](FTPService& service) {
        if (auto found = service.getModel(taskId)) found->setStatus(kFailed);
        saveUploadStore();
        foundation::log::error(line);
      });
  };
  shot_.requestWithInfo(
      Json{{"filepath", remotePath}}, "api/upload/complete", "POST",
      [alive, taskId, remotePath, markFailed](const ResponseModel& response) {
        if (response.code() != 0) {
          markFailed(taskLine("通知服务器文件上传完毕 通知失败", taskId, remotePath) + " 原因:" +
                     response.message().value_or("") + " 状态码：" + std::to_string(response.code()) + "----");
          return;
        }
        auto* self = alive.get();
        if (!self) return;
        if (auto delegate = self->delegate_.lock()) delegate->didCompleteUploadRequest(taskId);
        // The delegate may have ended the service, and `self` would then dangle.
        if (!alive.holds()) return;
        self->later([taskId, remotePath](FTPService& service) {
          auto index = service.indexOfTask(taskId);
          // The task may have been removed between the reply and this turn; its manuscript is then
          // not sent from here.
          if (!index) return;
          UploadFileStoreModel done = service.unfinishedTasks_[*index];
          // Must precede the check below, which reads this file's status among the others: with
          // files at 4, 4 and 2, finishing the last gives 4, 4, 4 and the manuscript goes out.
          done.setStatus(kDone);
          auto manuscript = done.relationship();
          if (manuscript && manuscript.isBackSend()) {
            bool allDone = true;
            for (const auto& file : manuscript.relationship()) allDone = allDone && file.status() == kDone;
            // Sending can remove the manuscript's records, which reaches forgetTasks() and alters
            // the list. That is why `done` was copied out and is erased by value below, not by the
            // earlier index.
            if (allDone) service.activities_.sendManuscript(manuscript);
          }
          saveUploadStore();
          std::erase(service.unfinishedTasks_, done);
          foundation::log::info(taskLine("通知服务器文件上传完毕 通知成功", taskId, remotePath) + "----");
        });
      },
      [taskId, remotePath, markFailed](const std::string& error) {
        markFailed(taskLine("通知服务器文件上传完毕 通知失败", taskId, remotePath) + " 原因:" + error + " 状----");
      });
}

// The delegate is told at once and the record changes a turn later, if it is still listed. It
// stays in the list as failed, so a later start in this run queues it again.
void FTPService::requestFailed(const net::FtpRequestRef& request, const std::string& error) {
  const std::string taskId = request->taskId();
  const std::string remotePath = request->remotePath();
  auto alive = alive_.ref();
  if (auto delegate = delegate_.lock()) delegate->didFailRequest(taskId);
  if (!alive.holds()) return;
  later([taskId, remotePath, error](FTPService& service) {
    if (auto record = service.getModel(taskId)) record->setStatus(kFailed);
    saveUploadStore();
    foundation::log::error(taskLine("任务上传失败", taskId, remotePath) + " 原因:" + error + "----");
  });
}
