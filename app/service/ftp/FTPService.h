#pragma once

#include "service/ftp/ActivitesStoreModel.h"
#include "service/ftp/FTPServiceDelegate.h"
#include "service/ftp/FileUploadModel.h"
#include "service/ftp/UploadFileStoreModel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WeakRef.h"
#include "platform/net/FtpRequestQueue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The submission upload service: uploads the attachments of reader submissions over FTP, one at a
// time, keeps every upload as a stored task record (so unfinished ones survive a restart and go
// again on the next start or tap, whole), tells the submissions service about each finished file
// and reports progress, completion and failure per task id to one delegate.
//
// The FTP account is fetched from the "pai" host; user name, address and expiry go to the user
// defaults (`FTPUserName`, `FTPUrl`, `FTPExpire`), the password to the keychain only, and it never
// reaches a log. The service follows the network state and the signed-in user: another user's
// tasks never go out under this account. Main thread only.
class ActivitiesStoreService;
class ShotService;

class FTPService : public net::FtpRequestQueueDelegate {
 public:
  static constexpr const char* kKeychainService = "com.tolvekasp.tvapp.ftp";
  static constexpr const char* kPasswordAccount = "FTPPassword";
  // The user defaults key that marks a signed-out account's password the keychain did not let go.
  static constexpr const char* kPasswordLeftKey = "FTPPasswordNotRemoved";
  // The account is fetched again when it expires within this many seconds.
  static constexpr int64_t kExpiryMargin = 1800;

  // The account the FTP request queue uploads with.
  struct Account {
    std::string userName;
    std::string password;
    std::string url;  // "server:port"
  };

  // The application object's service; when it ends, a running upload stops and nothing is
  // reported, and the next application object's service starts afresh from the store.
  static FTPService& sharedInstance();

  ~FTPService() override;
  FTPService(const FTPService&) = delete;
  FTPService& operator=(const FTPService&) = delete;

  // Fetches the account and updates the queue; a refusal or a transport failure is only logged.
  void ftpAccount();
  // Fetches the account when it expires within kExpiryMargin seconds (or has expired).
  void tryUpdateFtpAccount();

  // At a later turn of the main run loop: records for the attachments that have none, then
  // startAllTasks().
  void upload(const std::vector<FileUploadModelRef>& files, const ActivitesStoreModel& manuscript);
  // At a later turn: the attachment's record when it has none; nothing starts.
  void addRelation(const FileUploadModelRef& file, const ActivitesStoreModel& manuscript);
  // At a later turn: the unfinished records of a kept manuscript (read back from the store after a
  // restart, when records that had failed were not loaded) join the unfinished tasks; with `start`
  // the queue then starts as startAllTasks() does.
  void resumeManuscript(const ActivitesStoreModel& manuscript, bool start);
  // At a later turn: deletes the attachment's record and drops its task.
  void deleteFile(const FileUploadModelRef& file, const ActivitesStoreModel& manuscript);
  // The unfinished tasks as attachments.
  std::vector<FileUploadModelRef> tasks() const;
  // Queues every unfinished task that has no request yet, then starts the queue.
  void startAllTasks();
  // At a later turn: resumes or starts one task (one request per task at most).
  void enqueueTask(const FileUploadModelRef& file);
  // At a later turn: pauses one task; the queue goes on with the next request.
  void dequeueTask(const FileUploadModelRef& file);
  // Cancels the task's request and forgets the task; its record stays in the store.
  void removeTask(const std::string& taskId);
  // The unfinished task with that id.
  std::optional<UploadFileStoreModel> getModel(const std::string& taskId) const;
  // "uploads/file/YYYY/MMDD/<fileName>" of the record's creation day, in the device's time zone.
  std::string createRemoteFilePath(const UploadFileStoreModel& record) const;
  static std::string remoteFilePath(int64_t createdAt, const std::string& fileName);

  std::shared_ptr<FTPServiceDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<FTPServiceDelegate>& delegate) { delegate_ = delegate; }

  // The account last stored; none before any.
  std::optional<Account> account() const;
  static std::optional<std::string> storedPassword();
  // With nobody signed in (no `userId`), forgets what is left of an FTP account: the password of a
  // sign-out the disk did not let finish, or of a session whose record was found damaged. Run at
  // every start, before any screen needs the service itself.
  static void forgetAccountLeftWithoutUser(const std::optional<std::string>& userId);

  const std::vector<UploadFileStoreModel>& unfinishedTasks() const { return unfinishedTasks_; }
  net::FtpRequestQueue* requestsManager() const { return requestsManager_.get(); }

  void networkChange(int64_t state);

  // The FTP request queue's calls.
  void requestScheduled(const net::FtpRequestRef& request) override;
  void percentCompleted(const net::FtpRequestRef& request, float fraction) override;
  void uploadCompleted(const net::FtpRequestRef& request) override;
  void requestFailed(const net::FtpRequestRef& request, const std::string& error) override;

 private:
  friend class RunningServices;
  FTPService(ActivitiesStoreService& activities, ShotService& shot);
  void loadUnfinishedTasks();
  void makeOrResetQueue(bool reset);
  void userChanged();
  // Forgets the FTP account of a session that ended; a password the keychain keeps (a full or
  // read-only disk) is removed at the next start.
  static void forgetAccount();
  void forgetTasks(const std::vector<std::string>& taskIds);
  UploadFileStoreModel createRecord(const FileUploadModel& file, const ActivitesStoreModel* manuscript);
  // The attachment's unfinished record, made when it has none; the attachment learns its remote path.
  UploadFileStoreModel recordFor(const FileUploadModelRef& file, const ActivitesStoreModel* manuscript);
  std::optional<size_t> indexOfTask(const std::string& taskId) const;
  net::FtpRequestRef queueUpload(const UploadFileStoreModel& record);
  void cancelRequest(const std::string& taskId);
  // Runs `work` at a later turn of the main run loop while this service still exists.
  void later(std::function<void(FTPService&)> work);

  std::vector<UploadFileStoreModel> unfinishedTasks_;
  std::unique_ptr<net::FtpRequestQueue> requestsManager_;
  std::weak_ptr<FTPServiceDelegate> delegate_;
  std::optional<std::string> loadedUserId_;
  // The network state last acted on; a report that repeats it (the monitor reports the current
  // state again each time it starts) is no change.
  std::optional<int64_t> networkState_;
  std::vector<foundation::ObserverToken> observers_;
  ActivitiesStoreService& activities_;
  ShotService& shot_;
  // What replies and deferred work hold: none runs into the service once it has started to end.
  foundation::AliveToken<FTPService> alive_{this};
};
