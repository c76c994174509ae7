// tvapp's web pages against the station, through the shell: a page whose web process is killed says
// so with a way to reload, and the reload brings the page back; the load-progress line under the bar
// is gone once the page has loaded.
#include "program/RunTvapp.h"
#include "program/ShellSession.h"
#include "support/HistoryPages.h"
#include "support/ProgramHome.h"
#include "support/Spawn.h"
#include "support/SpoiledReplies.h"
#include "support/TempDir.h"
#include "support/WebProcesses.h"

#include "lib/DataCenter/ConfigService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Image.h"
#include "station/AnalyticsSink.h"
#include "station/Station.h"
#include "view/common/AES128Tool.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace web_page_program {
namespace {

using program_support::Session;

using testing_support::webProcessesOf;

// The share of a screen picture's row band (points) whose pixels are near the colour.
double shareOfColour(const ui::Image& image, double top, double bottom, int r, int g, int b) {
  const double scale = image.pixelWidth() / 375.0;
  const auto& px = image.rgba();
  int hits = 0, all = 0;
  for (int y = int(top * scale); y < int(bottom * scale) && y < image.pixelHeight(); ++y)
    for (int x = 0; x < image.pixelWidth(); ++x) {
      const uint8_t* p = &px[(size_t(y) * size_t(image.pixelWidth()) + size_t(x)) * 4];
      ++all;
      if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40) ++hits;
    }
  return all ? double(hits) / all : 0;
}

class WebPageProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink.setIdleTimeout(std::chrono::milliseconds(50));
    ASSERT_TRUE(sink.start(0));
    station.setLogServerPort(sink.port());
    station.setLogSink([](const std::string&) {});
    ASSERT_TRUE(station.start(0));
    ASSERT_TRUE(foundation::Bundle::selectEdition("VelMora"));
    ASSERT_TRUE(testing_support::prepareHomeRunBefore(dir.file("home")));
  }

  // The program's arguments, against the fixture's station.
  std::vector<std::string> arguments() {
    return {"--home",         dir.file("home"),
            "--config-host",  station.hostUrl("config"),
            "--maker-host",   station.hostUrl("maker"),
            "--store-lookup", station.hostUrl("store") + "lookup",
            "--media",        "clock"};
  }

  // The sample article, opened by a push once the program has settled, with its pictures shown:
  // they reach the page after their downloads, which on a loaded machine may come after the
  // program has settled, so they are asked for again until they show.
  void openArticleByPush(Session& tvapp) {
    ASSERT_TRUE(tvapp.run(std::string(program_support::kPastTheAdvert) +
                              "background\npush {\"type\":\"new\",\"value\":\"12;;3400\"}\nforeground\nidle 60",
                          180))
        << tvapp.output();
    std::optional<std::string> article;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);;) {
      article = tvapp.run(std::string(kPicturesShown) + "\nidle 60", 120);
      ASSERT_TRUE(article) << tvapp.output();
      if (article->find("js: true") != std::string::npos || std::chrono::steady_clock::now() > until) break;
    }
    ASSERT_NE(article->find("js: true"), std::string::npos) << *article;
  }
  static constexpr const char* kPicturesShown = "js document.images.length > 0 && document.images[0].naturalWidth > 0";

  testing_support::TempDir dir;
  station::AnalyticsSink sink;
  station::Station station;
};

TEST_F(WebPageProgramTest, AKilledWebProcessOffersToReloadAndTheReloadBringsThePageBack) {
  Session tvapp(dir, arguments());
  ASSERT_TRUE(tvapp.started()) << tvapp.output();
  // The activity page of the side menu's "生活".
  auto shown = tvapp.run(std::string(program_support::kPastTheAdvert) +
                             "tap menu_toggle\nidle 60\ntap 生活\nidle 60\ntap 活动报名\nidle 60\n"
                             "screenshot " +
                             dir.file("loaded.png") + "\ndump",
                         300);
  ASSERT_TRUE(shown) << tvapp.output();
  ASSERT_NE(shown->find("WebView {0, 0, 375, 603} \"互动活动\""), std::string::npos) << *shown;

  // Once the page has loaded, no progress line is left under the bar.
  auto loaded = ui::Image::withContentsOfFile(dir.file("loaded.png"));
  ASSERT_TRUE(loaded && !loaded->isEmpty());
  EXPECT_LT(shareOfColour(*loaded, 64, 66, 226, 45, 30), 0.1) << "the progress line stays after the load";

  const auto processes = webProcessesOf(tvapp.pid());
  ASSERT_FALSE(processes.empty()) << "the page has no web process of its own";
  for (pid_t pid : processes) ::kill(pid, SIGKILL);

  const std::string failure = tvapp.run("waitfor 网页已停止运行 60\ndump", 120).value_or("");
  ASSERT_NE(failure.find("\"网页已停止运行\""), std::string::npos) << failure;
  ASSERT_NE(failure.find("\"重新加载\""), std::string::npos) << failure;
  ASSERT_TRUE(tvapp.run("screenshot " + dir.file("gone.png"), 30));

  auto back = tvapp.run("tap 重新加载\nidle 60\ndump\njs document.title", 120);
  ASSERT_TRUE(back) << tvapp.output();
  EXPECT_EQ(back->find("网页已停止运行"), std::string::npos) << *back;
  EXPECT_NE(back->find("js: 互动活动"), std::string::npos) << *back;
  EXPECT_FALSE(webProcessesOf(tvapp.pid()).empty()) << "the reload started no web process";

  tvapp.run("quit", 30);
  tvapp.waitForExit(30);
  const std::string output = tvapp.output();
  EXPECT_EQ(tvapp.status(), 0) << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
  EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos);
  EXPECT_EQ(output.find("runtime error:"), std::string::npos);
  if (const char* keep = std::getenv("TVAPP_TOUR_PICTURES"); keep && *keep)
    for (const char* name : {"loaded.png", "gone.png"}) {
      std::ifstream in(dir.file(name), std::ios::binary);
      std::ofstream(std::string(keep) + "/web-" + name, std::ios::binary) << in.rdbuf();
    }
}

// A push to a page of a host we do not trust whose server sends the engine to a local file
// (WebKit ends the web process that names a file it was never given), over an open article: the
// hostile page goes alone, the program lives on, and the article is drawn as it was after back.
TEST_F(WebPageProgramTest, AHostileRedirectPushedOverAnArticleTakesNeitherTheArticleNorTheProgram) {
  // A host nobody trusts: a station of its own on another loopback address.
  station::Station::Options elsewhere;
  elsewhere.host = "127.0.0.2";
  station::Station stranger(elsewhere);
  stranger.addPrefixAction(
      "mob", "hostile", [](const station::Request&) { return testing_support::redirectToLocalFile(); },
      station::Signing::None);
  stranger.setLogSink([](const std::string&) {});
  ASSERT_TRUE(stranger.start(0));
  const std::string hostile = stranger.hostUrl("mob") + "hostile";
  ASSERT_EQ(hostile.rfind("http://127.0.0.2:", 0), 0u) << hostile;
  Session tvapp(dir, arguments());
  ASSERT_TRUE(tvapp.started()) << tvapp.output();
  const std::string picturesShown = kPicturesShown;
  ASSERT_NO_FATAL_FAILURE(openArticleByPush(tvapp));
  ASSERT_TRUE(tvapp.run("screenshot " + dir.file("article.png"), 60)) << tvapp.output();
  const auto ours = webProcessesOf(tvapp.pid());
  ASSERT_FALSE(ours.empty());

  auto pushed = tvapp.run("background\npush {\"type\":\"url\",\"value\":\"" + hostile +
                              "\"}\nforeground\nidle 60\nwaitfor 网页已停止运行 60\ndump",
                          180);
  ASSERT_TRUE(pushed) << tvapp.output();
  // The pushed page is on show, and its process alone has gone.
  ASSERT_NE(pushed->find("<WebController>"), std::string::npos) << *pushed;
  EXPECT_NE(pushed->find("网页已停止运行"), std::string::npos) << *pushed;
  for (pid_t pid : ours) EXPECT_EQ(::kill(pid, 0), 0) << "our pages' process went with the hostile page";

  auto back = tvapp.run("back\nidle 60\n" + picturesShown + "\nscreenshot " + dir.file("back.png") + "\ndump", 180);
  ASSERT_TRUE(back) << tvapp.output();
  EXPECT_NE(back->find("js: true"), std::string::npos) << *back;
  EXPECT_EQ(back->find("网页已停止运行"), std::string::npos) << *back;
  // The article on the screen as before the push.
  auto before = ui::Image::withContentsOfFile(dir.file("article.png"));
  auto after = ui::Image::withContentsOfFile(dir.file("back.png"));
  ASSERT_TRUE(before && after && !before->isEmpty() && before->pixelWidth() == after->pixelWidth() &&
              before->pixelHeight() == after->pixelHeight());
  size_t same = 0;
  for (size_t i = 0; i + 3 < before->rgba().size(); i += 4)
    if (std::abs(before->rgba()[i] - after->rgba()[i]) < 16 &&
        std::abs(before->rgba()[i + 1] - after->rgba()[i + 1]) < 16 &&
        std::abs(before->rgba()[i + 2] - after->rgba()[i + 2]) < 16)
      ++same;
  EXPECT_GT(double(same) / double(before->rgba().size() / 4), 0.9) << "the article is not drawn as it was";

  tvapp.run("quit", 30);
  tvapp.waitForExit(30);
  const std::string output = tvapp.output();
  EXPECT_EQ(tvapp.status(), 0) << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
  EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos);
  if (const char* keep = std::getenv("TVAPP_TOUR_PICTURES"); keep && *keep)
    for (const char* name : {"article.png", "back.png"}) {
      std::ifstream in(dir.file(name), std::ios::binary);
      std::ofstream(std::string(keep) + "/web-hostile-" + name, std::ios::binary) << in.rdbuf();
    }
}

// Over an article opened from a push, pages of another host that hold a frame (of their own site
// and stepping on its own, of another host, hidden and blank, added by a script) are each left with
// one back, and the article is on show again.
TEST_F(WebPageProgramTest, PushedPagesHoldingAFrameAreEachLeftWithOneBack) {
  station::Station::Options elsewhere;
  elsewhere.host = "127.0.0.2";
  station::Station stranger(elsewhere);
  auto serve = [&](const std::string& action, const std::string& title, const std::string& body) {
    stranger.addPrefixAction(
        "mob", action,
        [title, body](const station::Request&) {
          station::Reply reply;
          reply.contentType = "text/html; charset=utf-8";
          reply.raw =
              "<html><head><title>" + title + "</title></head><body><p>" + title + "</p>" + body + "</body></html>";
          return reply;
        },
        station::Signing::None);
  };
  serve("framed", "框里",
        "<script>if(!location.search)setTimeout(function(){location.href='framed?again'},50)</script>");
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"framesame", "<iframe src='framed' width='300' height='100'></iframe>"},
      {"frameother",
       "<iframe src='" + station.hostUrl("mob") + "web/activity.html' width='300' height='100'></iframe>"},
      {"frameblank", "<iframe src='about:blank' style='display:none'></iframe>"},
      {"framescript",
       "<script>addEventListener('load',function(){var f=document.createElement('iframe');"
       "f.style.display='none';f.src='framed';document.body.appendChild(f);});</script>"},
  };
  for (const auto& [action, markup] : pages) serve(action, "有框的页", markup);
  stranger.setLogSink([](const std::string&) {});
  ASSERT_TRUE(stranger.start(0));
  Session tvapp(dir, arguments());
  ASSERT_TRUE(tvapp.started()) << tvapp.output();
  ASSERT_NO_FATAL_FAILURE(openArticleByPush(tvapp));
  for (const auto& [action, markup] : pages) {
    SCOPED_TRACE(action);
    auto pushed = tvapp.run("background\npush {\"type\":\"url\",\"value\":\"" + stranger.hostUrl("mob") + action +
                                "\"}\nforeground\nwaitfor 有框的页 60\nidle 60\njs document.readyState\ndump",
                            180);
    ASSERT_TRUE(pushed) << tvapp.output();
    ASSERT_NE(pushed->find("<WebController>"), std::string::npos) << *pushed;
    ASSERT_NE(pushed->find("js: complete"), std::string::npos) << *pushed;
    auto back = tvapp.run("back\nidle 60\n" + std::string(kPicturesShown) + "\ndump", 180);
    ASSERT_TRUE(back) << tvapp.output();
    EXPECT_EQ(back->find("<WebController>"), std::string::npos) << "one back leaves the page\n" << *back;
    EXPECT_NE(back->find("js: true"), std::string::npos) << "the article is on show\n" << *back;
  }
  tvapp.run("quit", 30);
  tvapp.waitForExit(30);
  EXPECT_EQ(tvapp.status(), 0) << tvapp.output();
}

// A page's prompt answered through the shell as a person answers it: the question shows with the
// page's own answer in its field, `type` writes the person's over it, and 确定 hands it to the page.
TEST_F(WebPageProgramTest, APromptIsAnsweredWithWhatThePersonTypes) {
  station::Station::Options elsewhere;
  elsewhere.host = "127.0.0.2";
  station::Station stranger(elsewhere);
  stranger.addPrefixAction(
      "mob", "asking",
      [](const station::Request&) {
        station::Reply reply;
        reply.contentType = "text/html; charset=utf-8";
        reply.raw =
            "<html><head><title>问名页</title></head><body><button onclick=\"document.title='answer '+"
            "prompt('您的名字？','访客')\" style='display:block;width:300px;height:80px;font-size:28px'>起名</button>"
            "</body></html>";
        return reply;
      },
      station::Signing::None);
  stranger.setLogSink([](const std::string&) {});
  ASSERT_TRUE(stranger.start(0));
  Session tvapp(dir, arguments());
  ASSERT_TRUE(tvapp.started()) << tvapp.output();
  auto pushed =
      tvapp.run(std::string(program_support::kPastTheAdvert) + "background\npush {\"type\":\"url\",\"value\":\"" +
                    stranger.hostUrl("mob") + "asking\"}\nforeground\nwaitfor 问名页 60\nidle 60",
                180);
  ASSERT_TRUE(pushed) << tvapp.output();
  auto asked = tvapp.run("tap 起名\ndump", 120);
  ASSERT_TRUE(asked) << tvapp.output();
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       asked->find("field=") == std::string::npos && std::chrono::steady_clock::now() < until;) {
    asked = tvapp.run("wait 0.5\ndump", 60);
    ASSERT_TRUE(asked) << tvapp.output();
  }
  EXPECT_NE(asked->find("message=\"您的名字？\" field=\"访客\" buttons=[\"取消\", \"确定\"]"), std::string::npos)
      << *asked;
  auto answered = tvapp.run("type 小明\ndump\ntap 确定\nidle 60\njs document.title", 120);
  ASSERT_TRUE(answered) << tvapp.output();
  EXPECT_NE(answered->find("field=\"小明\""), std::string::npos) << *answered;
  EXPECT_NE(answered->find("js: answer 小明"), std::string::npos) << *answered;
  tvapp.run("quit", 30);
  tvapp.waitForExit(30);
  EXPECT_EQ(tvapp.status(), 0) << tvapp.output();
}

// Over an article opened from a push: pages that send themselves on while they load are each left
// with one back and never asked for again; a shop's own addresses step back as its script made
// them, the server asked nothing.
TEST_F(WebPageProgramTest, PagesSendingThemselvesOnAndAShopsOwnAddressesStepBackAsInABrowser) {
  station::Station::Options elsewhere;
  elsewhere.host = "127.0.0.2";
  station::Station stranger(elsewhere);
  testing_support::serveHistoryPages(stranger);
  stranger.addPrefixAction(
      "mob", "plain",
      [](const station::Request&) {
        station::Reply reply;
        reply.contentType = "text/html; charset=utf-8";
        reply.raw = "<html><head><title>到了</title></head><body><p>到了</p></body></html>";
        return reply;
      },
      station::Signing::None);
  stranger.setLogSink([](const std::string&) {});
  ASSERT_TRUE(stranger.start(0));
  auto asked = [&](const std::string& action) {
    const auto log = stranger.requestLog();
    return std::count_if(log.begin(), log.end(), [&](const station::Request& r) { return r.action == action; });
  };
  auto pushOf = [&](const std::string& action) {
    return "background\npush {\"type\":\"url\",\"value\":\"" + stranger.hostUrl("mob") + action + "\"}\nforeground\n";
  };
  Session tvapp(dir, arguments());
  ASSERT_TRUE(tvapp.started()) << tvapp.output();
  ASSERT_NO_FATAL_FAILURE(openArticleByPush(tvapp));
  for (const auto& page : testing_support::forwardingPages()) {
    SCOPED_TRACE(page.name);
    auto pushed = tvapp.run(pushOf(page.action) + "waitfor 到了 60\nidle 60\ndump", 120);
    ASSERT_TRUE(pushed) << tvapp.output();
    ASSERT_NE(pushed->find("<WebController>"), std::string::npos) << *pushed;
    auto back = tvapp.run("back\nidle 60\n" + std::string(kPicturesShown) + "\ndump", 120);
    ASSERT_TRUE(back) << tvapp.output();
    EXPECT_EQ(back->find("<WebController>"), std::string::npos) << "one back leaves the page\n" << *back;
    EXPECT_NE(back->find("js: true"), std::string::npos) << "the article is on show\n" << *back;
    EXPECT_EQ(asked(page.action), 1) << "the page that sends itself on was asked for again";
  }
  // The shop: the person scrolls down to its first item and opens it, then the next; back twice.
  // The item pages are the page's own script's, no load `idle` waits for: each step waits for what
  // the page then shows (a tap before it shows is lost, as a person's would be).
  auto shop = tvapp.run(pushOf("shop") +
                            "waitfor 商品列表 60\nidle 60\npan 0 -300\npan 0 -300\nidle 60\n"
                            "js 'place ' + scrollY\ntap 商品一\nwaitfor 下一件 60\ntap 下一件\nwaitfor 商品2 60\n"
                            "js location.pathname",
                        300);
  ASSERT_TRUE(shop) << tvapp.output();
  ASSERT_NE(shop->find("js: /mob/shop/item/2"), std::string::npos) << *shop;
  const size_t placed = shop->find("js: place ");
  ASSERT_NE(placed, std::string::npos) << *shop;
  const std::string place = shop->substr(placed + 10, shop->find('\n', placed) - placed - 10);
  ASSERT_NE(place, "0") << *shop;
  auto back = tvapp.run(
      "back\nwaitfor 商品1 60\njs location.pathname\nback\nwaitfor 商品列表 60\nidle 60\n"
      "js location.pathname + ' ' + document.body.innerText.indexOf('404') + ' ' + scrollY\ndump",
      240);
  ASSERT_TRUE(back) << tvapp.output();
  EXPECT_NE(back->find("js: /mob/shop/item/1"), std::string::npos) << *back;
  EXPECT_NE(back->find("js: /mob/shop -1 " + place), std::string::npos) << "the list where it was left\n" << *back;
  EXPECT_NE(back->find("<WebController>"), std::string::npos) << "the shop is still on show\n" << *back;
  const auto log = stranger.requestLog();
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(), [](const station::Request& r) { return r.action.rfind("shop", 0) == 0; }),
      1)
      << "the shop's own addresses were asked of the server";
  tvapp.run("quit", 30);
  tvapp.waitForExit(30);
  EXPECT_EQ(tvapp.status(), 0) << tvapp.output();
}

// Over an article opened from a push: a pushed address that redirects twice is left with one back;
// a page of the station whose script steps to a stranger's redirect to a local file says its step
// stopped and takes neither the article nor our pages' process down; a form of a station page
// sent to a stranger's page arrives there with its body.
TEST_F(WebPageProgramTest, RedirectsHostileStepsAndFormsAcrossLeaveTheArticleAndArriveWhole) {
  station::Station::Options elsewhere;
  elsewhere.host = "127.0.0.2";
  station::Station stranger(elsewhere);
  stranger.addPrefixAction(
      "mob", "hostile", [](const station::Request&) { return testing_support::redirectToLocalFile(); },
      station::Signing::None);
  stranger.addPrefixAction(
      "mob", "form",
      [](const station::Request& r) {
        station::Reply reply;
        reply.raw = "<html><head><title>已收到</title></head><body>" + r.method + "</body></html>";
        reply.contentType = "text/html; charset=utf-8";
        return reply;
      },
      station::Signing::None);
  stranger.setLogSink([](const std::string&) {});
  ASSERT_TRUE(stranger.start(0));
  auto redirect = [this](const std::string& prefix, const std::string& to) {
    station.addPrefixAction(
        "mob", prefix, [to](const station::Request&) { return testing_support::redirectTo(to); },
        station::Signing::None);
  };
  redirect("r1", station.hostUrl("mob") + "r2");
  redirect("r2", station.hostUrl("mob") + "web/activity.html");
  auto asked = [this](const std::string& action) {
    size_t n = 0;
    // The pages' requests (the engine's, which carry its user agent).
    for (const auto& r : station.requestLog()) {
      const auto agent = r.header("User-Agent");
      n += (r.action == action || r.action.rfind(action + "?", 0) == 0) && agent && !agent->empty();
    }
    return n;
  };
  Session tvapp(dir, arguments());
  ASSERT_TRUE(tvapp.started()) << tvapp.output();
  const std::string picturesShown = kPicturesShown;
  ASSERT_NO_FATAL_FAILURE(openArticleByPush(tvapp));
  const auto ours = webProcessesOf(tvapp.pid());
  ASSERT_FALSE(ours.empty());

  // The pushed address redirects twice to the activity page: one back, and the article is there.
  auto pushed = tvapp.run("background\npush {\"type\":\"url\",\"value\":\"" + station.hostUrl("mob") +
                              "r1\"}\nforeground\nidle 60\njs document.title\nscreenshot " + dir.file("redirected.png"),
                          120);
  ASSERT_TRUE(pushed) << tvapp.output();
  EXPECT_NE(pushed->find("js: 互动活动"), std::string::npos) << *pushed;
  auto back = tvapp.run("back\nidle 60\ndump", 120);
  ASSERT_TRUE(back) << tvapp.output();
  EXPECT_EQ(back->find("<WebController>"), std::string::npos) << *back;
  EXPECT_EQ(asked("r1"), 1u);

  // The station's page again; its script steps to the stranger's redirect to a local file.
  // The step went in a process of its own, which the redirect ended: the page says so (waited for:
  // the step begins a moment after the script), and idle returns.
  auto hostile =
      tvapp.run("background\npush {\"type\":\"url\",\"value\":\"" + station.hostUrl("mob") +
                    "web/activity.html\"}\nforeground\nidle 60\njs location.href = '" + stranger.hostUrl("mob") +
                    "hostile'\nwaitfor 网页已停止运行 60\nidle 60\nscreenshot " + dir.file("hostile.png") + "\ndump",
                240);
  ASSERT_TRUE(hostile) << tvapp.output();
  EXPECT_NE(hostile->find("网页已停止运行"), std::string::npos) << *hostile;
  EXPECT_EQ(hostile->find("idle:"), std::string::npos) << *hostile;
  for (pid_t pid : ours) EXPECT_EQ(::kill(pid, 0), 0) << "our pages' process went with the stranger's redirect";
  // Back leaves the step for the station's page, then the article.
  back = tvapp.run(
      "back\nidle 60\nback\nidle 60\n" + picturesShown + "\nscreenshot " + dir.file("article.png") + "\ndump", 180);
  ASSERT_TRUE(back) << tvapp.output();
  EXPECT_NE(back->find("js: true"), std::string::npos) << *back;
  EXPECT_EQ(back->find("网页已停止运行"), std::string::npos) << *back;
  // The screen at the end: the article.
  EXPECT_EQ(back->find("<WebController>", back->rfind("> dump")), std::string::npos) << *back;

  // A form of the station's page sent to the stranger's page arrives with its body (its answer's
  // title waited for: the step begins a moment after the script).
  const std::string form = stranger.hostUrl("mob") + "form";
  auto sent = tvapp.run(
      "background\npush {\"type\":\"url\",\"value\":\"" + station.hostUrl("mob") +
          "web/activity.html\"}\nforeground\nidle 60\n"
          "js var f = document.createElement('form'); f.method = 'post'; f.action = '" +
          form +
          "'; f.innerHTML = '<input name=tel value=13800000000>'; document.body.appendChild(f); f.submit(); 'sent'\n"
          "waitfor 已收到 60\nidle 60\njs document.title + ' ' + document.body.innerText\nscreenshot " +
          dir.file("form.png"),
      240);
  ASSERT_TRUE(sent) << tvapp.output();
  EXPECT_NE(sent->find("js: 已收到 POST"), std::string::npos) << *sent;
  bool whole = false;
  for (const auto& r : stranger.requestLog())
    whole |= r.action == "form" && r.method == "POST" && r.body == "tel=13800000000";
  EXPECT_TRUE(whole);

  tvapp.run("quit", 30);
  tvapp.waitForExit(30);
  const std::string output = tvapp.output();
  EXPECT_EQ(tvapp.status(), 0) << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
  EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos);
  if (const char* keep = std::getenv("TVAPP_TOUR_PICTURES"); keep && *keep)
    for (const char* name : {"redirected.png", "hostile.png", "article.png", "form.png"}) {
      std::ifstream in(dir.file(name), std::ios::binary);
      std::ofstream(std::string(keep) + "/web-steps-" + name, std::ios::binary) << in.rdbuf();
    }
}

// The web screen's history as a browser's, through the running program and a host we do not trust:
// our page, a stranger's and the same page of ours again are three backs; a form's answer stepped
// back to is sent again only when the person says so (the server counts); a page's own back after
// its own pushState steps one step.
TEST_F(WebPageProgramTest, TheWebScreensHistoryStepsAsABrowsersDoes) {
  station::Station::Options elsewhere;
  elsewhere.host = "127.0.0.2";
  station::Station stranger(elsewhere);
  const std::string news = station.hostUrl("mob") + "web/news.html";
  auto serve = [&](const std::string& action, std::function<std::string(const station::Request&)> body) {
    stranger.addPrefixAction(
        "mob", action,
        [body](const station::Request& r) {
          station::Reply reply;
          reply.contentType = "text/html; charset=utf-8";
          reply.raw = body(r);
          return reply;
        },
        station::Signing::None);
  };
  auto page = [](const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body style='margin:0'>" + body + "</body></html>";
  };
  const std::string bigLink = "style='display:block;font-size:40px;line-height:80px'";
  serve("outside",
        [=](const station::Request&) { return page("别处页", "<a " + bigLink + " href='" + news + "'>回本台</a>"); });
  serve("vote", [=](const station::Request& r) {
    if (r.method == "POST") return page("已投票", "<p>" + r.body + "</p><a " + bigLink + " href='outside'>下一页</a>");
    return page("投票页",
                "<form method='post' action='voted'><input name='q' value='hello'>"
                "<button style='font-size:40px'>投出一票</button></form>");
  });
  serve("steps", [=](const station::Request&) {
    return page("自走页",
                "<p id='at' style='font-size:30px'>位置2</p>"
                "<button style='font-size:40px' onclick='history.back()'>返回上一步</button><script>"
                "var b=location.pathname;history.pushState({n:1},'',b+'/1');history.pushState({n:2},'',b+'/2');"
                "onpopstate=function(e){document.getElementById('at').textContent='位置'+(e.state?e.state.n:0)};"
                "</script>");
  });
  stranger.setLogSink([](const std::string&) {});
  ASSERT_TRUE(stranger.start(0));
  auto posts = [&] {
    const auto log = stranger.requestLog();
    return std::count_if(log.begin(), log.end(), [](const station::Request& r) {
      return r.action == "voted" && r.method == "POST" && r.body == "q=hello";
    });
  };
  auto pushOf = [](const std::string& url) {
    return "background\npush {\"type\":\"url\",\"value\":\"" + url + "\"}\nforeground\n";
  };
  auto webScreenOnShow = [](const std::string& dump) {
    return dump.find("<WebController>", dump.rfind("> dump")) != std::string::npos;
  };
  Session tvapp(dir, arguments());
  ASSERT_TRUE(tvapp.started()) << tvapp.output();

  // Ours, a tapped link to the stranger's page, its tapped link back to the same page of ours.
  auto across = tvapp.run(std::string(program_support::kPastTheAdvert) + pushOf(news) +
                              "waitfor 本台新闻 60\nidle 60\n"
                              "js document.body.insertAdjacentHTML('afterbegin', \"<a " +
                              bigLink + " href='" + stranger.hostUrl("mob") +
                              "outside'>去别处看看</a>\"); scrollTo(0, 0); 'ok'\nidle 60\n"
                              "tap 去别处看看\nwaitfor 回本台 60\nidle 60\ntap 回本台\nwaitfor 本台新闻 60\nidle 60\n"
                              "js document.title + ' ' + location.href",
                          300);
  ASSERT_TRUE(across) << tvapp.output();
  ASSERT_NE(across->find("js: 本台新闻 " + news), std::string::npos) << *across;
  // Each back waits for what the page it steps to shows: the engine may tell a step's address before
  // its page has come.
  auto backs = tvapp.run("back\nwaitfor 回本台 60\nidle 60\njs document.title\ndump", 120);
  ASSERT_TRUE(backs) << tvapp.output();
  EXPECT_NE(backs->find("js: 别处页"), std::string::npos) << *backs;
  EXPECT_TRUE(webScreenOnShow(*backs)) << *backs;
  backs = tvapp.run("back\nwaitfor 本台新闻 60\nidle 60\njs document.title\ndump", 120);
  ASSERT_TRUE(backs) << tvapp.output();
  EXPECT_NE(backs->find("js: 本台新闻"), std::string::npos) << *backs;
  EXPECT_TRUE(webScreenOnShow(*backs)) << *backs;
  backs = tvapp.run("back\nidle 60\ndump", 120);
  ASSERT_TRUE(backs) << tvapp.output();
  EXPECT_FALSE(webScreenOnShow(*backs)) << "three backs leave the web screen\n" << *backs;

  // A vote sent, a link on its answer, back: the person is asked, 取消 sends nothing and stays.
  auto voted = tvapp.run(pushOf(stranger.hostUrl("mob") + "vote") +
                             "waitfor 投出一票 60\nidle 60\ntap 投出一票\nwaitfor 已投票 60\nidle 60\n"
                             "tap 下一页\nwaitfor 回本台 60\nidle 60\nback\nidle 60\nscreenshot " +
                             dir.file("resubmit.png") + "\ndump",
                         300);
  ASSERT_TRUE(voted) << tvapp.output();
  EXPECT_NE(voted->find("message=\"此网页需要重新提交表单，重新提交吗？\""), std::string::npos) << *voted;
  EXPECT_NE(voted->find("buttons=[\"取消\", \"重新提交\"]"), std::string::npos) << *voted;
  EXPECT_EQ(posts(), 1);
  auto kept = tvapp.run("tap 取消\nidle 60\njs document.title\ndump", 120);
  ASSERT_TRUE(kept) << tvapp.output();
  EXPECT_NE(kept->find("js: 别处页"), std::string::npos) << *kept;
  EXPECT_EQ(kept->find("重新提交"), std::string::npos) << *kept;
  EXPECT_EQ(posts(), 1) << "the form was sent again without the person's say";
  // Asked again, 重新提交 sends it once more.
  auto again = tvapp.run("back\nidle 60\ntap 重新提交\nwaitfor 已投票 60\nidle 60\njs document.title", 180);
  ASSERT_TRUE(again) << tvapp.output();
  EXPECT_NE(again->find("js: 已投票"), std::string::npos) << *again;
  EXPECT_EQ(posts(), 2);
  auto left = tvapp.run("back\nwaitfor 投出一票 60\nidle 60\njs document.title\nback\nidle 60\ndump", 180);
  ASSERT_TRUE(left) << tvapp.output();
  EXPECT_NE(left->find("js: 投票页"), std::string::npos) << *left;
  EXPECT_FALSE(webScreenOnShow(*left)) << *left;
  EXPECT_EQ(posts(), 2);

  // The page's own back after its own two pushState steps: the first of them, not the page before.
  auto stepped = tvapp.run(pushOf(stranger.hostUrl("mob") + "steps") +
                               "waitfor 自走页 60\nidle 60\ntap 返回上一步\nwaitfor 位置1 60\nidle 60\n"
                               "js location.pathname",
                           180);
  ASSERT_TRUE(stepped) << tvapp.output();
  EXPECT_NE(stepped->find("js: /mob/steps/1"), std::string::npos) << *stepped;
  // Our back skips what the page stepped to with no tap of the person's: the screen goes.
  auto gone = tvapp.run("back\nidle 60\ndump", 120);
  ASSERT_TRUE(gone) << tvapp.output();
  EXPECT_FALSE(webScreenOnShow(*gone)) << *gone;

  tvapp.run("quit", 30);
  tvapp.waitForExit(30);
  const std::string output = tvapp.output();
  EXPECT_EQ(tvapp.status(), 0) << output.substr(output.size() > 20000 ? output.size() - 20000 : 0);
  EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos);
  if (const char* keep = std::getenv("TVAPP_TOUR_PICTURES"); keep && *keep) {
    std::ifstream in(dir.file("resubmit.png"), std::ios::binary);
    std::ofstream(std::string(keep) + "/web-resubmit.png", std::ios::binary) << in.rdbuf();
  }
}

// The edition's sealed application jump from a page at the address, as the station's pages write it.
std::string bridgeJump(const std::string& pageAddress, const std::string& parameters) {
  ConfigService config(foundation::Bundle::main().infoDictionary());
  auto sealed = AES128Tool::AES128Encrypt(parameters, config.getUrlParamAES128Key().value_or(""));
  return pageAddress + config.getUrlJumpMatchString().value_or("") + foundation::percentEscape(sealed.value_or(""));
}

// A station page holding an advert frame of another host, which sends the bridge a share and a
// login by itself as the page is read: no sheet and no login screen open. The person's tap on the
// page's own share button opens the share sheet.
TEST_F(WebPageProgramTest, AnAdvertFramesCommandsOpenNothingAndTheTappedShareButtonOpensTheSheet) {
  station::Station::Options elsewhere;
  elsewhere.host = "127.0.0.2";
  station::Station stranger(elsewhere);
  stranger.setLogSink([](const std::string&) {});
  ASSERT_TRUE(stranger.start(0));
  const std::string ours = station.hostUrl("mob") + "bridged";
  const std::string share =
      bridgeJump(ours, "t=share&v=0;;有奖活动;;" + station.hostUrl("mob") + "pictures/news_cover.png;;3;;" + ours);
  const std::string login = bridgeJump(ours, "t=login&callback=alert");
  auto serve = [](station::Station& on, const std::string& action, const std::string& html) {
    on.addPrefixAction(
        "mob", action,
        [html](const station::Request&) {
          station::Reply reply;
          reply.contentType = "text/html; charset=utf-8";
          reply.raw = html;
          return reply;
        },
        station::Signing::None);
  };
  serve(stranger, "advert",
        "<html><body>广告<script>setTimeout(function(){location.href='" + share +
            "';setTimeout(function(){location.href='" + login +
            "';setTimeout(function(){location.href='finished'},300)},300)},100)</script></body></html>");
  serve(stranger, "finished", "<html><body>完<script>parent.postMessage('done','*')</script></body></html>");
  serve(station, "bridged",
        "<html><head><title>有奖活动</title></head><body style='margin:0'><iframe src='" + stranger.hostUrl("mob") +
            "advert' width='300' height='100'></iframe><button onclick=\"location.href='" + share +
            "'\" style='display:block;width:300px;height:80px;font-size:28px'>分享活动</button><script>"
            "addEventListener('message',function(e){if(e.data==='done')window.__advertDone=true})</script>"
            "</body></html>");
  Session tvapp(dir, arguments());
  ASSERT_TRUE(tvapp.started()) << tvapp.output();
  auto pushed =
      tvapp.run(std::string(program_support::kPastTheAdvert) + "background\npush {\"type\":\"url\",\"value\":\"" +
                    ours + "\"}\nforeground\nwaitfor 有奖活动 60\nidle 60",
                180);
  ASSERT_TRUE(pushed) << tvapp.output();
  std::optional<std::string> advert;
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);;) {
    advert = tvapp.run("js window.__advertDone === true\nidle 60", 120);
    ASSERT_TRUE(advert) << tvapp.output();
    if (advert->find("js: true") != std::string::npos || std::chrono::steady_clock::now() > until) break;
  }
  ASSERT_NE(advert->find("js: true"), std::string::npos) << *advert;
  auto untouched = tvapp.run("dump", 60);
  ASSERT_TRUE(untouched) << tvapp.output();
  EXPECT_EQ(untouched->find("微信好友"), std::string::npos) << *untouched;
  EXPECT_EQ(untouched->find("LoginController"), std::string::npos) << *untouched;
  EXPECT_NE(untouched->find("<WebController>"), std::string::npos) << *untouched;

  auto tapped = tvapp.run("tap 分享活动\nwaitfor 微信好友 60\nscreenshot " + dir.file("sheet.png") + "\ndump", 120);
  ASSERT_TRUE(tapped) << tvapp.output();
  EXPECT_NE(tapped->find("微信好友"), std::string::npos) << *tapped;
  tvapp.run("quit", 30);
  tvapp.waitForExit(30);
  EXPECT_EQ(tvapp.status(), 0) << tvapp.output();
}

// Where no session bus runs, neither the engine's GTK nor its processes start one: a child forked
// for that from a program of several threads can hang for ever and outlive it. The programs that
// would start one (dbus-launch) are ours here and say when they run.
TEST_F(WebPageProgramTest, APageOpensWithoutStartingASessionBus) {
  const std::string bin = dir.file("bin");
  std::filesystem::create_directories(bin);
  const std::string calls = dir.file("dbus-launch.calls");
  for (const char* program : {"dbus-launch", "dbus-daemon"}) {
    const std::string path = bin + "/" + program;
    ASSERT_TRUE(foundation::paths::writeFileAtomically(
        path, "#!/bin/sh\necho \"" + std::string(program) + " $*\" >>'" + calls + "'\nexit 1\n"));
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("page.txt"),
                                                     std::string(program_support::kPastTheAdvert) +
                                                         "tap menu_toggle\nidle 60\ntap 生活\nidle "
                                                         "60\ntap 活动报名\nidle 60\njs document.title\nquit\n"));
  const char* path = std::getenv("PATH");
  std::vector<std::string> command = {"env",
                                      "-u",
                                      "DBUS_SESSION_BUS_ADDRESS",
                                      "-u",
                                      "XDG_RUNTIME_DIR",
                                      "PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")};
  for (const auto& variable : program_support::leakCheckedEnvironment()) command.push_back(variable);
  command.insert(command.end(), {testing_support::binaryDir() + "/app/tvapp", "--log-stderr", "--home",
                                 dir.file("home"), "--config-host", station.hostUrl("config"), "--maker-host",
                                 station.hostUrl("maker"), "--store-lookup", station.hostUrl("store") + "lookup",
                                 "--media", "clock", "--script", dir.file("page.txt")});
  const pid_t pid = testing_support::spawn(command, {}, dir.file("page.out"));
  ASSERT_GT(pid, 0);
  const auto status = testing_support::waitForEnd(pid, 240);
  std::string output;
  foundation::paths::readFile(dir.file("page.out"), output);
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  // The page was drawn by the engine, whose start is what asked for a bus.
  EXPECT_NE(output.find("js: 互动活动"), std::string::npos) << output;
  std::string started;
  EXPECT_FALSE(foundation::paths::readFile(calls, started)) << started;
}

// The engine's network process inherits the program's standard error and writes its HTTP library's
// English there when the cookie store cannot be written (a full disk; here a folder where the file
// should be): the terminal shows the program's own lines alone, and the engine's line is in the log.
TEST_F(WebPageProgramTest, WhatTheEngineProcessesWriteGoesToTheLogNotTheTerminal) {
  const std::string home = dir.file("home");
  std::filesystem::create_directories(home + "/Library/Caches/WebKit/cookies.sqlite");
  ASSERT_TRUE(foundation::paths::writeFileAtomically(dir.file("page.txt"),
                                                     std::string(program_support::kPastTheAdvert) +
                                                         "tap menu_toggle\nidle 60\ntap 生活\nidle "
                                                         "60\ntap 活动报名\nidle 60\njs document.title\nquit\n"));
  const int status = program_support::runTvapp(
      {"--home", home, "--config-host", station.hostUrl("config"), "--maker-host", station.hostUrl("maker"),
       "--store-lookup", station.hostUrl("store") + "lookup", "--media", "clock", "--script", dir.file("page.txt")},
      {}, dir.file("page.out"), 240, program_support::Log::InHome);
  std::string output;
  foundation::paths::readFile(dir.file("page.out"), output);
  EXPECT_EQ(status, 0) << output;
  ASSERT_NE(output.find("js: 互动活动"), std::string::npos) << output;
  EXPECT_EQ(output.find("cookies.sqlite"), std::string::npos) << output;
  EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
  std::string logged;
  for (const auto& entry : std::filesystem::directory_iterator(home + "/Library/Logs")) {
    std::string text;
    foundation::paths::readFile(entry.path().string(), text);
    logged += text;
  }
  const auto line = logged.find("web engine process: ");
  ASSERT_NE(line, std::string::npos) << logged;
  EXPECT_NE(logged.find("cookies.sqlite", line), std::string::npos) << logged;
}

}  // namespace
}  // namespace web_page_program
