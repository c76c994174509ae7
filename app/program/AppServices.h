#pragma once

#include "program/MainViewController.h"
#include "view/common/ScreenServices.h"

#include "platform/foundation/HookRegistration.h"

#include <functional>

class JumpService;

// The application object: what the application is made of, one member per service, in the order
// they depend on each other, read from the bottom layer up (a layer's services cannot reach a
// higher layer's, so each layer lists its own in a class of its own, and this one derives from
// them all):
//   DataServices (app/lib/DataCenter/DataServices.h): the configuration, the session, locating,
//     push, the menus and the request services of the service hosts, the update check;
//   RunningServices (app/service/RunningServices.h): usage records, audio, submissions and their
//     uploads, messages with the station;
//   ScreenServices (app/view/common/ScreenServices.h): sharing, and the names of the areas'
//     services, which the framework of the screens cannot make without including every area;
//   and here the areas' services (the photo library, the chat's recorder, the cue tones, the
//   region table) and the program's jump dispatcher, which opens screens that use all of the above.
// `main` makes one before anything asks for a service and ends it at quit; every test case runs in
// one of its own (tests/support/TestApplication.h); benchmarks and tools make their own.
//
// Each service is made on its first use (its `sharedInstance()` answers this object's member), so a
// start makes only what the first screens ask for and a service's work starts when it is asked for
// (the voice recorder's session turns the sound to play-and-record; the upload queue resumes what
// was left): making them all up front would change what the program does at start, and tests set
// up the files a service reads before its first use. A service whose constructor uses another takes
// it as an argument, and is handed it here. The services end in the reverse of the members' order,
// whenever each was made, then the platform's own (foundation::ServiceHost). A service made using
// one listed after it, or asked for again after its end, is an order fault.
class AppServices final : public ScreenServices {
 public:
  // The application object in force; see ServiceHost::currentAs for none in force.
  static AppServices& current() { return currentAs<AppServices>(); }

  // In force from now until its end; the one in force before comes back then.
  AppServices();
  ~AppServices() override;

  LibraryService& library() override;
  AudioRecordPlay& audioRecordPlay() override;
  CueToneService& cueTone() override;
  RegionTables& regions() override;

  JumpService& jump();
  JumpService* existingJump() { return jump_.existing(); }

  // The hooks the composition root installed (AppComposition, which alone adds to them), one
  // registration each: they come out, the last installed first, when the program ends them as its
  // screens have closed, and at the latest as this object starts to end, before any service does.
  void endHooks() { hooks_.end(); }
  size_t hookCount() const { return hooks_.size(); }

  // The program's hooks, installed by the composition root through the screens' own setters
  // (MainViewController::setDelegateAccess, AdvertStartView::setFtpAccountFetcher): the main
  // screen's way to the application's delegate, and, with a stored session, the submissions' FTP
  // account fetched as the configuration arrives.
  void setDelegateAccess(MainViewController::DelegateAccess access) { delegateAccess_ = std::move(access); }
  const MainViewController::DelegateAccess& delegateAccess() const { return delegateAccess_; }
  void setFtpAccountFetcher(std::function<void()> fetcher) { ftpAccountFetcher_ = std::move(fetcher); }
  const std::function<void()>& ftpAccountFetcher() const { return ftpAccountFetcher_; }

 private:
  friend class foundation::ServiceHost;
  friend class AppComposition;
  explicit AppServices(StandIn standIn);

  foundation::HookRegistrations hooks_;
  MainViewController::DelegateAccess delegateAccess_;
  std::function<void()> ftpAccountFetcher_;

  const size_t first_ = servicesListed();
  foundation::ServiceSlot<LibraryService> library_{*this};
  foundation::ServiceSlot<AudioRecordPlay> audioRecordPlay_{*this};
  foundation::ServiceSlot<CueToneService> cueTone_{*this};
  foundation::ServiceSlot<RegionTables> regions_{*this};
  foundation::ServiceSlot<JumpService> jump_{*this};
};
