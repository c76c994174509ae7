// The article page's body: the page assembled from its template, and its pictures, which the
// page never fetches itself: the screen downloads them and hands each in.
#include "view/content/NewsContentController.h"

#include "view/common/SingleWebController.h"
#include "view/common/WebController.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/html/HtmlDocument.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The number between the last "<name>:" of a spaceless style and the first "px" after it.
std::optional<float> articleStyleNumber(const std::string& style, const std::string& name) {
  // The search runs from the end, so a repeated property takes its last value:
  // "width:300px;width:640px" gives 640.
  size_t at = style.rfind(name + ":");
  if (at == std::string::npos) return std::nullopt;
  at += name.size() + 1;
  size_t px = style.find("px", at);
  if (px == std::string::npos) return std::nullopt;
  const std::string number = style.substr(at, px - at);
  char* end = nullptr;
  const float v = std::strtof(number.c_str(), &end);
  // The text must be a number in full. For "width:50%;height:20px" the piece cut out is
  // "50%;height:20", where strtof stops at the percent sign, so there is no result. Empty text
  // needs its own test, since the end pointer then equals the end of the text, and the finite test
  // turns away "inf", "nan" and overflow.
  if (number.empty() || end != number.c_str() + number.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

// Every occurrence of `needle` removed, letters compared without case.
std::string NewsContentController::removedCaseless(std::string text, const std::string& needle) {
  // An empty needle would be found at position 0 again and again without moving on, and the loop
  // below would not end.
  if (needle.empty()) return text;
  // Positions found in the lowered copy are used to cut the original text, so both must have the
  // same length.
  std::string lower = foundation::toLower(text);
  const std::string lowerNeedle = foundation::toLower(needle);
  std::string out;
  size_t from = 0;
  for (size_t at = lower.find(lowerNeedle); at != std::string::npos; at = lower.find(lowerNeedle, from)) {
    out.append(text, from, at - from);
    from = at + needle.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

// Worked example: "width: 640px; height: 480px" on a 320-point screen gives 480 / 640 * 292 = 219.
// Fractions are cut off, not rounded.
std::optional<int32_t> NewsContentController::scaledStyleHeight(const std::string& style, double screenWidth) {
  // Blanks are dropped first because articleStyleNumber looks for the name, the colon and the
  // number with nothing between them.
  std::string compact;
  for (char c : style)
    if (c != ' ') compact += c;
  auto w = articleStyleNumber(compact, "width");
  auto h = articleStyleNumber(compact, "height");
  // A width of zero would divide by zero, so it counts as unusable; a height of zero is accepted
  // and gives 0.
  if (!w || !h || *w <= 0 || *h < 0) return std::nullopt;
  // Single precision, as the pictures' boxes have always been sized.
  const float scaled = *h / *w * static_cast<float>(screenWidth - kPictureMargin);
  // Converting a float outside the range of int32_t is undefined, so oversized results are turned
  // away before the cast. The image pass then falls back to the default height.
  if (!std::isfinite(scaled) || scaled > 1e6f) return std::nullopt;
  return static_cast<int32_t>(scaled);
}

// Works in two rounds over the same pictures: the first only finds out whether the page has a
// styled picture, the second edits. Afterwards the address at index i belongs to the i-th picture
// left in the page, which is the pairing setAllImagesWidth relies on.
NewsContentController::ImagePass NewsContentController::imagePass(std::string_view page, double screenWidth) {
  ImagePass pass;
  html::HtmlDocument document(page);
  // A page that cannot be parsed goes back unchanged and with no addresses, so its pictures keep
  // their own sources.
  if (!document.isValid()) {
    pass.page = std::string(page);
    return pass;
  }
  const int32_t boxWidth = static_cast<int32_t>(screenWidth) - kPictureMargin;
  auto pictures = document.searchWithXPathQuery("//img");
  // This must be settled before any picture is edited, as one styled picture changes how the
  // unstyled ones are treated too. Pictures that are about to be removed do not count.
  bool styled = false;
  for (const auto& picture : pictures)
    if (picture.attribute("style") && !removedCaseless(picture.attribute("src").value_or(""), "http://null").empty())
      styled = true;
  for (auto& picture : pictures) {
    const std::string address = removedCaseless(picture.attribute("src").value_or(""), "http://null");
    if (address.empty()) {
      // The page's script pairs pictures and addresses by position: a picture without an address
      // would take the next picture's, and every later picture would land one place early.
      picture.remove();
      continue;
    }
    pass.addresses.push_back(address);
    // The web view never fetches a body picture: the page hands each one in once it is here.
    picture.removeAttribute("src");
    if (!styled) {
      char style[64];
      std::snprintf(style, sizeof style, "width:%fpx;align=center", screenWidth - kPictureMargin);
      picture.setAttribute("style", style);
      continue;
    }
    std::optional<int32_t> height;
    // A missing style and a style without usable sizes both leave the height unset and end at the
    // default of 200.
    if (auto style = picture.attribute("style")) height = scaledStyleHeight(*style, screenWidth);
    const std::string heightText = std::to_string(height.value_or(kDefaultPictureHeight));
    const std::string value = "width:" + std::to_string(boxWidth) + "px; height:" + heightText + "px;";
    // A picture without a style of its own gets the attribute with a leading blank, as it always has.
    picture.setAttribute("style", picture.attribute("style") ? value : " " + value);
  }
  pass.page = document.htmlText();
  return pass;
}

// setAllImagesWidth has to run before displayImage. It swaps each picture for a link holding a box
// holding a new picture, and names them after the last part of the address: for "a/b.jpg" the
// picture's id is "b.jpg" and the box's "b.jpgdiv". displayImage finds both by that name and does
// nothing when the picture is not there. The found pictures are copied to a plain array first,
// because the browser's tag list is live and would change during the replacing.
const std::string& NewsContentController::pageScript() {
  static const std::string script = R"(<script type="text/javascript">
function articlePictureBoxStyle(placeImage, width, height) {
  return "background-color:#f0f0f0;background-image:url('" + placeImage + "');background-size:80px 56px; background-repeat: no-repeat; background-position: center center; width:" + width + "px;height:" + height + "px;";
}
function setAllImagesWidth(wid, placeImage, images) {
  var found = document.getElementsByTagName("img");
  var olds = [];
  for (var k = 0; k < found.length; k++) { found[k].id = "img" + k; olds.push(found[k]); }
  var list = images.split(",");
  for (var i = 0; i < olds.length; i++) {
    var old = olds[i];
    var imgstr = list[i];
    var link = document.createElement("a");
    link.href = "imgClick|" + imgstr;
    var name = imgstr.substring(imgstr.lastIndexOf("/") + 1);
    var picture = document.createElement("img");
    picture.width = wid;
    picture.alt = old.alt;
    picture.id = name;
    var box = document.createElement("div");
    box.id = name + "div";
    var height = old.height > 0 ? wid * old.height / old.width : 200;
    picture.height = height;
    box.setAttribute("style", articlePictureBoxStyle(placeImage, wid, height));
    box.appendChild(picture);
    link.appendChild(box);
    old.parentNode.replaceChild(link, old);
  }
}
function displayImage(url, strId, width, height, placeImage) {
  var picture = document.getElementById(strId);
  if (!picture) return;
  picture.src = url;
  picture.height = height;
  picture.width = width;
  var box = document.getElementById(strId + "div");
  if (box) { box.removeAttribute("style"); box.setAttribute("style", articlePictureBoxStyle(placeImage, width, height)); }
}
</script>)";
  return script;
}

// Both kinds of quote are replaced, so the result fits in element text and in quoted attributes.
// Pass raw text and only once: an "&amp;" already in it becomes "&amp;amp;".
std::string NewsContentController::escapedHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string NewsContentController::placeholderAddress(const std::string& path) {
  std::string bytes;
  if (path.empty() || !foundation::paths::readFile(path, bytes) || bytes.empty()) return {};
  // The bytes are labelled as PNG whatever the file holds, so the path should name a PNG picture.
  return "data:image/png;base64," + foundation::base64Encode(bytes);
}

std::string NewsContentController::videoBlock(const std::string& thumb, const std::string& videourl) {
  if (videourl.empty()) return {};
  return "<p><video width=\"100%\" height=\"225\" poster=\"" + escapedHtml(thumb) +
         "\"  controls='controls'  onplaying=onPlayVideo() style=\"background:black\"><source src=\"" +
         escapedHtml(videourl) + "\" type=\"video/mp4\" /></video></p>";
}

std::string NewsContentController::assemblePage(const std::string& videoHtml, const std::string& body) {
  // The values go in by position, so their order has to match the template's places; the fourth
  // stays empty. The body is inserted as markup without escaping, while videoBlock has already
  // escaped its own values.
  return SingleWebController::fillTemplate({pageScript(), videoHtml, body, ""});
}

// The addresses must be the list from imagePass in its order, since the script matches them to
// pictures by position. On a 320-point screen, "1.jpg" and "2.jpg" give a width of 292 and the
// list '1.jpg,2.jpg', which the script splits at the commas.
std::string NewsContentController::setAllImagesWidthScript(double screenWidth, const std::string& placeholder,
                                                           const std::vector<std::string>& addresses) {
  return "setAllImagesWidth(" + std::to_string(static_cast<int32_t>(screenWidth) - kPictureMargin) + ",'" +
         WebController::javaScriptStringContent(placeholder) + "','" +
         WebController::javaScriptStringContent(foundation::join(addresses, ",")) + "')";
}

// The name must be the part of the picture's address after its last slash, because that is the id
// setAllImagesWidth gave it.
std::string NewsContentController::displayImageScript(const std::string& path, const std::string& name,
                                                      double screenWidth, double pictureWidth, double pictureHeight,
                                                      const std::string& placeholder) {
  const double boxWidth = screenWidth - kPictureMargin;
  // A picture of unknown width gets ratio 0, and so height 0, instead of a division by zero. A 640
  // by 480 picture on a 320-point screen has ratio 0.75 and gives "292.000000,219.000000".
  const float ratio = pictureWidth > 0 ? static_cast<float>(pictureHeight) / static_cast<float>(pictureWidth) : 0.f;
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%f,%f", boxWidth, static_cast<double>(ratio * static_cast<float>(boxWidth)));
  // The placeholder is sent again because displayImage rewrites the whole style of the box,
  // background included.
  return "displayImage('" + WebController::javaScriptStringContent(path) + "','" +
         WebController::javaScriptStringContent(name) + "'," + numbers + ",'" +
         WebController::javaScriptStringContent(placeholder) + "');";
}
