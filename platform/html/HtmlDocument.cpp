/*
 * Parses HTML into a libxml2 tree and finds, reads, changes and writes out its nodes. The tree is
 * held by a shared pointer, and each element is made from that pointer and a raw node inside the
 * tree. Lookups go either through XPath in search() or through walk(), which compares names and
 * text directly. Changes made through an element are made in the shared tree, so later searches
 * and htmlText() see them.
 */
#include "platform/html/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <climits>
#include <functional>

namespace html {

namespace {

xmlNodePtr asNode(void* node) { return static_cast<xmlNodePtr>(node); }

std::string fromXml(const xmlChar* text) {
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Visits every element below (and including) the node, in document order.
void walk(xmlNodePtr node, const std::function<void(xmlNodePtr)>& visit) {
  // The loop takes the following siblings of the starting node too, which lets
  // elementsWithTagName() pass a first child and reach all the children. The next pointer is read
  // after the visit, so a visitor must not unlink or free nodes.
  for (xmlNodePtr n = node; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) visit(n);
    if (n->children) walk(n->children, visit);
  }
}

// Bad expressions are answered with an empty result; libxml2 need not tell the console.
void quiet(void*, const char*, ...) {}

}  // namespace

HtmlDocument::HtmlDocument(std::string_view html) {
  // libxml2 takes the length as an int. Empty or larger input leaves the document without a tree,
  // and the lookups then find nothing.
  if (html.empty() || html.size() > static_cast<size_t>(INT_MAX)) return;
  // No network and no noise: a page from outside must never make the parser fetch anything.
  const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER;
  // The encoding given here takes precedence over one the page declares, so the bytes must already
  // be UTF-8.
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options);
  if (!doc) return;
  // The deleter frees the whole tree once the last holder of the pointer is gone; the nodes are
  // not freed one by one.
  document_ =
      std::shared_ptr<const void>(doc, [](const void* d) { xmlFreeDoc(static_cast<xmlDocPtr>(const_cast<void*>(d))); });
}

std::optional<HtmlElement> HtmlDocument::root() const {
  if (!document_) return std::nullopt;
  xmlNodePtr node = xmlDocGetRootElement(static_cast<xmlDocPtr>(const_cast<void*>(document_.get())));
  if (!node) return std::nullopt;
  return HtmlElement(document_, node);
}

std::vector<HtmlElement> HtmlDocument::search(const std::shared_ptr<const void>& document, void* context,
                                              const std::string& query) {
  std::vector<HtmlElement> found;
  if (!document) return found;
  auto* doc = static_cast<xmlDocPtr>(const_cast<void*>(document.get()));
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  if (!ctx) return found;
  // Relative expressions start at this node: ".//a" looks below it, while "//a" still searches the
  // whole document.
  if (context) ctx->node = asNode(context);
  // The error handler is libxml2's own state, not this call's, so it is remembered and put back
  // right after the evaluation.
  xmlGenericErrorFunc previous = xmlGenericError;
  void* previousContext = xmlGenericErrorContext;
  xmlSetGenericErrorFunc(nullptr, quiet);
  xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), ctx);
  xmlSetGenericErrorFunc(previousContext, previous);
  // An expression that gives a number, text or boolean, such as "count(//a)", has no node set and
  // is answered with an empty list. The nodes found need not be elements: "//a/@href" gives
  // attributes and "//text()" gives text.
  if (result && result->type == XPATH_NODESET && result->nodesetval)
    for (int i = 0; i < result->nodesetval->nodeNr; ++i)
      if (xmlNodePtr n = result->nodesetval->nodeTab[i]) found.push_back(HtmlElement(document, n));
  // Frees the result list only; the nodes in it belong to the document.
  if (result) xmlXPathFreeObject(result);
  xmlXPathFreeContext(ctx);
  return found;
}

std::vector<HtmlElement> HtmlDocument::searchWithXPathQuery(const std::string& query) const {
  return search(document_, nullptr, query);
}

std::optional<HtmlElement> HtmlDocument::firstWithXPathQuery(const std::string& query) const {
  auto all = searchWithXPathQuery(query);
  if (all.empty()) return std::nullopt;
  return all.front();
}

std::vector<HtmlElement> HtmlDocument::elementsWithTagName(const std::string& tagName) const {
  auto r = root();
  if (!r) return {};
  std::vector<HtmlElement> found;
  // The element's own search covers only what is below it, so the root is tested here and, coming
  // first, keeps document order.
  if (r->tagName() == tagName) found.push_back(*r);
  auto below = r->elementsWithTagName(tagName);
  found.insert(found.end(), below.begin(), below.end());
  return found;
}

std::vector<HtmlElement> HtmlDocument::elementsWithAttributeForTesting(const std::string& name,
                                                                       const std::optional<std::string>& value) const {
  std::vector<HtmlElement> found;
  auto r = root();
  if (!r) return found;
  // A walk rather than an XPath text: names and values from callers never become expressions.
  walk(asNode(r->node_), [&](xmlNodePtr n) {
    // Null means that the attribute is missing; one without a value comes back as empty text. The
    // result is a copy that has to be freed.
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name.c_str()));
    if (!v) return;
    if (!value || fromXml(v) == *value) found.push_back(HtmlElement(document_, n));
    xmlFree(v);
  });
  return found;
}

std::vector<HtmlElement> HtmlDocument::elementsContainingTextForTesting(const std::string& text) const {
  std::vector<HtmlElement> found;
  auto r = root();
  if (!r) return found;
  walk(asNode(r->node_), [&](xmlNodePtr n) {
    // Only text directly inside the element counts: in "<p>a<b>c</b></p>" the text "c" finds the b
    // and not the p. An empty search text matches every element.
    std::string own;
    for (xmlNodePtr c = n->children; c; c = c->next)
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) own += fromXml(c->content);
    if (own.find(text) != std::string::npos) found.push_back(HtmlElement(document_, n));
  });
  return found;
}

std::string HtmlDocument::htmlText() const {
  if (!document_) return {};
  auto* doc = static_cast<xmlDocPtr>(const_cast<void*>(document_.get()));
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) return {};
  std::string out;
  // Written as UTF-8 whatever the page declares, so text never turns into numeric references.
  if (xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_AS_HTML | XML_SAVE_NO_DECL)) {
    xmlSaveDoc(save, doc);
    // Closing flushes what is pending into the buffer, so the content may be read only after it.
    xmlSaveClose(save);
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<size_t>(xmlBufferLength(buffer)));
  }
  xmlBufferFree(buffer);
  return out;
}

void HtmlElement::setAttribute(const std::string& name, const std::string& value) {
  // A search can also answer with text or attribute nodes, which carry no attributes themselves.
  if (!node_ || asNode(node_)->type != XML_ELEMENT_NODE) return;
  xmlSetProp(asNode(node_), reinterpret_cast<const xmlChar*>(name.c_str()),
             reinterpret_cast<const xmlChar*>(value.c_str()));
}

void HtmlElement::removeAttribute(const std::string& name) {
  if (!node_ || asNode(node_)->type != XML_ELEMENT_NODE) return;
  xmlUnsetProp(asNode(node_), reinterpret_cast<const xmlChar*>(name.c_str()));
}

void HtmlElement::remove() {
  if (!node_) return;
  xmlNodePtr n = asNode(node_);
  // xmlFreeNode() does not detach the node, so without this step its parent and siblings would
  // keep pointing to freed memory.
  xmlUnlinkNode(n);
  // Everything below the node is freed with it, so other elements that refer to it or into it must
  // not be used afterwards.
  xmlFreeNode(n);
  // Makes a second remove() and later attribute changes do nothing. The reading methods do not
  // test for null and must not be called any more.
  node_ = nullptr;
}

std::string HtmlElement::tagName() const {
  xmlNodePtr n = asNode(node_);
  // Both kinds of text answer with the same name, so callers need not tell them apart.
  if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) return "text";
  return fromXml(n->name);
}

std::optional<std::string> HtmlElement::attribute(const std::string& name) const {
  xmlNodePtr n = asNode(node_);
  if (n->type != XML_ELEMENT_NODE) return std::nullopt;
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name.c_str()));
  if (!v) return std::nullopt;
  std::string value = fromXml(v);
  xmlFree(v);
  return value;
}

std::vector<std::pair<std::string, std::string>> HtmlElement::attributes() const {
  std::vector<std::pair<std::string, std::string>> list;
  xmlNodePtr n = asNode(node_);
  if (n->type != XML_ELEMENT_NODE) return list;
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    std::string name = fromXml(a->name);
    // The value is read through attribute(), so one without a value is listed with empty text.
    list.emplace_back(name, attribute(name).value_or(""));
  }
  return list;
}

std::string HtmlElement::text() const {
  // Joins the text of all descendants: "<p>a<b>c</b></p>" gives "ac". The returned copy is freed
  // here.
  xmlChar* content = xmlNodeGetContent(asNode(node_));
  std::string t = fromXml(content);
  if (content) xmlFree(content);
  return t;
}

std::string HtmlElement::rawMarkup() const {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) return {};
  auto* doc = static_cast<xmlDocPtr>(const_cast<void*>(document_.get()));
  std::string markup;
  // The two zeros ask for no indentation, so no blanks are added to the markup. A failed dump
  // gives empty text.
  if (xmlNodeDump(buffer, doc, asNode(node_), 0, 0) >= 0) markup = fromXml(xmlBufferContent(buffer));
  xmlBufferFree(buffer);
  return markup;
}

std::vector<HtmlElement> HtmlElement::children() const {
  std::vector<HtmlElement> list;
  // Text between the child elements, line breaks included, is skipped; childNodes() keeps it.
  for (xmlNodePtr c = asNode(node_)->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) list.push_back(HtmlElement(document_, c));
  return list;
}

std::vector<HtmlElement> HtmlElement::childNodes() const {
  std::vector<HtmlElement> list;
  // Comments and other kinds of nodes are left out.
  for (xmlNodePtr c = asNode(node_)->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE || c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
      list.push_back(HtmlElement(document_, c));
  return list;
}

std::vector<HtmlElement> HtmlElement::searchWithXPathQuery(const std::string& query) const {
  return HtmlDocument::search(document_, node_, query);
}

std::vector<HtmlElement> HtmlElement::elementsWithTagName(const std::string& tagName) const {
  std::vector<HtmlElement> found;
  // Starting at the first child keeps the element itself out of the result; without children the
  // walk gets null and ends at once.
  walk(asNode(node_)->children, [&](xmlNodePtr n) {
    if (fromXml(n->name) == tagName) found.push_back(HtmlElement(document_, n));
  });
  return found;
}

}  // namespace html
