#pragma once

namespace services {

// The crash reporter (a stand-in): started once at launch, with no settings or user data.
class CrashReporter {
 public:
  static CrashReporter& shared();
  void start() { started_ = true; }
  bool isStartedForTesting() const { return started_; }
  void reset() { started_ = false; }

 private:
  CrashReporter() = default;
  bool started_ = false;
};

}  // namespace services
