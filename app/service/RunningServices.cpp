/*
 * Wires the long-running services together and answers their sharedInstance() calls from the
 * application object in force. Each accessor hands its slot a factory that passes in what the
 * service depends on. A dependency is either the result of another accessor, which brings that
 * service up first, or a lazyMember, which only names the accessor. Services that work on the same
 * data, such as the chat records, therefore get the same object.
 */
#include "service/RunningServices.h"

#include "lib/DataCenter/LocationService.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "service/AudioService.h"
#include "service/StatisticsService.h"
#include "service/ftp/ActivitiesStoreService.h"
#include "service/ftp/FTPService.h"
#include "service/message/ChatMessageService.h"
#include "service/message/ChatRecords.h"
#include "service/message/ConversationService.h"
#include "service/message/HiDownLoadManager.h"
#include "service/message/HiLocalFilePathManager.h"

#include "platform/foundation/LazyService.h"
#include "platform/foundation/ThreadCheck.h"

#include <memory>

RunningServices::RunningServices() = default;

RunningServices::RunningServices(StandIn standIn) : DataServices(standIn) {}

// first_ was read from servicesListed() before this class's slots were constructed, so it marks
// where this layer begins: with 5 entries listed by the base, ending starts from 5. It happens in
// the destructor's body, while the slots and the data layer still exist for services that use them
// as they end.
RunningServices::~RunningServices() { endServicesFrom(first_); }

StatisticsService& RunningServices::statistics() {
  return statistics_.get([this] {
    // Usage records carry the last fix, (0, 0) until locating has started and found one.
    return std::make_unique<StatisticsService>(foundation::lazyMember(*this, &DataServices::user),
                                               foundation::lazyMember(*this, &DataServices::config), [this] {
                                                 // Asked at each call of the source, not when the
                                                 // service is built, so a record gets the position
                                                 // known at that moment.
                                                 const auto fix = location().getLocationCoordinate2D();
                                                 return StatisticsService::Coordinate{fix.latitude, fix.longitude};
                                               });
  });
}

AudioService& RunningServices::audio() {
  return audio_.get([] { return std::unique_ptr<AudioService>(new AudioService()); });
}

ActivitiesStoreService& RunningServices::activitiesStore() {
  return activitiesStore_.get([this] {
    // shot() and notices() are called here, so both exist before the store does; the user service
    // is only named.
    return std::unique_ptr<ActivitiesStoreService>(
        new ActivitiesStoreService(foundation::lazyMember(*this, &DataServices::user), shot(), notices()));
  });
}

FTPService& RunningServices::ftp() {
  // The upload queue is built on the task records, so asking for the queue brings up the store as
  // well.
  return ftp_.get([this] { return std::unique_ptr<FTPService>(new FTPService(activitiesStore(), shot())); });
}

HiLocalFilePathManager& RunningServices::localFilePaths() {
  return localFilePaths_.get([] { return std::unique_ptr<HiLocalFilePathManager>(new HiLocalFilePathManager()); });
}

ChatRecords& RunningServices::chatRecords() {
  return chatRecords_.get([] { return std::make_unique<ChatRecords>(); });
}

ConversationService& RunningServices::conversations() {
  // Conversations, messages and downloads are all given this one ChatRecords, so they see the same
  // stored records.
  return conversations_.get(
      [this] { return std::unique_ptr<ConversationService>(new ConversationService(chatRecords())); });
}

ChatMessageService& RunningServices::chatMessages() {
  return chatMessages_.get([this] {
    return std::unique_ptr<ChatMessageService>(
        new ChatMessageService(fun(), foundation::lazyMember(*this, &DataServices::user), notices(), chatRecords()));
  });
}

HiDownLoadManager& RunningServices::downloads() {
  return downloads_.get(
      [this] { return std::unique_ptr<HiDownLoadManager>(new HiDownLoadManager(localFilePaths(), chatRecords())); });
}

// Every service of this layer answers the member of the application object in force: its accessor
// stands here, with the members, so a service needs nothing of the object that holds it.

ActivitiesStoreService& ActivitiesStoreService::sharedInstance() {
  // Looked up through current() at each call; a reference kept by a caller stays with the
  // application object that was in force then.
  return RunningServices::current().activitiesStore();
}

AudioService& AudioService::sharedInstance() { return RunningServices::current().audio(); }

ChatMessageService& ChatMessageService::sharedInstance() { return RunningServices::current().chatMessages(); }

ChatRecords& ChatRecords::sharedInstance() { return RunningServices::current().chatRecords(); }

ConversationService& ConversationService::sharedInstance() { return RunningServices::current().conversations(); }

FTPService& FTPService::sharedInstance() {
  // Checked before the accessor runs, because that call may build the queue.
  MAIN_THREAD_ONLY();
  return RunningServices::current().ftp();
}

HiDownLoadManager& HiDownLoadManager::sharedInstance() { return RunningServices::current().downloads(); }

HiLocalFilePathManager& HiLocalFilePathManager::sharedInstance() { return RunningServices::current().localFilePaths(); }

StatisticsService& StatisticsService::sharedInstance() { return RunningServices::current().statistics(); }
