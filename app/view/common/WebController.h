#pragma once

#include "view/common/StandInController.h"

#include <memory>
#include <string>

class ContentModel;

// The web container's screen as its openers see it: the address it loads, the title it shows and
// the content item it shares. Loading the page and its script bridge come with the web container.
class WebController : public StandInController {
 public:
  static constexpr const char* kInterfaceFile = "WebController";

  WebController();
  ~WebController() override;

  const std::string& url() const { return url_; }
  void setUrl(const std::string& value);
  const std::string& titStr() const { return titStr_; }
  void setTitStr(const std::string& value);
  const std::shared_ptr<ContentModel>& contentModel() const { return contentModel_; }
  void setContentModel(const std::shared_ptr<ContentModel>& value);

 private:
  std::string url_;
  std::string titStr_;
  std::shared_ptr<ContentModel> contentModel_;
};
