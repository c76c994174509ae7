#pragma once

#include "view/comments/CommentPublishViewDelegate.h"
#include "view/common/BaseViewController.h"
#include "view/common/ContentEntry.h"
#include "view/common/PzNavigationControllerDelegate.h"
#include "view/content/CommentViewDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/WebView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AudioPlayerView;
class AutoZoomImageView;
class CommentPublishView;
class CommentView;
class ContentModel;
class RelationNewsView;
class ResponseModel;
class ShareModalView;
class VoteCustomView;

// The article page: the item's body rendered from the page template in a web view whose pictures
// the page downloads itself and hands in, measured so that the whole article scrolls as one page
// with the native sections around it: the header (title, time and source, description, audio bar,
// cover), the share row, the poll, related news, an advert and the latest comments. Its flags go
// with its content-view and share reports.
class NewsContentController : public BaseViewController,
                              public ContentEntry,
                              public ui::WebViewDelegate,
                              public CommentViewDelegate,
                              public CommentPublishViewDelegate,
                              public PzNavigationControllerDelegate {
 public:
  static constexpr const char* kInterfaceFile = "NewsContentController";
  static constexpr const char* kShowAction = "mob.php?m=mobile&c=index&a=show&_version=v2";
  static constexpr const char* kRelationAction = "mob.php?m=mobile&c=index&a=relation&_version=v2";
  static constexpr const char* kTemplateName = "content.html";
  // The body's pictures are this much narrower than the screen (the page's side margins).
  static constexpr int32_t kPictureMargin = 28;
  // A picture whose size the page does not give gets a box this high.
  static constexpr int32_t kDefaultPictureHeight = 200;
  // The measurements after the pictures wait this long for the page to lay them out.
  static constexpr double kMeasureDelay = 0.1;
  // The web view's design height on the 320-point design.
  static constexpr double kWebViewDesignHeight = 300;
  static constexpr double kVoteProvisionalHeight = 1000;

  // What the image pass makes of an assembled page.
  struct ImagePass {
    std::string page;
    // Every picture's address in document order ("http://null" left out).
    std::vector<std::string> addresses;
  };
  // Rewrites every <img> of the page for a screen width: its address is taken out (the page never
  // fetches pictures itself) and it gets a box of the body's width at the height its style gives in
  // proportion, else 200; a page without any styled picture gets the plain full-width style. A
  // picture without an address ("http://null") is left out.
  static ImagePass imagePass(std::string_view page, double screenWidth);
  // The scaled height text of a picture style at a screen width; none when the style names no
  // usable width and height.
  static std::optional<int32_t> scaledStyleHeight(const std::string& style, double screenWidth);
  // The page script: the picture functions of the page.
  static const std::string& pageScript();
  // The video block of an item with a video address (empty without one); both values HTML-escaped.
  static std::string videoBlock(const std::string& thumb, const std::string& videourl);
  // The template filled with the four article values.
  static std::string assemblePage(const std::string& videoHtml, const std::string& body);
  static std::string setAllImagesWidthScript(double screenWidth, const std::string& placeholder,
                                             const std::vector<std::string>& addresses);
  static std::string displayImageScript(const std::string& path, const std::string& name, double screenWidth,
                                        double pictureWidth, double pictureHeight, const std::string& placeholder);
  static std::string escapedHtml(const std::string& text);
  // The placeholder picture of the file as the body shows it: a data address (the body reads no
  // file outside the picture cache); empty when the file cannot be read.
  static std::string placeholderAddress(const std::string& path);

  NewsContentController();
  ~NewsContentController() override;

  // Page state.
  const std::shared_ptr<ContentModel>& contentEntity() const { return _contentEntity; }
  const std::vector<std::string>& imageUrls() const { return _imageUrls; }
  const std::vector<std::string>& needDownImages() const { return _needDownImages; }
  const std::string& commentId() const { return _commentId; }
  const std::string& placeHolderPath() const { return placeHolderPath_; }
  const std::shared_ptr<AudioPlayerView>& audioPlayerView() const { return _audioPlyerView; }
  const std::shared_ptr<VoteCustomView>& voteCustomView() const { return voteCustomView_; }
  const std::shared_ptr<RelationNewsView>& relationNewsView() const { return _relationNewsView; }
  const std::shared_ptr<CommentView>& commentListView() const { return _commentListView; }
  const std::shared_ptr<ui::View>& advertView() const { return _advertView; }
  const std::shared_ptr<ShareModalView>& shareModalView() const { return _shareModalView; }
  const std::shared_ptr<CommentPublishView>& commentPublishView() const { return _commentPublishView; }
  const std::shared_ptr<ui::Button>& commentRightBtn() const { return _commentRightBtn; }
  // The share statistics of this page (what the share sheet reports).
  Json shareStatisticsData() const;
  // How many height measurements have run.
  int32_t measureCount() const { return measureCount_; }

  // Interface-file views (the view tree owns them).
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::View> topView, descView, imagesView, shareView, bottomView, topicView, commentView;
  std::shared_ptr<ui::View> voteView, likeView, relationBaseNewsView, advertBaseView, commentBaseView;
  std::shared_ptr<ui::Label> newsTitle, copyform, shareDesLabel;
  std::shared_ptr<ui::TextView> desTExtView;
  std::shared_ptr<AutoZoomImageView> coverImageView;
  std::shared_ptr<ui::WebView> webView;
  std::shared_ptr<ui::Button> weixBtn, weixpyqBtn, weiboBtn, collectionBtn, commentBtn, shareBtn, topicABtn, topicBBtn,
      commentEntryBtn;
  double topViewHeightConstraint = 0, newsTitleHeightConstraint = 0, desTextViewlHeightConstraint = 0,
         webViewHeightConstraint = 0, voteViewHeightConstraint = 0, likeViewHeightConstraint = 0,
         relationBaseNewsViewHeightConstraint = 0, advertBaseViewHeightConstraint = 0,
         commentBaseViewHeightConstraint = 0, weixpyqBtnLeftConstraint = 0, weiboBtnLeftConstraint = 0;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadContent();
  void loadData() override { loadContent(); }
  void reloadData();
  void refreshView();
  std::string getimageNameAndContentStr(const std::string& page);
  void commandJS();
  void downImages();
  void addImage2Webview(const Json& info);
  std::string fileName(const std::string& address) const;
  void handWebViewScrollViewContentSize();
  void addStatistics();
  // Lays the sections out one under the other at their current heights.
  void layoutSections();

  // Actions.
  void touchCollection(ui::Control* sender);
  void hanFav();
  void touchShare(ui::Control* sender);
  void touchWeix(ui::Control* sender) { handShareData(1); }
  void touchWeixPyq(ui::Control* sender) { handShareData(2); }
  void touchWeibo(ui::Control* sender) { handShareData(3); }
  void handShareData(int32_t type);
  void touchCommentBtn();
  void touchComment(ui::Control* sender);
  void touchTopicA(ui::Control* sender);
  void touchTopicB(ui::Control* sender);
  void showCommentPublishView(int32_t direction);
  void touchImages(ui::Control* sender);
  void touchVote();
  void creatVoteView();
  void loadrelationNewsView();
  void addAdvert();
  void onDidTouchAdvert(ui::Control* sender);
  void addCommentListView();
  void backBtnPre(ui::Control* sender) override;
  void backRoot(ui::Control* sender);

  void webViewDidFinishLoad(ui::WebView& view) override;
  void webViewDidChangeContentHeight(ui::WebView& view, double height) override;
  bool webViewShouldStartLoadWithRequest(ui::WebView& view, const ui::WebRequest& request,
                                         ui::WebViewNavigationType type) override;
  void onDidTouchMore() override { touchCommentBtn(); }
  void onDidPublishSuccess(const std::string&, const std::string&) override {}
  void onDidPanBack() override;

 private:
  // Every occurrence of `needle` removed, letters compared without case.
  static std::string removedCaseless(std::string text, const std::string& needle);
  void setUp();
  void onContent(const ResponseModel& reply);
  // A load that brought no article: the failure state with the reason and its retry.
  void onContentFailed(const std::string& sentence);
  void showFavourite(bool marked);
  void onRelation(const ResponseModel& reply);
  void measureLater();
  // The body as tall as the page's content, and the sections under it moved to follow.
  void fitBodyToContent();
  void openShareSheet(const std::shared_ptr<ui::Image>& image);
  void pauseAudio();
  void chooseSide(const std::shared_ptr<ui::Button>& chosen, const std::shared_ptr<ui::Button>& other,
                  int32_t direction);

  std::shared_ptr<ContentModel> _contentEntity;
  std::vector<std::string> _imageUrls, _needDownImages;
  // The pictures put into the body so far, to put in again when the body is reloaded (its web
  // process ended): the reloaded page starts with placeholders.
  std::vector<Json> shownImages_;
  bool bodyFinished_ = false;
  std::string _commentId, placeHolderPath_;
  bool _isReloadData = false;
  int32_t _viewWillAppearCount = 0;
  int32_t measureCount_ = 0;
  double voteHeight = 0;
  std::shared_ptr<AudioPlayerView> _audioPlyerView;
  std::shared_ptr<ui::Button> _commentRightBtn;
  std::shared_ptr<ShareModalView> _shareModalView;
  std::shared_ptr<CommentPublishView> _commentPublishView;
  std::shared_ptr<CommentView> _commentListView;
  std::shared_ptr<RelationNewsView> _relationNewsView;
  std::shared_ptr<VoteCustomView> voteCustomView_;
  std::shared_ptr<ui::View> _advertView;
};
