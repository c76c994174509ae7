#include "program/AppServices.h"

#include "program/JumpService.h"
#include "view/chat/AudioRecordPlay.h"
#include "view/store/CueToneService.h"
#include "view/upload/LibraryService.h"
#include "view/user/RwAreaTable.h"

#include <memory>

AppServices::AppServices() {
  // The stand-in of a layer whose services are made here (see ServiceHost::currentAs): this class's.
  setWholeStandIn(
      []() -> foundation::ServiceHost& {
        static AppServices* const standIn = new AppServices(StandIn{});
        return *standIn;
      },
      typeid(AppServices));
}

AppServices::AppServices(StandIn standIn) : ScreenServices(standIn) {}

AppServices::~AppServices() {
  hooks_.end();
  endServicesFrom(first_);
}

LibraryService& AppServices::library() {
  return library_.get([] { return std::unique_ptr<LibraryService>(new LibraryService()); });
}

AudioRecordPlay& AppServices::audioRecordPlay() {
  return audioRecordPlay_.get([] { return std::unique_ptr<AudioRecordPlay>(new AudioRecordPlay()); });
}

CueToneService& AppServices::cueTone() {
  return cueTone_.get([] { return std::unique_ptr<CueToneService>(new CueToneService()); });
}

RegionTables& AppServices::regions() {
  return regions_.get([] { return std::make_unique<RegionTables>(); });
}

JumpService& AppServices::jump() {
  return jump_.get([] { return std::unique_ptr<JumpService>(new JumpService()); });
}

// The program's own services answer the member of the application object in force, as each layer's
// do: the accessor stands with the member.
JumpService& JumpService::sharedInstance() { return AppServices::current().jump(); }
