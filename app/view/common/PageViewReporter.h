#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Where screens report their page views. The usage reporter installs itself here; until one is
// installed, page views go nowhere.
class PageViewReporter {
 public:
  virtual ~PageViewReporter() = default;
  virtual void actionPageView(const std::string& page, const std::string& pageName, int64_t intoTime,
                              int64_t endDateTime) = 0;

  static void install(std::shared_ptr<PageViewReporter> reporter);
  static std::shared_ptr<PageViewReporter> installed();
};
