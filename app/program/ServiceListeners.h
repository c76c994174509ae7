#pragma once

// The screen side of what the data layer and the services tell: their messages for the user become
// alerts, push jumps go to the one jump dispatcher, a session signed in elsewhere asks the user, and
// an update is offered in the update alert, and the audio service's now-playing strip is drawn. The composition root
// installs these for the program; tests install the same.
class ServiceListeners {
 public:
  static void install();
  static void uninstall();
};
