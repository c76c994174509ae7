#pragma once

namespace foundation {
class ServiceHost;
}

// What the application is made of: every service of its own, in the order they depend on each
// other. Each is still made on its first use (its `sharedInstance()` answers the application
// object's), so a start makes only what the first screens ask for and a service's work starts when
// it is asked for (the voice recorder's session turns the sound to play-and-record; the upload queue
// resumes what was left): making them all up front would change what the program does at start, and
// tests set up the files a service reads before its first use. The order is what this list holds:
// a service may use, while it is made and while it ends, only those listed before it, and the
// application object ends them in the reverse of the list, before the platform's own services.
class AppServices {
 public:
  // Declares the list to the application object; the program and every test's application object do.
  static void declareIn(foundation::ServiceHost& host);
};
