#pragma once

// Pages a browser's history is tried on, served by a station's "mob" host: pages that send
// themselves on to the host's `plain` page while they load (as a link shortener or an advert's
// click counter does) or a little later, and a shop whose item pages are its own script's addresses, which the
// server does not know.
#include "station/Station.h"

#include <string>
#include <vector>

namespace testing_support {

struct ForwardingPage {
  std::string action, name, markup;
};

inline std::vector<ForwardingPage> forwardingPages() {
  return {
      {"fwdscript", "a script setting the address", "<script>location.href='plain'</script>"},
      {"fwdreplace", "a script replacing the address", "<script>location.replace('plain')</script>"},
      {"fwdmeta", "a refresh at once", "<meta http-equiv='refresh' content='0;url=plain'>"},
      {"fwdframe", "a frame setting the top's address", "<iframe src='fwdtop'></iframe>"},
      // Sent on after it has loaded, with no tap: a page of the history of its own, which back
      // skips as browsers do.
      {"fwdlater", "a refresh two seconds later", "<meta http-equiv='refresh' content='2;url=plain'>"},
  };
}

// The shop's list holds its first item far down (the person scrolls to it); an item's page offers
// the next. Its own addresses (shop/item/N) are answered "404 NO SUCH ROUTE".
inline constexpr const char* kShopListTitle = "商店";

inline void serveHistoryPages(station::Station& at) {
  auto html = [](const std::string& title, const std::string& body) {
    station::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.raw = "<html><head><title>" + title + "</title></head><body style='margin:0'>" + body + "</body></html>";
    return reply;
  };
  for (const auto& page : forwardingPages())
    at.addPrefixAction(
        "mob", page.action, [html, page](const station::Request&) { return html("转到", page.markup); },
        station::Signing::None);
  at.addPrefixAction(
      "mob", "fwdtop",
      [html](const station::Request&) { return html("框", "<script>top.location.href='plain'</script>"); },
      station::Signing::None);
  at.addPrefixAction(
      "mob", "shop",
      [html](const station::Request& r) {
        if (r.action != "shop") {
          station::Reply missing;
          missing.status = 404;
          missing.contentType = "text/plain";
          missing.raw = "404 NO SUCH ROUTE";
          return missing;
        }
        return html(kShopListTitle,
                    "<div id='list'><p style='height:900px;font-size:30px'>商品列表</p>"
                    "<button id='one' style='font-size:40px' onclick='openItem(1)'>商品一</button>"
                    "<div style='height:1500px'></div></div>"
                    "<div id='item' style='display:none'><h1 id='name'></h1>"
                    "<button id='next' style='font-size:40px' onclick='openItem(history.state.item+1)'>下一件</button>"
                    "<div style='height:1500px'></div></div><script>"
                    "function el(id){return document.getElementById(id);}"
                    "function show(s){var i=s&&s.item;el('list').style.display=i?'none':'block';"
                    "el('item').style.display=i?'block':'none';if(i)el('name').textContent='商品'+i;}"
                    "var base=location.pathname;"
                    "function openItem(n){history.pushState({item:n},'',base+'/item/'+n);show({item:n});"
                    "scrollTo(0,0);}onpopstate=function(e){show(e.state)};</script>");
      },
      station::Signing::None);
}

}  // namespace testing_support
