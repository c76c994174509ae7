#pragma once

#include "lib/DataCenter/DataServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class ActivitiesStoreService;
class AudioService;
class ChatMessageService;
class ChatRecords;
class ConversationService;
class FTPService;
class HiDownLoadManager;
class HiLocalFilePathManager;
class StatisticsService;

// The long-running services' part of the application object, over the data layer's (see
// DataServices): its services end in the reverse of the order below before the data layer's.
class RunningServices : public DataServices {
 public:
  static RunningServices& current() { return currentAs<RunningServices>(); }

  ~RunningServices() override;

  // Usage records go out last of these: the others report to it as they end.
  StatisticsService& statistics();
  AudioService& audio();
  // Submissions: the task records, then the upload queue that works through them.
  ActivitiesStoreService& activitiesStore();
  FTPService& ftp();
  // Messages with the station: the media files' folders, the stored records of the run, the
  // conversations, their messages, and the downloads of the messages' media.
  HiLocalFilePathManager& localFilePaths();
  ChatRecords& chatRecords();
  ConversationService& conversations();
  ChatMessageService& chatMessages();
  HiDownLoadManager& downloads();

  StatisticsService* existingStatistics() { return statistics_.existing(); }
  AudioService* existingAudio() { return audio_.existing(); }

 protected:
  RunningServices();
  explicit RunningServices(StandIn standIn);

 private:
  friend class foundation::ServiceHost;

  const size_t first_ = servicesListed();
  foundation::ServiceSlot<StatisticsService> statistics_{*this};
  foundation::ServiceSlot<AudioService> audio_{*this};
  foundation::ServiceSlot<ActivitiesStoreService> activitiesStore_{*this};
  foundation::ServiceSlot<FTPService> ftp_{*this};
  foundation::ServiceSlot<HiLocalFilePathManager> localFilePaths_{*this};
  foundation::ServiceSlot<ChatRecords> chatRecords_{*this};
  foundation::ServiceSlot<ConversationService> conversations_{*this};
  foundation::ServiceSlot<ChatMessageService> chatMessages_{*this};
  foundation::ServiceSlot<HiDownLoadManager> downloads_{*this};
};
