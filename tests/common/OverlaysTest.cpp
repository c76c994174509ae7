#include "lib/DataCenter/class/netService/NetService.h"
#include "platform/foundation/Text.h"
#include "support/AlertTaps.h"
#include "support/UiSandbox.h"
#include "view/common/AlertModalView.h"
#include "view/common/AlertTool.h"
#include "view/common/ModalWindowView.h"
#include "view/common/NoticeView.h"
#include "view/common/PageRefusal.h"

#include <gtest/gtest.h>

using testing_support::UiSandbox;
using ui::ProgressHUD;

TEST(AlertTool, MessageAlertsAreTitledAndNeverGated) {
  UiSandbox sandbox;  // the HUD flag is unset
  auto plain = AlertTool::showMessage("网络不给力");
  EXPECT_EQ(plain->title(), "温馨提示");
  EXPECT_EQ(plain->buttonTitles(), (std::vector<std::string>{"好的"}));
  EXPECT_TRUE(plain->isVisible());

  struct Recorder : ui::AlertViewDelegate {
    int64_t dismissed = -1;
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int64_t i) override { dismissed = i; }
  };
  auto recorder = std::make_shared<Recorder>();
  auto choice = AlertTool::showMessage("确定删除？", recorder, 42, {"A", "B"});
  EXPECT_EQ(choice->tag(), 42);
  EXPECT_EQ(choice->cancelButtonIndex(), -1);
  EXPECT_EQ(choice->buttonTitleAtIndex(0), "A");
  EXPECT_EQ(choice->buttonTitleAtIndex(1), "B");
  EXPECT_TRUE(sandbox.driver.tap("B"));
  EXPECT_EQ(recorder->dismissed, 1);
}

// A caller that hands over no text still shows a sentence: a failure alert or error display that
// says nothing leaves the user guessing.
TEST(AlertTool, AnEmptyMessageIsNeverShown) {
  UiSandbox sandbox;
  sandbox.setHudAllowed(true);
  for (const std::string text : {"", "  ", "\n"}) {
    EXPECT_EQ(AlertTool::showMessage(text)->message(), AlertTool::kEmptyMessageText);
    EXPECT_EQ(AlertTool::showMessage(text, nullptr, 7, {"好的"})->message(), AlertTool::kEmptyMessageText);
    AlertTool::showErrorHUD(text);
    EXPECT_EQ(ProgressHUD::shared().status(), AlertTool::kEmptyMessageText);
  }
  EXPECT_EQ(AlertTool::showMessage("网络不给力")->message(), "网络不给力");
}

// A message longer than an alert can show (a server's envelope of any length) is cut with "…",
// counted in UTF-16 units as every text length is; what is shown, dumped and drawn is the cut text.
TEST(AlertTool, AMessageIsCutToWhatAnAlertCanShow) {
  UiSandbox sandbox;
  constexpr size_t most = ui::AlertView::kMostMessageLength;
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  struct Case {
    std::string message, shown;
  };
  const std::string fits(most, 'a');
  const std::string han = "网";
  std::string hanFits, hanCut;
  for (size_t i = 0; i < most; ++i) hanFits += han;
  for (size_t i = 0; i < most - 1; ++i) hanCut += han;
  for (const Case& c : std::initializer_list<Case>{
           {"网络不给力", "网络不给力"},
           {fits, fits},
           {fits + "b", std::string(most - 1, 'a') + "…"},
           {std::string(200000, 'x'), std::string(most - 1, 'x') + "…"},
           {hanFits, hanFits},
           {hanFits + han, hanCut + "…"},
           // A pair that the cut would halve is left out whole.
           {std::string(most - 2, 'a') + emoji + "tail", std::string(most - 2, 'a') + "…"},
       }) {
    auto alert = AlertTool::showMessage(c.message);
    EXPECT_EQ(alert->message(), c.shown) << c.message.size();
    EXPECT_LE(foundation::utf16Length(alert->message()), most);
    alert->setMessage(c.message);
    EXPECT_EQ(alert->message(), c.shown);
    alert->dismissWithClickedButtonIndex(0, false);
  }
}

// The HUD is a small box for a few seconds: a long status is cut on a character with "…" as an
// alert's message is, and an error or success goes within kMaximumDismissInterval however long its
// text was.
TEST(AlertTool, AHudStatusIsCutAndGoesWithinAFewSeconds) {
  UiSandbox sandbox;
  sandbox.setHudAllowed(true);
  auto& hud = ProgressHUD::shared();
  constexpr size_t most = ProgressHUD::kMostStatusLength;
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  struct Case {
    std::string status, shown;
  };
  std::string hanFits, hanCut, longHan;
  for (size_t i = 0; i < most; ++i) hanFits += "网";
  for (size_t i = 0; i < most - 1; ++i) hanCut += "网";
  for (size_t i = 0; i < 200000; ++i) longHan += "网";
  for (const Case& c : std::initializer_list<Case>{
           {"网络不给力", "网络不给力"},
           {hanFits, hanFits},
           {longHan, hanCut + "…"},
           {std::string(most - 2, 'a') + emoji + "tail", std::string(most - 2, 'a') + "…"},
       }) {
    for (auto show : {&AlertTool::showErrorHUD, &AlertTool::showSuccessHUD}) {
      show(c.status);
      EXPECT_EQ(hud.status(), c.shown) << c.status.size();
      EXPECT_EQ(hud.history().back().status, c.shown);
      EXPECT_TRUE(sandbox.driver.isShowing(c.shown));
      sandbox.advance(ProgressHUD::kMaximumDismissInterval);
      EXPECT_FALSE(hud.isVisible()) << c.status.size();
    }
  }
}

// One failure, one alert: the same sentence asked for again while it is up is not stacked over
// itself; another sentence, or an alert waiting for a choice of its own, still shows.
TEST(AlertTool, TheSameMessageIsNotStackedOverItself) {
  UiSandbox sandbox;
  auto first = AlertTool::showMessage("服务器出错，请稍后再试");
  auto again = AlertTool::showMessage("服务器出错，请稍后再试");
  EXPECT_EQ(first, again);
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  auto other = AlertTool::showMessage("网络不给力");
  EXPECT_NE(other, first);
  struct Recorder : ui::AlertViewDelegate {};
  auto recorder = std::make_shared<Recorder>();
  auto withChoice = AlertTool::showMessage("服务器出错，请稍后再试", recorder);
  EXPECT_NE(withChoice, first);
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 3u);
  // Once it is gone the sentence shows again.
  testing_support::closeAlerts();
  EXPECT_TRUE(AlertTool::showMessage("服务器出错，请稍后再试")->isVisible());
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
}

TEST(AlertTool, HudShowsOnlyWhileTheFlagIsSet) {
  struct Case {
    std::optional<bool> flag;
    bool shows;
  };
  for (auto c : std::vector<Case>{{std::nullopt, false}, {false, false}, {true, true}}) {
    UiSandbox sandbox;
    if (c.flag) sandbox.setHudAllowed(*c.flag);
    auto& hud = ProgressHUD::shared();
    AlertTool::showHUD(std::nullopt);
    EXPECT_EQ(hud.isVisible(), c.shows);
    // Whether shown or not, the style and colour are reset for the displays that follow.
    EXPECT_EQ(hud.defaultStyle(), ProgressHUD::StyleLight);
    EXPECT_EQ(hud.foregroundColor(), ui::Color::rgb255(44, 44, 44));
    AlertTool::showErrorHUD("加载失败");
    EXPECT_EQ(hud.display() == ProgressHUD::Display::Error, c.shows);
    AlertTool::showSuccessHUD("提交成功");
    EXPECT_EQ(hud.display() == ProgressHUD::Display::Success, c.shows);
    EXPECT_EQ(hud.history().size(), c.shows ? 3u : 0u);
    AlertTool::dismissHUD();
    EXPECT_FALSE(hud.isVisible());
  }
}

TEST(AlertTool, HudSpinnerStatusAndColours) {
  UiSandbox sandbox;
  sandbox.setHudAllowed(true);
  auto& hud = ProgressHUD::shared();
  for (auto text : std::vector<std::optional<std::string>>{std::nullopt, ""}) {
    AlertTool::showHUD(text);
    EXPECT_EQ(hud.display(), ProgressHUD::Display::Spinner);
    EXPECT_EQ(hud.status(), "");
  }
  AlertTool::showHUD("加载中");
  EXPECT_EQ(hud.status(), "加载中");
  EXPECT_EQ(hud.history().back().foreground, ui::Color::rgb255(226, 45, 30));
  EXPECT_TRUE(sandbox.driver.isShowing("加载中"));
  AlertTool::showErrorHUD("失败");
  EXPECT_EQ(hud.history().back().foreground, ui::Color::rgb255(44, 44, 44));
  sandbox.advance(ProgressHUD::kMinimumDismissInterval);
  EXPECT_FALSE(hud.isVisible());  // error displays go by themselves
}

TEST(ModalWindowView, ShowsOnTheApplicationWindowAndLeavesAtOnce) {
  UiSandbox sandbox;
  auto overlay = std::make_shared<ModalWindowView>(ui::Rect(0, 0, 375, 667));
  overlay->show(true);
  EXPECT_EQ(overlay->superview(), sandbox.window.get());
  EXPECT_EQ(sandbox.window->subviews().back(), overlay);
  EXPECT_EQ(*overlay->backgroundColor(), ui::Color::rgb255(41, 51, 77, 0.2));
  auto keys = overlay->layer().animationKeysForTesting();
  ASSERT_EQ(keys.size(), 1u);
  auto zoom = overlay->layer().animationForKeyForTesting(keys[0]);
  EXPECT_EQ(zoom->keyPath, "transform");
  EXPECT_EQ(std::get<ui::Transform3D>(zoom->values.front()), ui::Transform3D::scale(0.1, 0.1, 1));
  EXPECT_EQ(zoom->timingFunction, "easeInEaseOut");
  sandbox.advance(0.3);
  EXPECT_NE(overlay->layer().animationForKeyForTesting(keys[0]), nullptr);  // kept after completion
  overlay->hide(true);
  EXPECT_EQ(overlay->superview(), nullptr);  // gone at once, animated or not
  overlay->show(false);
  overlay->hide(false);
  EXPECT_EQ(overlay->superview(), nullptr);
}

namespace {
struct DialogRecorder : AlertModalViewDelegate {
  std::vector<std::string> calls;
  void onDidTouchSubmit() override { calls.push_back("submit"); }
  void onDidTouchCancel() override { calls.push_back("cancel"); }
};
}  // namespace

TEST(AlertModalView, OneButtonDialogCentresSubmitAndTellsTheDelegate) {
  UiSandbox sandbox;
  auto dialog = AlertModalView::loadFromNib();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->frame(), ui::Rect(0, 0, 375, 667));
  ui::Rect panel = dialog->bgView->frame();
  EXPECT_EQ(panel.origin, (ui::Point{(375 - panel.width()) / 2, (667 - panel.height()) / 2}));
  EXPECT_EQ(dialog->submitBtn->layer().cornerRadius, 4);
  EXPECT_EQ(dialog->cancelBtn->layer().borderColor, ui::Color::rgb255(240, 240, 240));
  auto recorder = std::make_shared<DialogRecorder>();
  dialog->setDelegate(recorder);
  dialog->show("提示", "确定退出登录吗？", "确定", "");
  ui::Rect submit = dialog->submitBtn->frame();
  EXPECT_DOUBLE_EQ(submit.x(), (panel.width() - submit.width()) / 2);
  EXPECT_TRUE(dialog->cancelBtn->isHidden());
  EXPECT_FALSE(dialog->cancelBtn->isEnabled());
  EXPECT_EQ(dialog->superview(), sandbox.window.get());
  EXPECT_TRUE(sandbox.driver.tap("确定"));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"submit"}));
  EXPECT_EQ(dialog->superview(), nullptr);
}

TEST(AlertModalView, TwoButtonDialogRestoresTheLaidOutFrame) {
  UiSandbox sandbox;
  auto dialog = AlertModalView::loadFromNib();
  ui::Rect laidOut = dialog->frameOfSubmit();
  dialog->show("提示", "内容", "确定", std::nullopt);
  EXPECT_NE(dialog->submitBtn->frame(), laidOut);
  dialog->hide(false);
  auto recorder = std::make_shared<DialogRecorder>();
  dialog->setDelegate(recorder);
  dialog->show("提示", "内容", "去设置", "以后再说");
  EXPECT_EQ(dialog->submitBtn->frame(), laidOut);
  EXPECT_FALSE(dialog->cancelBtn->isHidden());
  EXPECT_TRUE(sandbox.driver.tap("以后再说"));
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"cancel"}));
  // A delegate that answers neither message is sent nothing; the dialog still closes.
  auto silent = std::make_shared<AlertModalViewDelegate>();
  dialog->setDelegate(silent);
  dialog->show("提示", "内容", "确定", std::nullopt);
  EXPECT_TRUE(sandbox.driver.tap("确定"));
  EXPECT_EQ(dialog->superview(), nullptr);
}

TEST(NoticeView, LaysOutAndRemovesItselfAfterItsTimeOrATap) {
  struct Case {
    int32_t time;
    double staysFor;
  };
  for (auto c : std::vector<Case>{{5, 5}, {0, 1}, {-3, 1}}) {
    UiSandbox sandbox;
    auto screen = std::make_shared<ui::View>(sandbox.window->bounds());
    sandbox.window->addSubview(screen);
    auto notice = NoticeView::loadFromNib();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->noticeView->layer().cornerRadius, 6);
    notice->show("为您更新了8条新闻", 74, c.time);
    screen->addSubview(notice);
    double h = notice->noticeView->frame().height();
    EXPECT_EQ(notice->frame(), ui::Rect(10, 74, 355, h));
    EXPECT_EQ(notice->noticeView->frame(), ui::Rect(0, 0, 355, h));
    ui::Rect label = notice->noticeLabel->frame();
    EXPECT_DOUBLE_EQ(label.width(), 355 - label.x() - 10);
    EXPECT_TRUE(sandbox.driver.isShowing("为您更新了8条新闻"));
    sandbox.advance(c.staysFor - 0.01);
    EXPECT_EQ(notice->superview(), screen.get()) << c.time;
    sandbox.advance(0.01);
    EXPECT_EQ(notice->superview(), nullptr) << c.time;
  }
  UiSandbox sandbox;
  auto notice = NoticeView::loadFromNib();
  notice->show("点一下就走", 10, 4);
  sandbox.window->addSubview(notice);
  EXPECT_TRUE(sandbox.driver.tap("点一下就走"));
  EXPECT_EQ(notice->superview(), nullptr);
  sandbox.advance(5);  // the scheduled removal of a removed notice does nothing
  EXPECT_EQ(notice->superview(), nullptr);
}

// The end of a request a screen asked with the HUD up: the HUD goes whatever the answer; a refusal
// is said in an alert with its reason, except the end of a session taken over elsewhere, which the
// request layer has already said.
TEST(ReplyRefusal, TheHudGoesAndARefusalIsSaidOnce) {
  struct Case {
    const char* name;
    const char* envelope;
    bool refused;
    const char* alert;  // "" for none
  };
  const Case cases[] = {
      {"accepted", R"({"code":0,"data":{"x":1}})", false, ""},
      {"refused", R"({"code":1,"message":"栏目不存在"})", true, "栏目不存在"},
      {"refused without a reason", R"({"code":1})", true, ResponseModel::kNoReasonText},
      {"signed in elsewhere", R"({"code":20004,"message":"您的账号已在其他设备登录"})", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::closeAlerts();
    UiSandbox sandbox;
    sandbox.setHudAllowed(true);
    AlertTool::showHUD(std::nullopt);
    ASSERT_TRUE(ProgressHUD::shared().isVisible());
    EXPECT_EQ(sayRefusal(NetService::responseFromReply(c.envelope)), c.refused);
    EXPECT_FALSE(ProgressHUD::shared().isVisible());
    auto alert = ui::AlertView::frontAlert();
    if (std::string(c.alert).empty()) {
      EXPECT_FALSE(alert);
    } else {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message(), c.alert);
    }
  }
}
