/*
 * Checks how an open web page is turned into a share, how a forum picture is uploaded, how a fixed
 * page is filled from its template, and what the sharing client finally receives. A local station
 * answers the requests and logs them, so the tests judge both what the screen shows and what was
 * asked for. Web screens find a picture, fill the share sheet and pass the choice to the share
 * service, which queues it with the client. That service and client are shared objects whose state
 * outlives a single share, so the tests empty the queue, or read the statistics, before the next
 * step changes them.
 */
#include "WebSupport.h"

#include "lib/DataCenter/ContentModel.h"
#include "platform/html/PageFetch.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "view/common/ShareModalView.h"
#include "view/common/SingleWebController.h"

using namespace web_test;

namespace {

class PageShareTest : public WebWorld {};

TEST_F(PageShareTest, SharedLinksLeaveTheSessionOut) {
  auto web = open(page("news.html"));
  ASSERT_TRUE(web);
  struct Case {
    const char* address;
    const char* shared;
  };
  // The expected addresses fix the form of the result as well as what is dropped. Pairs come out
  // in key order, the fragment goes, and the question mark stays even when no pair is left. A pair
  // splits at its first equals sign: q==v= is key q with value =v=, written back as q=%3Dv%3D and
  // placed before t.
  for (const Case& c : {
           Case{"http://h.cn/a/b.html?auth=T&authcode=T&id=7", "http://h.cn/a/b.html?id=7"},
           Case{"http://h.cn/a?x", "http://h.cn/a?x="},  // a pair without "=" keeps its key
           Case{"http://h.cn/a?x&auth=T&y=2", "http://h.cn/a?x=&y=2"},
           Case{"http://h.cn/a", "http://h.cn/a?"},
           Case{"http://h.cn/a?t=%E6%96%B0%20%26x&q==v=",
                "http://h.cn/a?q=%3Dv%3D&t=%E6%96%B0%20%26x"},  // values stay whole
           Case{"http://h.cn:8080/a?id=1#part", "http://h.cn:8080/a?id=1"},
           // Everything a signed address carries stays with the viewer.
           Case{"http://h.cn/a?id=7&auth=T&authcode=T&system=0&userid=1001&time=1700000000&k=abc&ua=tolve_velmora",
                "http://h.cn/a?id=7"},
       }) {
    EXPECT_EQ(web->serializeURL(c.address, std::nullopt), c.shared) << c.address;
  }
  // Session keys are dropped from the page's own address only. The auth=T there disappears, while
  // the authcode handed in by the caller is kept, and the merged pairs are sorted together:
  // authcode, from, id.
  EXPECT_EQ(web->serializeURL("http://h.cn/a?id=1&auth=T", Json{{"from", "app"}, {"authcode", "x"}}),
            "http://h.cn/a?authcode=x&from=app&id=1")
      << "extra parameters of the caller are merged over the page's own";
}

TEST_F(PageShareTest, PagePictureIsTheFirstImageAndRelativePathsJoinThePageHost) {
  // The logo is passed in as an argument, so this fixed port need not match the port of the
  // running station.
  const std::string logo = "http://127.0.0.1:18080/mob/pictures/logo.png";
  const std::string address = "http://h.cn:8080/mob/web/a.html?id=1";
  struct Case {
    const char* why;
    std::string source;
    std::optional<std::string> picture;
  };
  for (const Case& c : {
           Case{"an https picture stays", "https://cdn.h.cn/a.jpg", "https://cdn.h.cn/a.jpg"},
           Case{"a path joins the page's origin", "/pics/b.jpg", "http://h.cn:8080/pics/b.jpg"},
           Case{"a relative path joins with a slash", "x.jpg", "http://h.cn:8080/x.jpg"},
           Case{"a source without the scheme takes the page's", "//cdn.h.cn/c.jpg", "http://cdn.h.cn/c.jpg"},
           Case{"the station's logo", logo, std::nullopt},
           Case{"no source", "", std::nullopt},
       }) {
    EXPECT_EQ(WebController::sharePictureAddress(c.source, address, logo), c.picture) << c.why;
  }
  EXPECT_EQ(WebController::sharePictureAddress(logo, address, ""), logo)
      << "without a logo setting every picture counts";

  // Without the engine the view reads the page itself: the picture is the first one it read, and
  // the station is asked for the page once.
  ui::WebView::setPageFetch(html::pageFetch());
  // The log is cleared before the page opens, so the count below covers this one opening.
  station.clearRequestLog();
  auto web = open(page("news.html"));
  ASSERT_TRUE(web);
  const std::string origin = "http://127.0.0.1:" + std::to_string(station.port());
  ASSERT_TRUE(waitUntil([&] { return web->shareImage() != nullptr; }));
  EXPECT_EQ(web->shareImageUrl(), origin + "/mob/pictures/news_cover.png");
  size_t asked = 0;
  // Each match adds one. The picture's own request is not counted, because news_cover.png does not
  // contain news.html.
  for (const auto& r : station.requestLog()) asked += r.target.find("news.html") != std::string::npos;
  EXPECT_EQ(asked, 1u) << "the page is read once, by the view";
}

TEST_F(PageShareTest, MenuShareFillsTheSheetAndReportsOnlyItsOwnContent) {
  ui::WebView::setPageFetch(html::pageFetch());
  // The auth pair is there to be lost: the sheet and the queued share must both carry the address
  // with id=5 alone.
  auto web = open(page("news.html") + "?id=5&auth=secret");
  ASSERT_TRUE(web);
  auto item = std::make_shared<ContentModel>();
  item->contentid = "88";
  item->catid = "12";
  item->full_path = "新闻/本地";
  web->setContentModel(item);
  web->setShareTitle("");
  // The wait has to come before share, since the sheet's image is checked straight after it with
  // no further waiting.
  ASSERT_TRUE(waitUntil([&] { return web->shareImage() != nullptr; }));  // the page picture is found
  web->share(nullptr);
  auto sheet = web->shareModalView();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "活动") << "the title falls back to titStr";
  EXPECT_EQ(sheet->url, page("news.html") + "?id=5");
  EXPECT_EQ(sheet->content, "活动 网址：" + page("news.html") + "?id=5");
  ASSERT_TRUE(sheet->image) << "the page picture is downloaded";
  EXPECT_EQ(sheet->image->pixelWidth() > 0, true);
  // The report is copied before a target is chosen, because the service's statistics are empty
  // once the share has been handed over.
  Json report = ShareService::sharedInstance().statisticsData();
  EXPECT_EQ(report["contentId"], "88");
  EXPECT_EQ(report["fromlocal"], "新闻/本地");
  EXPECT_EQ(report["pageName"], "新闻");

  // This button is the timeline target: channel 3 and subtype 23, the same pair that
  // shareWeixiTimeline gives in the service test below.
  sheet->weixpyq(nullptr);
  EXPECT_EQ(ShareService::sharedInstance().shareChannel(), 3);
  ASSERT_EQ(services::ShareClient::shared().pendingSharesForTesting().size(), 1u);
  const Json& params = services::ShareClient::shared().pendingSharesForTesting()[0].parameters;
  EXPECT_EQ(params["url"], page("news.html") + "?id=5");
  EXPECT_EQ(params["wechat"]["forPlatformSubType"], 23);
  // The next share's opener handed no dictionary: nothing of this content goes with it.
  EXPECT_TRUE(ShareService::sharedInstance().statisticsData().empty());
}

TEST_F(PageShareTest, ForumUploadSendsThePictureAndHandsTheEscapedAddressesToThePage) {
  request_test::signIn("tok123");
  station.addPrefixAction(
      "bbs", "upload",
      [](const station::Request&) {
        station::Reply reply;
        // The thumb address holds a quote, and the big one a backslash followed by a quote. Both
        // characters must be escaped before they go into the script: with the quote alone escaped,
        // the existing backslash would pair with the added one and the quote would end the string
        // early.
        reply.body = {{"status", 0}, {"data", {{"thumb", "http://h/t'1.jpg"}, {"big", "http://h/b\\');alert(1);//"}}}};
        return reply;
      },
      station::Signing::None);
  auto web = open(station.hostUrl("bbs") + "velmora/index.html");
  ASSERT_TRUE(web);
  UserService::sharedInstance().removeUserInfo();  // the address was fixed when the page opened

  // The link is a command to the program: it brings up the sheet of picture sources in place of a
  // new page.
  web->webView->clickLink(station.hostUrl("bbs") + "deviceupfile");
  auto sheets = ui::ActionSheet::visibleSheets();
  ASSERT_EQ(sheets.size(), 1u);
  sheets[0]->dismissWithClickedButtonIndex(0, false);  // "拍照"
  driver.wait(1);
  auto* picker = dynamic_cast<ui::ImagePickerController*>(navs.back()->presentedViewController());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->sourceType(), ui::ImagePickerController::SourceType::Camera);
  // A small filled picture takes the place of a photograph, and handing it over starts the upload.
  picker->finishPicking({ui::Image::filled(8, 6, 0xff0000ff)});
  // The script is the last step of the chain from picked picture to upload to reply, so once it
  // has run the upload is already in the station's log.
  ASSERT_TRUE(waitUntil([&] { return !web->webView->evaluatedScripts().empty(); }));

  EXPECT_EQ(web->webView->evaluatedScripts().back(),
            "forum_add_img('http://h/t\\'1.jpg','http://h/b\\\\\\');alert(1);//');");
  std::vector<station::Request> uploads;
  // The log also holds the page's own requests, so only the bbs requests whose action begins with
  // upload are kept.
  for (const auto& r : station.requestLog())
    if (r.host == "bbs" && r.action.rfind("upload", 0) == 0) uploads.push_back(r);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].action, "upload/upload_pic?authcode=tok123&ua=" + kUserAgent);
  ASSERT_EQ(uploads[0].files.size(), 1u);
  EXPECT_EQ(uploads[0].files[0].name, "userfile");
  EXPECT_EQ(uploads[0].files[0].filename, "tmpBBSImage.jpg");
}

TEST_F(PageShareTest, ForumUploadRefusalShowsTheMessageAndUnavailableSourcesDoNothing) {
  auto web = open(station.hostUrl("bbs") + "velmora/index.html");
  ASSERT_TRUE(web);
  // Row 1 of the sheet stands for the photo library, as row 0 stood for the camera. With the
  // source reported as unavailable, choosing it must present no picker.
  ui::ImagePickerController::setSourceTypeAvailableForTesting(ui::ImagePickerController::SourceType::PhotoLibrary,
                                                              false);
  web->webView->clickLink(station.hostUrl("bbs") + "deviceupfile");
  ui::ActionSheet::visibleSheets().at(0)->dismissWithClickedButtonIndex(1, false);
  driver.wait(1);
  EXPECT_FALSE(navs.back()->presentedViewController());

  // The station's own upload refuses an empty picture.
  station.addPrefixAction(
      "bbs", "upload",
      [](const station::Request&) {
        station::Reply reply;
        // A status other than 0 is a refusal here: its message goes to the person in an alert, and
        // no script is run in the page.
        reply.body = {{"status", 1}, {"message", "没有收到图片"}};
        return reply;
      },
      station::Signing::None);
  // The picture is given directly to the upload step, past the sheet and the picker, because no
  // picker came up.
  web->saveImage(ui::Image::filled(4, 4, 0x00ff00ff));
  ASSERT_TRUE(waitUntil([&] { return ui::AlertView::frontAlert() != nullptr; }));
  EXPECT_EQ(ui::AlertView::frontAlert()->message(), "没有收到图片");
  EXPECT_TRUE(web->webView->evaluatedScripts().empty());
  // Nobody signed in for this test, so the parameter is still sent but with an empty value.
  EXPECT_NE(station.requestLog().back().action.find("authcode=&ua="), std::string::npos);
}

class FixedPageTest : public WebWorld {};

TEST_F(FixedPageTest, RendersTheTemplateWithTheStationsContent) {
  auto screen = std::dynamic_pointer_cast<SingleWebController>(
      ui::Nib::instantiateController(SingleWebController::kInterfaceFile));
  ASSERT_TRUE(screen);
  screen->setCatid("914");
  screen->setSingleId("914");
  show(std::make_shared<PzNavigationController>(screen));
  ASSERT_TRUE(waitUntil([&] { return !screen->webView->html().empty(); }));
  const std::string& html = screen->webView->html();
  // The match runs from the template's own wrapper into the start of the station's text, which
  // proves that the content landed inside that wrapper and not merely somewhere in the page.
  EXPECT_NE(html.find("<div class=\"content\"><div style=\"font-size:16px; "
                      "line-height:22px;\"><p>我们是本地广播电视台的官方新闻客户端"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("function onPlayVideo"), std::string::npos);
  EXPECT_EQ(html.find("{{"), std::string::npos) << "every placeholder is filled";
  EXPECT_EQ(screen->titleLabel()->text(), "关于我们");
  // The page's pictures come from the picture cache, served under an address of the program's own:
  // the page is no file page.
  EXPECT_EQ(screen->webView->baseUrl(), ui::WebView::servedBase());
  auto sent = station.requestLog();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().params["catid"], "914");
}

TEST_F(FixedPageTest, GivenBodyIsShownAsItIsAndPlaceholdersAreNeverFormats) {
  auto screen = std::dynamic_pointer_cast<SingleWebController>(
      ui::Nib::instantiateController(SingleWebController::kInterfaceFile));
  ASSERT_TRUE(screen);
  screen->setCatid("911");
  screen->setTitStr("房间规则");
  // The body is full of things a formatter would take for its own: a bare percent sign, %@, %s and
  // a numbered placeholder. They must all reach the page unchanged.
  screen->setContent("<p>100% 有奖 %@ %s {{1}}</p>");
  // Nothing is waited for after this, unlike in the fetched case: a given body is in the page as
  // soon as the screen is shown.
  show(std::make_shared<PzNavigationController>(screen));
  // The body is set once, in its place: nowhere else in the page (a copy in a comment would be
  // shown by a body holding a comment's end).
  const std::string html = screen->webView->html();
  const size_t at = html.find("<p>100% 有奖 %@ %s {{1}}</p>");
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(html.find("<p>100% 有奖", at + 1), std::string::npos) << html;
  EXPECT_EQ(screen->titleLabel()->text(), "房间规则");
  EXPECT_TRUE(station.requestLog().empty()) << "a given body is not fetched";

  // Placeholders count from 1 and are filled in a single pass. The first value brings in a{{3}},
  // which is not filled again, while the template's own {{3}} becomes c. Number 9 lies beyond the
  // three values and turns empty, and {{x}} is no number, so it stays as written.
  EXPECT_EQ(SingleWebController::fillPlaceholders("[{{1}}|{{3}}|{{9}}|{{x}}]", {"a{{3}}", "", "c"}),
            "[a{{3}}|c||{{x}}]");
  // A category without a title of its own gives an empty result, so a caller must check before
  // using it.
  EXPECT_FALSE(SingleWebController::titleForCatid(913));
  EXPECT_EQ(SingleWebController::titleForCatid(1142), "版本说明");
}

}  // namespace

namespace {

class ShareServiceTest : public WebWorld {};

// What the sharing client is handed, and the channel each target is reported under.
TEST_F(ShareServiceTest, TargetsChannelsAndTheEditionsDefaultPicture) {
  auto& service = ShareService::sharedInstance();
  struct Case {
    std::function<void()> share;
    int platform;
    int32_t channel;
    const char* name;
  };
  const std::string link = "http://127.0.0.1/a";
  // Platform and channel are separate numberings. The timeline and the text message both report
  // channel 3, though their platforms are 23 and 19, so the channel alone does not tell them
  // apart. No row supplies a picture, which is what brings in the default icon.
  for (const Case& c : {Case{[&] { service.shareWeibo("t", "c", link, nullptr); }, 1, 1, "sinaWeibo"},
                        Case{[&] { service.shareWeixiSession("t", "c", link, nullptr); }, 22, 2, "weixi"},
                        Case{[&] { service.shareWeixiTimeline("t", "c", link, nullptr); }, 23, 3, "weixiTimeline"},
                        Case{[&] { service.shareSMS("t", "c", link); }, 19, 3, "sms"}}) {
    SCOPED_TRACE(c.name);
    // The share of the row before is left unfinished by the person.
    while (services::ShareClient::shared().deliverResult(services::ShareClient::State::Cancel)) loop.drain();
    c.share();
    EXPECT_EQ(service.shareChannel(), c.channel);
    // The queue was emptied before this row shared, so the single entry, at index 0, is the one
    // just made.
    ASSERT_EQ(services::ShareClient::shared().pendingSharesForTesting().size(), 1u);
    const auto& sent = services::ShareClient::shared().pendingSharesForTesting()[0];
    EXPECT_EQ(sent.platform, c.platform);
    EXPECT_EQ(sent.parameters["url"], link);
    const std::string picture = sent.parameters["images"][0]["image"];
    EXPECT_NE(picture.find("share_icon_120.png"), std::string::npos) << picture;
    EXPECT_EQ(ShareService::platformName(c.platform), c.name);
  }
  // Text that is no address does not stop the share: it is still queued, with a null url. The last
  // entry is read because the message share from the final row is still waiting ahead of it.
  service.shareWeibo("t", "c", "not an address", nullptr);
  EXPECT_TRUE(services::ShareClient::shared().pendingSharesForTesting().back().parameters["url"].is_null());

  // Copying puts the link alone on the pasteboard, without the title or the text.
  service.shareCopy("标题", "文字", link);
  EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), link);
}

// Each target of the sheet shows its title under its picture, whole and on the screen, so that a
// person reads where it sends; a tap on the title sends there.
TEST_F(ShareServiceTest, EachTargetReadsItsTitleUnderItsPictureAndATapOnTheTitleSharesThere) {
  struct Case {
    const char* title;
    int platform;
  };
  for (const Case& c : {Case{"微信好友", 22}, Case{"朋友圈", 23}, Case{"新浪微博", 1}, Case{"短信", 19}}) {
    SCOPED_TRACE(c.title);
    while (services::ShareClient::shared().deliverResult(services::ShareClient::State::Cancel)) loop.drain();
    auto sheet = ShareModalView::loadFromNib();
    ASSERT_TRUE(sheet);
    sheet->url = "http://127.0.0.1/a";
    // Over the screen as the sheet lays itself out there (this world has no application window).
    window->addSubview(sheet);
    // The sheet needs its full size and a finished layout before anything is measured, or the
    // rectangles below would not be those a person sees.
    sheet->setFrame(window->bounds());
    window->layoutIfNeeded();
    auto* button = dynamic_cast<ui::Button*>(driver.find(c.title));
    ASSERT_TRUE(button) << driver.dump();
    ui::Label* label = &button->titleLabel();
    // Both rectangles are converted out of their own views into one common space, so they can be
    // compared with each other and with the window, and the same numbers serve for the tap.
    const ui::Rect title = label->convertRectToView(label->bounds(), nullptr);
    const ui::Rect picture = button->imageView().convertRectToView(button->imageView().bounds(), nullptr);
    // A label at least as wide as its measured line shows the title without cutting it.
    EXPECT_GE(label->bounds().width(), ui::TextMeasurer::lineWidth(c.title, label->font()));
    EXPECT_GE(title.y(), picture.maxY());
    EXPECT_NEAR(title.midX(), picture.midX(), 1);
    EXPECT_GE(title.x(), 0);
    EXPECT_LE(title.maxX(), window->bounds().width());
    EXPECT_DOUBLE_EQ(picture.width(), ShareModalView::kTargetButtonWidth);
    // The tap lands in the middle of the title, below the picture, so it proves that the button's
    // touch area takes in the text too.
    ASSERT_TRUE(driver.tapAt({title.midX(), title.midY()}));
    loop.drain();
    ASSERT_EQ(services::ShareClient::shared().pendingSharesForTesting().size(), 1u);
    EXPECT_EQ(services::ShareClient::shared().pendingSharesForTesting()[0].platform, c.platform);
    // Choosing a target also takes the sheet off the screen.
    EXPECT_FALSE(sheet->superview());
  }
}

// Where the system has no program for a target (the desktop), the person is told so in the alert a
// telephone number is said in, and the share is announced as failed; nothing waits for it.
TEST_F(ShareServiceTest, ATargetWithNoProgramIsSaidAndAnnouncedAsFailed) {
  auto& service = ShareService::sharedInstance();
  // The check answers no for any platform, which makes this machine one without a program to send
  // with.
  services::ShareClient::shared().setPrograms([](int) { return false; });
  std::vector<std::string> failed;
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      ShareService::kShareStatusError, [&](const foundation::Notification& n) {
        // An object that is not a string is recorded as empty text, so a wrong announcement fails
        // the comparison below instead of throwing here.
        failed.push_back(n.object.is_string() ? n.object.get<std::string>() : "");
      });
  service.shareSMS("标题", "文字", "http://127.0.0.1/a");
  EXPECT_TRUE(waitUntil([&] { return driver.alert() != nullptr; }));
  ASSERT_NE(driver.alert(), nullptr);
  EXPECT_EQ(driver.alert()->message(), "本机没有发送短信的程序，无法分享");
  EXPECT_EQ(failed, std::vector<std::string>{"sms"});
  EXPECT_TRUE(services::ShareClient::shared().pendingSharesForTesting().empty());
  // The observer holds a reference to the local list, so it must be gone before the test returns.
  // The client is shared as well, and the empty function takes away the check that refused every
  // target.
  foundation::NotificationCenter::defaultCenter().removeObserver(token);
  services::ShareClient::shared().setPrograms({});
}

}  // namespace
