/*
 * Feeds literal HTML to html::readPage and address pairs to html::resolveAddress, and compares the
 * results with exact values. One page is parsed once, and its title, blocks, links and joined text
 * are checked from that single result. Nearly empty input and a table of base and reference pairs
 * follow.
 */
#include "platform/html/PageContent.h"

#include <gtest/gtest.h>

namespace {

using html::PageBlock;
using Kind = html::PageBlock::Kind;

// Omitted arguments leave an empty source and zero sizes, as expected for text and for a picture
// without dimensions, such as b.png.
PageBlock block(Kind kind, std::string text, std::string source = {}, double width = 0, double height = 0) {
  PageBlock b;
  b.kind = kind;
  b.text = std::move(text);
  b.source = std::move(source);
  b.width = width;
  b.height = height;
  return b;
}

TEST(PageContent, BlocksHeadingsPicturesAndLinksAsAPersonSeesThem) {
  // Line breaks and indentation are part of the input: the break after 获悉， must come out as one
  // space.
  const char* page = R"(<!DOCTYPE html>
<html><head><title>  本台
 新闻 </title><style>p { color: red; }</style>
<script>var hidden = "不显示";</script></head>
<body>
  <h1>城区新建<b>三座</b>口袋公园</h1>
  <p>记者从市园林局获悉，
     城区今年新建的公园<a href="/more.html">已开放</a>。</p>
  <p><img src="/pics/a.jpg" alt="公园" width="300" height="150px"></p>
  <div>第一行<br>第二行<script>document.write("x")</script></div>
  <ul><li>一</li><li>二 <img src="b.png"></li></ul>
  <noscript>请打开脚本</noscript>
  <p>   </p>
  尾注 unclosed
</body></html>)";
  html::PageContent content = html::readPage(page);
  EXPECT_EQ(content.title, "本台 新闻");
  // Blocks follow page order. The br splits its div in two, "150px" reads as 150, and style,
  // script, noscript and the blank paragraph yield nothing.
  const std::vector<PageBlock> expected = {
      block(Kind::Heading, "城区新建三座口袋公园"),
      block(Kind::Paragraph, "记者从市园林局获悉， 城区今年新建的公园已开放。"),
      block(Kind::Image, "公园", "/pics/a.jpg", 300, 150),
      block(Kind::Paragraph, "第一行"),
      block(Kind::Paragraph, "第二行"),
      block(Kind::Paragraph, "一"),
      block(Kind::Paragraph, "二"),
      block(Kind::Image, "", "b.png"),
      block(Kind::Paragraph, "尾注 unclosed"),
  };
  EXPECT_EQ(content.blocks, expected);
  // The address stays as written, not resolved, and the link's words also remain in their
  // paragraph.
  EXPECT_EQ(content.links, (std::vector<html::PageLink>{{"已开放", "/more.html"}}));
  // Pictures add no line, not even their alt text.
  EXPECT_EQ(
      content.text(),
      "城区新建三座口袋公园\n记者从市园林局获悉， 城区今年新建的公园已开放。\n第一行\n第二行\n一\n二\n尾注 unclosed");

  for (const char* nothing : {"", "   ", "<html></html>", "\x01\x02<<>>"}) {
    html::PageContent empty = html::readPage(nothing);
    EXPECT_TRUE(empty.title.empty()) << nothing;
    // Stray characters may survive as a paragraph. Testing for emptiness first keeps blocks[0]
    // from being read on an empty list.
    EXPECT_TRUE(empty.blocks.empty() || empty.blocks[0].kind == Kind::Paragraph) << nothing;
  }
}

TEST(PageContent, ReferencesResolveAgainstThePage) {
  struct Case {
    const char* base;
    const char* reference;
    const char* resolved;
  };
  // For "../pics/a.jpg", news.html is dropped and web is climbed out of, giving /mob/pics/a.jpg.
  // Surplus ".." steps stop at the root.
  for (const Case& c : {
           Case{"http://h.cn:8080/mob/web/news.html?id=1", "/pics/a.jpg", "http://h.cn:8080/pics/a.jpg"},
           Case{"http://h.cn:8080/mob/web/news.html?id=1", "a.jpg", "http://h.cn:8080/mob/web/a.jpg"},
           Case{"http://h.cn/mob/web/news.html", "../pics/a.jpg", "http://h.cn/mob/pics/a.jpg"},
           Case{"http://h.cn/a.html", "../../../x.jpg", "http://h.cn/x.jpg"},
           Case{"http://h.cn/a/b.html", "./c.html", "http://h.cn/a/c.html"},
           Case{"http://h.cn/a/b.html", "?page=2", "http://h.cn/a/b.html?page=2"},
           Case{"https://h.cn/a/b.html", "//cdn.cn/x.png", "https://cdn.cn/x.png"},
           Case{"http://h.cn", "x.png", "http://h.cn/x.png"},
           Case{"http://h.cn/a/", "tel:0571-88888888", "tel:0571-88888888"},
           Case{"http://h.cn/a/", "http://other.cn/p", "http://other.cn/p"},
           Case{"file:///home/u/Caches/", "pic.jpg", "file:///home/u/Caches/pic.jpg"},
           Case{"", "pic.jpg", "pic.jpg"},
           Case{"about:blank", "pic.jpg", "pic.jpg"},
       }) {
    EXPECT_EQ(html::resolveAddress(c.base, c.reference), c.resolved) << c.base << " + " << c.reference;
  }
}

}  // namespace
