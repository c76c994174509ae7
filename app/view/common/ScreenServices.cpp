#include "view/common/ScreenServices.h"

#include "view/chat/AudioRecordPlay.h"
#include "view/common/PageViewReporter.h"
#include "view/common/ShareService.h"
#include "view/store/CueToneService.h"
#include "view/upload/LibraryService.h"
#include "view/user/RwAreaTable.h"

#include "platform/foundation/LazyService.h"

#include <memory>

ScreenServices::ScreenServices() = default;

ScreenServices::ScreenServices(StandIn standIn) : RunningServices(standIn) {}

ScreenServices::~ScreenServices() { endServicesFrom(first_); }

ShareService& ScreenServices::share() {
  return share_.get([this] {
    return std::unique_ptr<ShareService>(new ShareService(foundation::lazyMember(*this, &DataServices::config),
                                                          foundation::lazyMember(*this, &DataServices::location),
                                                          foundation::lazyMember(*this, &RunningServices::statistics)));
  });
}

LibraryService& ScreenServices::library() {
  return library_.get([] { return std::unique_ptr<LibraryService>(new LibraryService()); });
}

AudioRecordPlay& ScreenServices::audioRecordPlay() {
  return audioRecordPlay_.get([] { return std::unique_ptr<AudioRecordPlay>(new AudioRecordPlay()); });
}

CueToneService& ScreenServices::cueTone() {
  return cueTone_.get([] { return std::unique_ptr<CueToneService>(new CueToneService()); });
}

RegionTables& ScreenServices::regions() {
  return regions_.get([] { return std::make_unique<RegionTables>(); });
}
