#pragma once

#include "platform/ui/WebView.h"
#include "view/common/BaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One fixed text page of the station (legal notice, rules, about us, registration agreement,
// version notes) or a piece of HTML the opener already has, shown inside the page template
// "content.html".
class SingleWebController : public BaseViewController, public ui::WebViewDelegate {
 public:
  static constexpr const char* kInterfaceFile = "SingleWebController";
  static constexpr const char* kCategoryAction = "mob.php?m=mobile&c=index&a=category_show&_version=v2";
  static constexpr const char* kTemplateName = "content.html";

  SingleWebController() : BaseViewController(kInterfaceFile) {}

  const std::string& catid() const { return catid_; }
  void setCatid(const std::string& v) { catid_ = v; }
  const std::string& singleId() const { return singleId_; }
  void setSingleId(const std::string& v) { singleId_ = v; }
  const std::string& content() const { return content_; }
  void setContent(const std::string& v) { content_ = v; }
  const std::string& titStr() const { return titStr_; }
  void setTitStr(const std::string& v) { titStr_ = v; }

  std::shared_ptr<ui::WebView> webView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void setup();
  void loadContent();
  void refreshWeb(const std::string& body);

  // The title of a page id; none for an id outside the table.
  static std::optional<std::string> titleForCatid(int64_t catid);

  // The template "content.html" of the application's resources with its numbered placeholders
  // {{1}} … {{5}} replaced by the values in order, in one pass: a missing value is an empty text,
  // and a value is never read as a placeholder or a format. An empty text when the template is
  // missing.
  static std::string fillTemplate(const std::vector<std::string>& values);
  static std::string fillPlaceholders(const std::string& templateText, const std::vector<std::string>& values);

  bool webViewShouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest&, ui::WebViewNavigationType) override;
  void webViewDidStartLoad(ui::WebView&) override;
  void webViewDidFinishLoad(ui::WebView&) override;
  void webViewDidFailLoadWithError(ui::WebView&, const std::string& error) override;

 private:
  std::string catid_, singleId_, content_, titStr_;
  std::string _contentText;
};
