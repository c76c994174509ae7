#pragma once

class AppServices;

namespace media {
enum class BackendKind;
}

// The program's wiring in one place. The units of the application take their outside
// collaborators through hooks (page views, the FTP account fetch, picture downloads, the
// validation alert, the services' listeners, the main screen's access to the application's
// delegate, web pages' alerts); tests install fakes, and the program installs the real services
// here, so a reader learns what the program is made of by reading this file top to bottom and no
// hook is left to tests alone. A screen sets only what is its own instance's (its views'
// delegates); no screen, delegate or service installs a hook of the process.
//
// The services themselves belong to the application object (AppServices) that main() makes before
// anything asks for one and ends at termination; each `sharedInstance()` answers that object's
// service. The hooks installed here are held by that object and come out before its services end.
class AppComposition {
 public:
  // Installs every hook with the service the program uses, into the application object `services`,
  // and the players' back end. Called once, before the launch. Each hook is a registration the
  // application object holds (AppServices::endHooks): it comes out when they end, so nothing reaches an
  // ended application object.
  static void install(AppServices& services, media::BackendKind players);

  // The part of install() that ties the data layer's services to one another where a lower one
  // must not know a higher one: the request layer's session (the signed-in user's token, the
  // device token, a session signed in elsewhere) and the push tags a kicked-off session sends. Tests
  // install these too, as the program does.
  static void installServiceHooks(AppServices& services);

  // The part of install() that ties the screen side to the services and to the application's
  // delegate: what the data layer and the services tell becomes alerts, pushes reach the jump
  // dispatcher, the main screen reaches the delegate's menu list and side menu, the welcome pages
  // go on to the start-up view. Tests install these too.
  static void installScreenHooks(AppServices& services);
};
