/*
 * Turns a parsed page into a flat list of blocks and links, and resolves the addresses a page
 * mentions. readPage hands the root element to Reader, which walks the tree depth first and
 * gathers the text of neighbouring inline nodes in one pending line. Block elements, line breaks
 * and pictures flush that line into a block, so blocks follow document order. resolveAddress
 * stands apart: it works on strings only and shares no state with the reader.
 */
#include "platform/html/PageContent.h"

#include "platform/html/HtmlDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace html {

namespace {

// Elements whose content never shows as page text. Tables the compiler lays out: sets made at
// start cost every start of the program their allocations, pages shown or not.
constexpr std::string_view kHidden[] = {"head",   "script", "style",  "noscript", "template", "title", "iframe",
                                        "object", "svg",    "select", "textarea", "video",    "audio"};
// Elements that begin and end a paragraph of their own.
constexpr std::string_view kBlocks[] = {
    "p",    "div",      "li",         "ul",      "ol",      "dl",      "dt",         "dd",      "table",
    "tr",   "thead",    "tbody",      "tfoot",   "section", "article", "header",     "footer",  "nav",
    "main", "aside",    "blockquote", "pre",     "form",    "figure",  "figcaption", "address", "center",
    "hr",   "fieldset", "legend",     "details", "summary", "body",    "html"};

template <size_t N>
bool isOneOf(const std::string_view (&names)[N], std::string_view tag) {
  return std::find(std::begin(names), std::end(names), tag) != std::end(names);
}

bool isHeading(const std::string& tag) { return tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6'; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Appends text with runs of white space collapsed to one blank and none at the start.
void appendCollapsed(std::string& line, std::string_view text) {
  for (char c : text) {
    if (isSpace(c)) {
      // The blank stays at the end of the line because the next text node may continue it: "a "
      // then " b" gives "a b".
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
}

std::string collapsed(std::string_view text) {
  std::string out;
  appendCollapsed(out, text);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A size attribute in points ("120", "120px"); 0 for a percentage or nonsense.
double sizeAttribute(const std::optional<std::string>& value) {
  if (!value || value->empty()) return 0;
  char* end = nullptr;
  double v = std::strtod(value->c_str(), &end);
  std::string rest = end ? std::string(end) : std::string();
  // "120px" leaves "px" and gives 120; "50%" leaves "%" and gives 0. Text without a number parses
  // as 0 and falls out with v <= 0.
  if (!std::isfinite(v) || v <= 0 || v > 100000 || !(rest.empty() || rest == "px")) return 0;
  return v;
}

// A length of the inline style ("width:292px; height:194px;"), 0 when it names none in px.
double styleSize(const std::optional<std::string>& style, const std::string& property) {
  if (!style) return 0;
  std::string compact;
  for (char c : *style)
    if (!isSpace(c)) compact += c;
  size_t at = 0;
  // In "max-width:10px;width:292px" the first hit, at 4, follows '-' and is skipped; the second,
  // at 15, follows ';' and yields 292. The first real match decides, even when its value is a
  // percentage and gives 0.
  while ((at = compact.find(property + ":", at)) != std::string::npos) {
    // "max-width:" and "line-height:" are other properties.
    if (at == 0 || compact[at - 1] == ';' || compact[at - 1] == '"') {
      size_t start = at + property.size() + 1;
      size_t end = compact.find(';', start);
      return sizeAttribute(compact.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    at += property.size();
  }
  return 0;
}

class Reader {
 public:
  PageContent content;

  void visit(const HtmlElement& node) {
    const std::string tag = node.tagName();
    if (tag == "text") {
      appendCollapsed(line_, node.text());
      return;
    }
    // Has to come before the kHidden test, which also lists video and would drop the poster.
    if (tag == "video") {
      flush();
      PageBlock poster;
      poster.kind = PageBlock::Kind::Image;
      poster.source = node.attribute("poster").value_or("");
      poster.width = sizeAttribute(node.attribute("width"));
      poster.height = sizeAttribute(node.attribute("height"));
      poster.id = node.attribute("id").value_or("");
      poster.isVideo = true;
      content.blocks.push_back(std::move(poster));
      return;
    }
    if (isOneOf(kHidden, tag)) return;
    if (tag == "br") {
      flush();
      return;
    }
    if (tag == "img") {
      flush();
      PageBlock picture;
      picture.kind = PageBlock::Kind::Image;
      picture.source = node.attribute("src").value_or("");
      picture.text = collapsed(node.attribute("alt").value_or(""));
      picture.width = sizeAttribute(node.attribute("width"));
      picture.height = sizeAttribute(node.attribute("height"));
      // Each side falls back on its own: width="50%" counts as 0 and lets the style decide, while
      // a usable height attribute is kept.
      if (picture.width <= 0) picture.width = styleSize(node.attribute("style"), "width");
      if (picture.height <= 0) picture.height = styleSize(node.attribute("style"), "height");
      picture.id = node.attribute("id").value_or("");
      content.blocks.push_back(std::move(picture));
      return;
    }
    if (tag == "a")
      if (auto href = node.attribute("href")) content.links.push_back({collapsed(node.text()), *href});
    const bool heading = isHeading(tag);
    const bool block = heading || isOneOf(kBlocks, tag);
    const bool outerHeading = heading_;
    // Text gathered before this element belongs to what surrounds it, so it is flushed before
    // heading_ changes. The flush after the children runs before heading_ is restored, so a
    // heading's last line still counts as heading.
    if (block) flush();
    if (heading) heading_ = true;
    for (const HtmlElement& child : node.childNodes()) visit(child);
    if (block) flush();
    heading_ = outerHeading;
  }

  // Ends the pending line. A line of only white space makes no block, so nested or adjacent block
  // tags can flush repeatedly without leaving empty paragraphs.
  void flush() {
    while (!line_.empty() && line_.back() == ' ') line_.pop_back();
    if (!line_.empty()) {
      PageBlock paragraph;
      paragraph.kind = heading_ ? PageBlock::Kind::Heading : PageBlock::Kind::Paragraph;
      paragraph.text = line_;
      content.blocks.push_back(std::move(paragraph));
    }
    line_.clear();
  }

 private:
  std::string line_;
  // True while inside h1 to h6, at any depth; flush reads it to pick the kind.
  bool heading_ = false;
};

}  // namespace

std::string PageContent::text() const {
  std::string out;
  for (const PageBlock& block : blocks) {
    if (block.kind == PageBlock::Kind::Image) continue;
    if (!out.empty()) out += '\n';
    out += block.text;
  }
  return out;
}

PageContent readPage(std::string_view page) {
  HtmlDocument document(page);
  Reader reader;
  // The walk skips head and title, so the title is looked up separately.
  if (auto title = document.firstWithXPathQuery("//title")) reader.content.title = collapsed(title->text());
  if (auto root = document.root()) {
    reader.visit(*root);
    // Needed when the root is not a block element, whose end would have flushed the last line
    // already.
    reader.flush();
  }
  // A member of a local is not moved implicitly on return; without std::move the content would be
  // copied.
  return std::move(reader.content);
}

std::string resolveAddress(const std::string& base, const std::string& reference) {
  if (reference.empty()) return base;
  // A reference with a scheme of its own ("http:", "data:", "tel:") is already absolute.
  size_t colon = reference.find(':');
  size_t stop = reference.find_first_of("/?#");
  // A colon ends a scheme only when it stands before any '/', '?' or '#': "tel:1" is absolute,
  // "a/b:c" is relative.
  if (colon != std::string::npos && (stop == std::string::npos || colon < stop) && colon > 0) return reference;
  size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string::npos) return reference;
  const std::string scheme = base.substr(0, schemeEnd);
  // Must precede the single slash test below, which "//host/p" would also pass.
  if (reference.rfind("//", 0) == 0) return scheme + ":" + reference;
  size_t pathStart = base.find('/', schemeEnd + 3);
  const std::string origin = pathStart == std::string::npos ? base.substr(0, base.find_first_of("?#", schemeEnd + 3))
                                                            : base.substr(0, pathStart);
  if (reference[0] == '/') return origin + reference;
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  path = path.substr(0, path.find_first_of("?#"));
  if (reference[0] == '?' || reference[0] == '#') return origin + path + reference;
  std::string folder = path.substr(0, path.rfind('/') + 1);
  // "./" and "../" steps, never above the root.
  std::string rest = reference;
  for (;;) {
    if (rest.rfind("./", 0) == 0) {
      rest = rest.substr(2);
    } else if (rest.rfind("../", 0) == 0) {
      rest = rest.substr(3);
      // Searching from size - 2 steps over the closing slash: "/a/b/" searches back from 3, finds
      // the slash at 2 and becomes "/a/". The root "/" stays as it is.
      if (folder.size() > 1) folder = folder.substr(0, folder.rfind('/', folder.size() - 2) + 1);
    } else {
      break;
    }
  }
  return origin + folder + rest;
}

}  // namespace html
