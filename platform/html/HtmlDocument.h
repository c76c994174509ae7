#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace html {

class HtmlDocument;

// One element (or text node) of a parsed page. It keeps its document alive, so an element found in
// a page stays usable after the caller has dropped the document.
class HtmlElement {
 public:
  // "img", "div", …; "text" for a text node.
  std::string tagName() const;
  // The attribute's value; none when the element has no such attribute.
  std::optional<std::string> attribute(const std::string& name) const;
  // Every attribute in document order, as (name, value).
  std::vector<std::pair<std::string, std::string>> attributes() const;
  // The text of the element and its descendants, as a browser's textContent.
  std::string text() const;
  // The element's own markup as the parser keeps it (xmlNodeDump).
  std::string rawMarkup() const;
  // The child elements, text nodes left out.
  std::vector<HtmlElement> children() const;
  // The child elements and text nodes in document order (comments and the like left out).
  std::vector<HtmlElement> childNodes() const;
  // Searches below this element.
  std::vector<HtmlElement> searchWithXPathQuery(const std::string& query) const;
  std::vector<HtmlElement> elementsWithTagName(const std::string& tagName) const;

  // Edits of the element in its document (seen by every holder of the document).
  void setAttribute(const std::string& name, const std::string& value);
  void removeAttribute(const std::string& name);
  // Takes the element (and what it holds) out of its document; the element must not be used after.
  void remove();

 private:
  friend class HtmlDocument;
  HtmlElement(std::shared_ptr<const void> document, void* node) : document_(std::move(document)), node_(node) {}
  std::shared_ptr<const void> document_;
  void* node_;
};

// A page parsed with libxml2's forgiving HTML parser: never any network access (no external
// entities, no DTD fetched), errors and warnings kept quiet. An empty or unreadable text gives a
// document without elements.
class HtmlDocument {
 public:
  explicit HtmlDocument(std::string_view html);

  bool isValid() const { return document_ != nullptr; }
  std::optional<HtmlElement> root() const;
  // The elements an XPath expression selects, in document order; empty for a bad expression.
  std::vector<HtmlElement> searchWithXPathQuery(const std::string& query) const;
  std::optional<HtmlElement> firstWithXPathQuery(const std::string& query) const;
  std::vector<HtmlElement> elementsWithTagName(const std::string& tagName) const;
  // Elements that carry the attribute, optionally with exactly this value.
  std::vector<HtmlElement> elementsWithAttributeForTesting(
      const std::string& name, const std::optional<std::string>& value = std::nullopt) const;
  // Elements whose own text (their direct text nodes) contains the text.
  std::vector<HtmlElement> elementsContainingTextForTesting(const std::string& text) const;
  // The whole page as HTML text in UTF-8, with the edits made to its elements; empty for a
  // document without elements.
  std::string htmlText() const;

 private:
  static std::vector<HtmlElement> search(const std::shared_ptr<const void>& document, void* context,
                                         const std::string& query);
  friend class HtmlElement;
  std::shared_ptr<const void> document_;
};

}  // namespace html
