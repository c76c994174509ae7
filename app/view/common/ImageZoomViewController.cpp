/*
 * Shows a list of pictures as pages side by side in one scroll view and saves the current one to
 * the photo library. The builder makes the views and fills the outlets, viewDidLoad sizes the
 * scroll view and opens the starting page, and changeView keeps a sliding window of page views,
 * found again by tag rather than held in a member. The end of a swipe moves the window and then
 * page_, which download reads to pick the picture. Pictures and index have to be set before the
 * view loads, since viewDidLoad takes the content width, the total and the starting page from
 * them.
 */
#include "view/common/ImageZoomViewController.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/Screen.h"
#include "view/common/AlertTool.h"
#include "view/common/AutoZoomImageView.h"
#include "view/common/EditionImages.h"

#include <cmath>

namespace {

// The viewer's interface file: the paging scroll view between a top bar with the back button and
// a bottom bar with the page numbers and the save button.
ui::Nib::Objects buildImageZoomViewController(ui::Responder* owner) {
  // An owner of another class gives null here: the views are still built, but no outlet is filled
  // and no button is wired.
  auto* screen = dynamic_cast<ImageZoomViewController*>(owner);
  ui::Rect b = ui::Screen::mainBounds();
  double w = b.width(), h = b.height();
  auto root = std::make_shared<ui::View>(b);
  root->setBackgroundColor(ui::Color::black());
  // The bars take 64 above the pages and 44 below, together kBarsHeight: on a screen 568 high the
  // pages get 460.
  auto scroll = std::make_shared<ui::ScrollView>(ui::Rect(0, 64, w, h - ImageZoomViewController::kBarsHeight));
  root->addSubview(scroll);
  auto back = std::make_shared<ui::Button>(ui::Rect(0, 20, 44, 44));
  back->setImage(ui::Image::named("back_white"), ui::ControlStateNormal);
  root->addSubview(back);
  auto current = std::make_shared<ui::Label>();
  current->setFrame(ui::Rect(w / 2 - 42, h - 34, 36, 24));
  current->setTextAlignment(ui::TextAlignment::Right);
  current->setTextColor(ui::Color::white());
  root->addSubview(current);
  auto line = std::make_shared<ui::Label>();
  line->setFrame(ui::Rect(w / 2 - 4, h - 34, 8, 24));
  line->setText("/");
  line->setTextColor(ui::Color::white());
  line->setTextAlignment(ui::TextAlignment::Center);
  root->addSubview(line);
  auto total = std::make_shared<ui::Label>();
  total->setFrame(ui::Rect(w / 2 + 6, h - 34, 36, 24));
  total->setTextColor(ui::Color::white());
  root->addSubview(total);
  auto save = std::make_shared<ui::Button>(ui::Rect(w - 54, h - 44, 44, 44));
  save->setImage(ui::Image::named("download"), ui::ControlStateNormal);
  save->setAccessibilityIdentifier("download");
  root->addSubview(save);
  if (screen) {
    screen->mainScrollView = scroll;
    screen->currentPageLabel = current;
    screen->toalPageLabel = total;
    screen->spLine = line;
    back->addTarget(screen, &BaseViewController::backTapped, ui::ControlEventTouchUpInside);
    save->addTarget(screen, &ImageZoomViewController::download, ui::ControlEventTouchUpInside);
  }
  return {root};
}

}  // namespace

void ImageZoomViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::black());
  if (!mainScrollView) return;
  double w = ui::Screen::mainBounds().width(), h = ui::Screen::mainBounds().height();
  mainScrollView->setTag(kScrollViewTag);
  mainScrollView->setDelegate(this);
  mainScrollView->setBackgroundColor(ui::Color::clear());
  mainScrollView->setShowsHorizontalScrollIndicator(false);
  mainScrollView->setShowsVerticalScrollIndicator(false);
  mainScrollView->setPagingEnabled(true);
  // Three pictures on a screen 320 wide make a content width of 960, one screen for each.
  mainScrollView->setContentSize({w * static_cast<double>(images_.size()), h - kBarsHeight});
  // changeView leaves page_ alone, so it is set here; a swipe that ends on this same page then
  // rebuilds nothing.
  page_ = index_;
  changeView(index_);
  if (toalPageLabel) toalPageLabel->setText(std::to_string(images_.size()));
  if (currentPageLabel) currentPageLabel->setText(std::to_string(index_ + 1));
  mainScrollView->setContentOffset({static_cast<double>(page_) * w, 0}, true);
}

void ImageZoomViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  setEdgesForExtendedLayout(ui::RectEdgeNone);
  setExtendedLayoutIncludesOpaqueBars(false);
  setModalPresentationCapturesStatusBarAppearance(false);
  ui::Application::sharedApplication().setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

void ImageZoomViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  ui::Application::sharedApplication().setStatusBarHidden(false);
}

void ImageZoomViewController::back(ui::Control* sender) { backBtnPre(sender); }

void ImageZoomViewController::changeView(int64_t page) {
  MAIN_THREAD_ONLY();  // the scroll view's callbacks and the page loads all come on the main thread
  if (!mainScrollView) return;
  double w = ui::Screen::mainBounds().width(), h = ui::Screen::mainBounds().height();
  auto count = static_cast<int64_t>(images_.size());
  // Pages outside the window n − 2 … n + 2 go.
  for (auto& sub : std::vector<ui::ViewRef>(mainScrollView->subviews())) {
    // The loop walks a copy of the subview list because removing a page changes the list. Tags
    // below the base give a negative index and belong to other subviews, which the test below
    // leaves in place.
    int64_t i = sub->tag() - kPageTagBase;
    if (sub->tag() >= kPageTagBase && i < count && (i < page - 2 || i > page + 2)) sub->removeFromSuperview();
  }
  auto placeholder = EditionImages::getCurrentBundleImage("photo_bg");
  // At page 0 of 10 this runs from -2 to 2, and only 0, 1 and 2 get a view.
  for (int64_t i = page - 2; i <= page + 2; ++i) {
    if (i < 0 || i >= count) continue;
    ui::View* existing = nullptr;
    for (auto& sub : mainScrollView->subviews())
      if (sub->tag() == kPageTagBase + i) existing = sub.get();
    // A page already in the window keeps its view and its picture; the search by tag above is what
    // prevents a second view for the same page.
    if (!existing) {
      auto view = AutoZoomImageView::initWithFrame(ui::Rect(static_cast<double>(i) * w, 0, w, h - kBarsHeight));
      view->setTag(kPageTagBase + i);
      view->setType(0);
      view->setBackgroundColor(ui::Color::clear());
      mainScrollView->addSubview(view);
      const Element& element = images_[static_cast<size_t>(i)];
      if (auto* picture = std::get_if<ui::ImageRef>(&element)) {
        view->setImage(*picture);
      } else {
        const std::string& text = std::get<std::string>(element);
        // rfind from position 0 can match only at the start, so this is a prefix test; it also
        // takes "https", while a path with "http" further in is read as a file.
        if (text.rfind("http", 0) == 0)
          view->setImageUrl(text, placeholder);
        else
          view->setImage(ui::Image::withContentsOfFile(text));
      }
      view->setZoomEnable();
      existing = view.get();
    }
    mainScrollView->sendSubviewToBack(existing);
  }
  if (page >= 0 && page < count && currentPageLabel) currentPageLabel->setText(std::to_string(page + 1));
}

void ImageZoomViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  double w = ui::Screen::mainBounds().width();
  // Paging rests the offset on whole screens: 640 on a width of 320 is page 2, counted from 0.
  auto page = static_cast<int64_t>(scrollView.contentOffset().x / w);
  if (page != page_) changeView(page);
  page_ = page;
}

void ImageZoomViewController::download(ui::Control*) {
  ui::ImageRef picture;
  if (mainScrollView)
    for (auto& sub : mainScrollView->subviews())
      if (sub->tag() == kPageTagBase + page_)
        // A remote picture still on its way shows the placeholder: there is nothing to save yet.
        if (auto* zoom = dynamic_cast<AutoZoomImageView*>(sub.get());
            zoom && zoom->imageView() && (!zoom->isImaged() || zoom->isLoaded()))
          picture = zoom->imageView()->image();
  // With no picture to save the data stays empty and the library is still called; its answer
  // decides the message.
  std::string data = picture && !picture->isEmpty() ? picture->jpegData(1.0) : std::string();
  // The callback captures nothing of the screen, so it may run after the viewer has gone.
  ui::PhotoLibrary::shared().writeImageDataToSavedPhotosAlbum(data, [](const std::string& error) {
    if (error.empty())
      AlertTool::showMessage("成功下载图片在相册中");
    else
      AlertTool::showMessage(error);
  });
}

TVAPP_INTERFACE_REGISTRATIONS(ImageZoomViewController) {
  // The constructor passes this same name to BaseViewController, so the two have to stay equal.
  ui::Nib::registerBuilder(ImageZoomViewController::kInterfaceFile, buildImageZoomViewController);
}
