#pragma once

namespace services {

// The crash reporter (a stand-in): started once at launch, with no settings or user data.
class CrashReporter {
 public:
  static CrashReporter& shared();
  void start() { started_ = true; }
  bool isStartedForTesting() const { return started_; }

 private:
  CrashReporter() = default;
  bool started_ = false;
};

}  // namespace services
