#pragma once

#include "service/ftp/ActivitesStoreModel.h"
#include "service/ftp/FileUploadModel.h"
#include "service/ftp/UploadFileStoreModel.h"

#include "platform/foundation/LazyService.h"
#include "platform/foundation/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Posted (no object) after a stored manuscript was sent as an activity and removed.
inline constexpr const char* kReLoadActivitiesListNotification = "kReLoadActivitiesListNotification";

// The stored manuscripts of reader submissions and their task records, in the application's
// object store (main thread only): creating, listing, saving, removing with their local media,
// and sending a finished manuscript to the submissions service as an activity.
class ShotService;
class UserNotice;
class UserService;

class ActivitiesStoreService {
 public:
  static ActivitiesStoreService& sharedInstance();
  ~ActivitiesStoreService();
  ActivitiesStoreService(const ActivitiesStoreService&) = delete;
  ActivitiesStoreService& operator=(const ActivitiesStoreService&) = delete;

  // A new manuscript of the signed-in user with status 1, saved at once.
  ActivitesStoreModel createActivities();
  // The signed-in user's manuscripts with status 1, 2, 3 or 5, newest first.
  std::vector<ActivitesStoreModel> fetchAll();
  // The newest of the signed-in user's manuscripts for the editor to offer, none when there is
  // none: one left unposted (status 1) with something in it (a title, a text or a file), or one
  // whose post was sent and never answered (status 5, not in flight in this run). Manuscripts left
  // with nothing in them (every opening of the editor makes one) are removed on the way.
  ActivitesStoreModel keptManuscript();
  // The editor's post of the manuscript leaves: it is stored as sent and not yet answered (status
  // 5) before the request goes. The call returned records the answer: posted (status 2), or back
  // to being written (status 1). An answer that comes after the service has ended does nothing.
  std::function<void(bool posted)> postStarted(const ActivitesStoreModel& manuscript);
  void storeChange();
  // One save for a burst of changes (typing), at the next turn of the main loop.
  void storeChangeSoon();
  std::vector<FileUploadModelRef> convertUploadModel(const std::vector<UploadFileStoreModel>& records);
  // Deletes the manuscript's video records (the pictures' records keep the remote paths the post
  // needs); saved at a later turn of the main run loop. Local files stay.
  void removeAllVideos(const ActivitesStoreModel& manuscript);
  // Deletes the local media of the manuscript's files, its task records and the manuscript.
  void removeManuscriptAndFiles(const ActivitesStoreModel& manuscript);
  // Posts the manuscript to "api/activity/create", blocking the caller for the reply.
  void sendManuscript(const ActivitesStoreModel& manuscript);

  // Told the task ids of records this service deleted, so the upload service drops their tasks.
  using RecordsRemoved = std::function<void(const std::vector<std::string>& taskIds)>;
  void setRecordsRemovedHandler(RecordsRemoved handler) { recordsRemoved_ = std::move(handler); }

  // Microseconds since 1970 on the process clock, strictly rising from one call to the next in
  // this run, so two pictures taken in one microsecond (or one turn of a virtual clock) never share
  // a file name or a task id.
  int64_t newStamp();
  // The signed-in user's id; none when nobody is signed in.
  std::optional<std::string> currentUserId() const { return userIdOf(*users_); }
  static std::optional<std::string> userIdOf(UserService& users);
  // The media folder every record's filePath is relative to.
  static std::string mediaFolder();

 private:
  friend class RunningServices;
  // The session store names whose manuscripts they are; the submissions service takes them.
  ActivitiesStoreService(foundation::LazyService<UserService> users, ShotService& shot, const UserNotice& notices)
      : users_(std::move(users)), shot_(shot), notices_(notices) {}
  void deleteRecords(const std::vector<UploadFileStoreModel>& records);
  RecordsRemoved recordsRemoved_;
  // The manuscripts whose post is in flight in this run, by object id: not offered as unanswered.
  std::set<int64_t> postsInFlight_;
  foundation::LazyService<UserService> users_;
  ShotService& shot_;
  const UserNotice& notices_;
  bool saveQueued_ = false;
  int64_t lastStamp_ = 0;
  // Ends with the service, so a late reply or a queued save does nothing.
  foundation::AliveToken<ActivitiesStoreService> alive_{this};
};
