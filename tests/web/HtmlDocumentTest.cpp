/*
 * Parses small HTML strings held in memory and checks what lookups by XPath, tag, attribute and
 * text return. The first case works on one shared sample page whose markup fixes the expected
 * counts, so editing the sample means recounting them. The other cases build their own documents
 * for bad input, an element kept past its document, and an external document type.
 */
#include "platform/html/HtmlDocument.h"

#include <gtest/gtest.h>

namespace {

const char* kSample = R"(<!DOCTYPE html>
<html><head><title>样例</title></head>
<body>
  <div id="main" class="article">
    <p>第一段<b>加粗</b></p>
    <img class="cover" src="/pic/a.jpg" alt="封面">
    <img src='http://x.cn/b.png'>
    <a href="http://x.cn/more" data-kind="link">更多</a>
  </div>
  <p>尾注 unclosed
</body></html>)";

TEST(HtmlDocument, SearchesByXPathTagAttributeAndText) {
  html::HtmlDocument doc(kSample);
  ASSERT_TRUE(doc.isValid());

  auto images = doc.searchWithXPathQuery("//img");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].tagName(), "img");
  EXPECT_EQ(images[0].attribute("src"), "/pic/a.jpg");
  EXPECT_EQ(images[0].attribute("alt"), "封面");
  EXPECT_FALSE(images[0].attribute("width"));
  EXPECT_EQ(images[0].attributes().size(), 3u);
  // The raw markup writes the attributes in double quotes, whatever quotes the page used.
  EXPECT_EQ(images[0].rawMarkup().rfind("<img class=\"cover\" src=\"/pic/a.jpg\"", 0), 0u) << images[0].rawMarkup();
  EXPECT_NE(images[1].rawMarkup().find("src=\"http://x.cn/b.png\""), std::string::npos) << images[1].rawMarkup();

  auto div = doc.firstWithXPathQuery("//div[@id='main']");
  ASSERT_TRUE(div);
  auto children = div->children();
  // The p, two img and a: the nested b and the whitespace between tags are not counted.
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0].tagName(), "p");
  EXPECT_EQ(children[0].text(), "第一段加粗");
  EXPECT_EQ(div->elementsWithTagName("img").size(), 2u);
  EXPECT_EQ(div->searchWithXPathQuery(".//a").at(0).attribute("href"), "http://x.cn/more");

  EXPECT_EQ(doc.elementsWithTagName("p").size(), 2u);
  EXPECT_EQ(doc.elementsWithAttributeForTesting("data-kind").size(), 1u);
  EXPECT_EQ(doc.elementsWithAttributeForTesting("class", std::string("cover")).size(), 1u);
  // Pasted unescaped between single quotes, this value would make the condition class='x' or
  // '1'='1', true for every element; zero results show it is compared as plain text.
  EXPECT_EQ(doc.elementsWithAttributeForTesting("class", std::string("x' or '1'='1")).size(), 0u);
  auto withText = doc.elementsContainingTextForTesting("尾注");
  // Only the innermost p counts, though body and html also contain the words through it.
  ASSERT_EQ(withText.size(), 1u);
  EXPECT_EQ(withText[0].tagName(), "p");
}

TEST(HtmlDocument, BadInputGivesNothingAndElementsOutliveTheDocument) {
  EXPECT_FALSE(html::HtmlDocument("").isValid());
  EXPECT_TRUE(html::HtmlDocument("").searchWithXPathQuery("//img").empty());
  html::HtmlDocument doc("<p>x</p>");
  EXPECT_TRUE(doc.searchWithXPathQuery("//[").empty()) << "a bad expression finds nothing";
  EXPECT_TRUE(doc.searchWithXPathQuery("//img").empty());

  // Declared outside the block so that it is read after its document has been destroyed.
  std::optional<html::HtmlElement> kept;
  {
    html::HtmlDocument temporary("<div><span title=\"t\">留下</span></div>");
    kept = temporary.firstWithXPathQuery("//span");
  }
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->text(), "留下");
  EXPECT_EQ(kept->attribute("title"), "t");
}

TEST(HtmlDocument, NeverFetchesExternalEntities) {
  // A page naming an outside document type or entity is parsed without touching the network.
  html::HtmlDocument doc(
      R"(<!DOCTYPE html SYSTEM "http://127.0.0.1:1/never.dtd"><html><body><img src="a.png"></body></html>)");
  ASSERT_TRUE(doc.isValid());
  EXPECT_EQ(doc.searchWithXPathQuery("//img").size(), 1u);
}

}  // namespace
