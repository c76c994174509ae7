// The QR-code scanner: what a jump code, a web address and a bar code lead to, that one detection
// acts, the scan line in virtual time, and a fresh start on every appearance.
#include "addresses/CodePictures.h"
#include "support/AlertTaps.h"
#include "support/UiSandbox.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/LinkPolicy.h"
#include "lib/DataCenter/TrustedHosts.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "view/common/AES128Tool.h"
#include "view/common/BaseViewController.h"
#include "view/common/PzNavigationController.h"
#include "view/common/WebController.h"
#include "view/user/QrCodeController.h"

#include "platform/foundation/Url.h"
#include "platform/media/CaptureSession.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

namespace qr_scanner_test {
namespace {

using code_pictures::ean13Frame;
using code_pictures::qrFrame;

class QrScannerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    nav.reset();
    scanner.reset();
    settle();
  }

  // The scanner pushed above a screen of its own.
  void openScanner() {
    below = std::make_shared<BaseViewController>("");
    nav = std::make_shared<PzNavigationController>(below);
    sb.window->setRootViewController(nav);
    sb.loop.drain();
    scanner = std::make_shared<QrCodeController>();
    nav->pushViewController(scanner, false);
    sb.loop.drain();
    sb.window->layoutIfNeeded();
  }
  // Waits until the capture queues have read every picture and the main loop has taken the result.
  void settle() {
    EXPECT_TRUE(sb.loop.runUntil([] { return media::SerialQueue::pendingEverywhere() == 0; }, 10));
    sb.loop.drain();
    sb.advance(0.5);
  }
  // An application-jump link of the edition, carrying the parameters encrypted.
  static std::string jumpLink(const std::string& parameters) {
    auto& config = ConfigService::sharedInstance();
    auto base64 = AES128Tool::AES128Encrypt(parameters, config.getUrlParamAES128Key().value_or(""));
    EXPECT_TRUE(base64);
    return config.getUrlJumpMatchString().value_or("") + foundation::percentEscape(base64.value_or(""));
  }
  size_t stackSize() const { return nav->viewControllers().size(); }

  testing_support::UiSandbox sb;
  std::shared_ptr<BaseViewController> below;
  std::shared_ptr<PzNavigationController> nav;
  std::shared_ptr<QrCodeController> scanner;
};

TEST_F(QrScannerTest, TheOutputReadsTheFourSymbologiesInsideTheRectOfInterestOnly) {
  media::MetadataOutput output;
  output.setMetadataObjectTypes({media::MetadataObjectType::QRCode, media::MetadataObjectType::EAN13,
                                 media::MetadataObjectType::EAN8, media::MetadataObjectType::Code128});
  auto qr = output.decode(qrFrame("hello"));
  ASSERT_EQ(qr.size(), 1u);
  EXPECT_EQ(qr[0].type, media::MetadataObjectType::QRCode);
  EXPECT_EQ(qr[0].stringValue, "hello");
  auto bar = output.decode(ean13Frame("5901234123457"));
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar[0].type, media::MetadataObjectType::EAN13);
  EXPECT_EQ(bar[0].stringValue, "5901234123457");
  // A rectangle that leaves the code outside finds nothing.
  output.setRectOfInterest(ui::Rect(0, 0, 0.2, 0.2));
  EXPECT_TRUE(output.decode(qrFrame("hello")).empty());
}

TEST_F(QrScannerTest, TheScreenShowsThePreviewTheFrameAndTheLine) {
  openScanner();
  ASSERT_TRUE(scanner->captureSession());
  EXPECT_TRUE(scanner->captureSession()->isRunning());
  const ui::Rect bounds = scanner->view()->bounds();
  EXPECT_EQ(scanner->viewPreview()->frame(), bounds);
  EXPECT_EQ(scanner->videoPreviewLayer()->videoGravity(), media::LayerVideoGravity::ResizeAspectFill);
  EXPECT_EQ(scanner->boxView()->frame(),
            ui::Rect(0.2 * bounds.width(), 0.2 * bounds.height(), bounds.width() - 0.4 * bounds.width(),
                     bounds.height() - 0.4 * bounds.height()));
  EXPECT_DOUBLE_EQ(scanner->boxView()->layer().borderWidth, 1.0);
  auto output = scanner->captureSession()->outputs().front();
  EXPECT_EQ(output->rectOfInterest(), ui::Rect(0.2, 0.2, 0.8, 0.8));
  EXPECT_EQ(output->queue()->label(), "myQueue");
  EXPECT_EQ(output->metadataObjectTypes().size(), 4u);
}

TEST_F(QrScannerTest, TheScanLineStepsFivePointsEveryFifthOfASecondAndStartsOverBelowTheFrame) {
  openScanner();
  auto line = scanner->scanLayer();
  ASSERT_TRUE(line);
  EXPECT_DOUBLE_EQ(line->frame().y(), 5);  // the timer fired once at the start
  EXPECT_DOUBLE_EQ(line->frame().height(), 1);
  sb.advance(0.2);
  EXPECT_DOUBLE_EQ(line->frame().y(), 10);
  sb.advance(0.2);
  EXPECT_DOUBLE_EQ(line->frame().y(), 15);
  // Past the frame's bottom edge once, then back to the top.
  const double boxHeight = scanner->boxView()->frame().height();
  double lastY = line->frame().y();
  for (int step = 0; step < 200 && line->frame().y() >= lastY; ++step) {
    lastY = line->frame().y();
    sb.advance(0.2);
  }
  EXPECT_GT(lastY, boxHeight);
  EXPECT_DOUBLE_EQ(line->frame().y(), 0);
}

TEST_F(QrScannerTest, AJumpCodeOpensItsScreenOnceAboveTheScanner) {
  openScanner();
  const auto frame = qrFrame(jumpLink("ct=1&t=cat_big&v=77"));
  // Two detections reach the capture queue before the main queue has handled the first.
  media::Camera::shared().show(frame);
  media::Camera::shared().show(frame);
  settle();
  ASSERT_EQ(stackSize(), 3u);
  EXPECT_EQ(nav->viewControllers()[1].get(), scanner.get());
  EXPECT_NE(nav->topViewController(), scanner.get());
  EXPECT_TRUE(scanner->isReading());
  EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());

  // Back on the scanner: a new session, the flag cleared, and the same code acts again.
  auto before = scanner->captureSession();
  nav->popViewController(false);
  settle();
  EXPECT_NE(scanner->captureSession(), before);
  EXPECT_FALSE(scanner->isReading());
  media::Camera::shared().show(frame);
  settle();
  EXPECT_EQ(stackSize(), 3u);
}

TEST_F(QrScannerTest, AWebAddressIsOpenedByTheSystemAndTheScannerGoesBack) {
  openScanner();
  media::Camera::shared().show(qrFrame("http://www.example.com/broadcast"));
  settle();
  EXPECT_EQ(ui::Application::sharedApplication().openedURLs(),
            std::vector<std::string>{"http://www.example.com/broadcast"});
  EXPECT_EQ(nav->topViewController(), below.get());
  EXPECT_FALSE(scanner->captureSession());
}

// Anyone can print a code: a sealed jump code or a plain address naming a local file, a script or
// a data address opens nothing and says so; a sealed code's web address still opens its page.
TEST_F(QrScannerTest, CodesOfLocalFilesScriptsAndDataOpenNothingAndSaySo) {
  const std::vector<std::string> refused = {"file:///etc/passwd", " FILE:///etc/passwd", "javascript:alert('x')",
                                            "data:text/html,<h1>x</h1>", "http://127.0.0.1:18080\\@evil.cn:9/x"};
  for (const auto& address : refused) {
    for (bool sealed : {true, false}) {
      SCOPED_TRACE(address + (sealed ? " sealed" : " plain"));
      testing_support::closeAlerts();
      openScanner();
      media::Camera::shared().show(qrFrame(sealed ? jumpLink("ct=1&t=url&v=" + address) : address));
      settle();
      EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());
      EXPECT_EQ(nullptr, dynamic_cast<WebController*>(nav->topViewController()));
      ASSERT_NE(sb.driver.alert(), nullptr);
      EXPECT_EQ(sb.driver.alert()->message(), LinkPolicy::kRefusedText);
      // A plain code closes the scanner; a sealed one leaves it for the next code.
      EXPECT_EQ(nav->topViewController(), sealed ? static_cast<ui::ViewController*>(scanner.get()) : below.get());
      nav.reset();
      scanner.reset();
      settle();
    }
  }
  testing_support::closeAlerts();
  openScanner();
  media::Camera::shared().show(qrFrame(jumpLink("ct=1&t=url&v=http://www.example.com/news")));
  settle();
  auto* web = dynamic_cast<WebController*>(nav->topViewController());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->url(), "http://www.example.com/news");
  EXPECT_EQ(sb.driver.alert(), nullptr);
}

// A code that does not decode, or that holds a command of a page's bridge (which only the page that
// sent it is answered), opens nothing and says so.
TEST_F(QrScannerTest, AJumpCodeThatDoesNotDecodeOrIsAPagesCommandOpensNothingAndSaysSo) {
  const std::string marker = ConfigService::sharedInstance().getUrlJumpMatchString().value_or("");
  ASSERT_FALSE(marker.empty());
  for (const std::string& code :
       {marker + "not-sealed", marker + foundation::percentEscape("B77BFkMBz+nuoogA="), marker,
        jumpLink("ct=1&t=login&v=&callback=loginBack"), jumpLink("t=login"), jumpLink("ct=1&t=regist&v="),
        jumpLink("ct=1&t=share&v=a;;b;;c"), "http://127.0.0.1:18080/page?x=1&" + jumpLink("t=login")}) {
    SCOPED_TRACE(code);
    testing_support::closeAlerts();
    openScanner();
    media::Camera::shared().show(qrFrame(code));
    settle();
    EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());
    EXPECT_EQ(nav->topViewController(), scanner.get());
    ASSERT_NE(sb.driver.alert(), nullptr);
    EXPECT_EQ(sb.driver.alert()->message(), LinkPolicy::kRefusedText);
    nav.reset();
    scanner.reset();
    settle();
  }
}

TEST_F(QrScannerTest, TextThatIsNoAddressOpensNothingSaysSoAndTheScannerStillGoesBack) {
  openScanner();
  media::Camera::shared().show(qrFrame("not an address"));
  settle();
  EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());
  EXPECT_EQ(nav->topViewController(), below.get());
  ASSERT_NE(sb.driver.alert(), nullptr);
  EXPECT_EQ(sb.driver.alert()->message(), LinkPolicy::kRefusedText);
}

// Anyone can print a sealed code naming the station's host in front of another one: the engine
// would connect to the host after the "@" with the station's token in hand. It is refused before
// any signing, and said; the station's own pages are still signed, as the engine reads them.
TEST_F(QrScannerTest, ASealedCodeNeverHandsTheTokenToAHostBehindTheStationsName) {
  UserService::sharedInstance().saveUserInfo({{"userid", "10086"}, {"auth", "tok"}});
  ASSERT_TRUE(TrustedHosts::sharedInstance().isTrustedHost("127.0.0.1"));
  struct Case {
    const char* address;
    const char* opened;  // the web screen's address before the session parameters; none: refused
    bool signedForStation;
  };
  for (auto c : std::initializer_list<Case>{
           {"http://127.0.0.1:18080\\@evil.cn:9/x", nullptr, false},
           {"http://127.0.0.1:18080%5C@evil.cn:9/x", nullptr, false},
           {"http://127.0.0.1@evil.cn/x", nullptr, false},
           {"http://127.0.0.1:18080/a b", nullptr, false},
           {"http://127.0.0.1:18080/page/x", "http://127.0.0.1:18080/page/x?auth=tok&", true},
           {"http://0x7f.1:18080/page/../x?id=1", "http://127.0.0.1:18080/x?id=1&auth=tok&", true},
           {"http://evil.cn/x", "http://evil.cn/x", false},
       }) {
    SCOPED_TRACE(c.address);
    testing_support::closeAlerts();
    openScanner();
    media::Camera::shared().show(qrFrame(jumpLink("ct=1&t=url&v=" + foundation::percentEscape(c.address))));
    settle();
    auto* web = dynamic_cast<WebController*>(nav->topViewController());
    if (!c.opened) {
      EXPECT_EQ(web, nullptr);
      ASSERT_NE(sb.driver.alert(), nullptr);
      EXPECT_EQ(sb.driver.alert()->message(), LinkPolicy::kRefusedText);
    } else {
      ASSERT_NE(web, nullptr);
      EXPECT_EQ(web->url().rfind(c.opened, 0), 0u) << web->url();
      EXPECT_EQ(web->url().find("auth=tok") != std::string::npos, c.signedForStation) << web->url();
    }
    nav.reset();
    scanner.reset();
    settle();
  }
  UserService::sharedInstance().removeUserInfo();
}

TEST_F(QrScannerTest, ABarCodeIsSeenButNothingHappens) {
  openScanner();
  media::Camera::shared().show(ean13Frame("5901234123457"));
  settle();
  EXPECT_FALSE(scanner->isReading());
  EXPECT_EQ(stackSize(), 2u);
  EXPECT_TRUE(ui::Application::sharedApplication().openedURLs().empty());
  EXPECT_TRUE(scanner->captureSession()->isRunning());
}

TEST_F(QrScannerTest, WithoutACameraThePreviewStaysEmpty) {
  media::Camera::shared().setAvailableForTesting(false);
  openScanner();
  EXPECT_FALSE(scanner->captureSession());
  ASSERT_TRUE(scanner->viewPreview());
  EXPECT_TRUE(scanner->viewPreview()->subviews().empty());
  EXPECT_FALSE(scanner->boxView());
  EXPECT_FALSE(scanner->timer());
}

}  // namespace
}  // namespace qr_scanner_test
