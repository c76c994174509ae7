#pragma once

// The program's wiring in one place. The units of the application take their outside
// collaborators through hooks (page views, the FTP account fetch, picture downloads, the
// validation alert, the services' listeners); tests install fakes, and the program installs the real services here, so
// a reader learns what the program is made of by reading install() and no hook is left to tests alone. The application
// delegate wires what belongs to its own launch (the main screen's access to the menu list, the welcome pages' opener,
// the push-tag resend of a kicked-off session).
//
// The services themselves belong to the application object (foundation::ServiceHost) that main()
// makes before anything asks for one and ends at termination; each `sharedInstance()` answers
// that object's service. The hooks installed here on the services go with them.
class AppComposition {
 public:
  // Installs every hook with the service the program uses, into the current application object.
  // Called once, before the launch.
  static void install();
  // Removes the hooks again, so nothing reaches a service after the program has ended it.
  static void uninstall();

  // The part of install() that ties the data layer's services to one another where a lower one
  // must not know a higher one: the request layer's session (the signed-in user's token, the
  // device token, a session signed in elsewhere) and the position of the usage records. Tests
  // install these too, as the program does.
  static void installServiceHooks();
  static void uninstallServiceHooks();
};
