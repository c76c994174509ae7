#pragma once

#include <functional>

// Every test case runs in an application object of its own (the shared test main makes one when a
// case starts and ends it when the case ends), wired as the program wires it: the services a case
// uses are made afresh from what is stored, and none of a case's state reaches the next one.
namespace testing_support {

// Makes the application object of a case and installs what the program installs with it.
void startTestApplication();
// The same as a case begins; the case fails when a screen is held by nothing but a timer or a task
// of the case's run loop as that loop ends (which comes before the case's end).
void startCaseApplication();
// Ends the services of the current one, in the order the program ends its own, then runs what is
// due on the main loop with none in force. The case fails when a view or screen is still alive once
// the screens have closed and the screen side is taken out (screens end with their application
// object), or when a service was made using one listed after it in AppServices, or asked for again
// after its end.
void endTestApplication();
// For a test of that check itself: the faults seen so far are the test's own, not the case's.
void acknowledgeOrderFaults();

// A restart of the program within one case: the application object ends and a new one is made,
// whose services read their stores again when first used. `meanwhile` runs between the two, where
// a new process reads the platform's files again (the user defaults, the keychain).
// With `Screens::Kept`, the test's screen (the application's delegate and shown windows) goes over
// to the new one; with `Screens::Closed` the new one starts without any, as a new process does.
enum class Screens { Kept, Closed };
void restartTestApplication(const std::function<void()>& meanwhile = {}, Screens screens = Screens::Kept);

}  // namespace testing_support
