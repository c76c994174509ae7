// Web addresses read once, as the web engine reads them: the host checked is the host connected
// to, and the address handed on is the one that reading writes back.
#include "platform/foundation/WebAddress.h"

#include <gtest/gtest.h>

using foundation::parseWebAddress;

TEST(WebAddress, ReadsAndWritesBackAsTheEngineDoes) {
  struct Case {
    const char* address;
    const char* host;
    const char* written;
  };
  for (auto c : std::initializer_list<Case>{
           {"http://h.cn/a", "h.cn", "http://h.cn/a"},
           {"HTTPS://H.CN", "h.cn", "https://h.cn/"},
           {"  http://h.cn/a\n", "h.cn", "http://h.cn/a"},
           {"http://h.cn:8080/a?b=1&c=2#top", "h.cn", "http://h.cn:8080/a?b=1&c=2#top"},
           {"http://h.cn:80/a", "h.cn", "http://h.cn/a"},
           {"https://h.cn:443", "h.cn", "https://h.cn/"},
           {"http://h.cn:/a", "h.cn", "http://h.cn/a"},
           {"http:h.cn/a", "h.cn", "http://h.cn/a"},
           {"http:////h.cn/a", "h.cn", "http://h.cn/a"},
           {"http://h.cn?x", "h.cn", "http://h.cn/?x"},
           {"http://h.cn#x", "h.cn", "http://h.cn/#x"},
           {"http://h.cn/a/./b/../c/..", "h.cn", "http://h.cn/a/"},
           {"http://h.cn/%2e%2E/a/%2e", "h.cn", "http://h.cn/a/"},
           {"http://h.cn/新闻?标题=一#段", "h.cn",
            "http://h.cn/%E6%96%B0%E9%97%BB?%E6%A0%87%E9%A2%98=%E4%B8%80#%E6%AE%B5"},
           {"http://h.cn/a\"<>`{}?q='\"#f\"`", "h.cn", "http://h.cn/a%22%3C%3E%60%7B%7D?q=%27%22#f%22%60"},
           {"http://h.cn/a@b?u=x@y", "h.cn", "http://h.cn/a@b?u=x@y"},
           {"http://%68.cn/", "h.cn", "http://h.cn/"},
           {"http://h.cn./", "h.cn.", "http://h.cn./"},
           {"http://127.0.0.1:8080/", "127.0.0.1", "http://127.0.0.1:8080/"},
           {"http://0x7f.1:8080/", "127.0.0.1", "http://127.0.0.1:8080/"},
           {"http://2130706433/", "127.0.0.1", "http://127.0.0.1/"},
           {"http://0177.0.0.01/", "127.0.0.1", "http://127.0.0.1/"},
           {"http://1.2.3.4./", "1.2.3.4", "http://1.2.3.4/"},
           {"http://[0:0::1]:80/", "[::1]", "http://[::1]/"},
           {"http://[2001:DB8:0:0:1:0:0:1]/", "[2001:db8::1:0:0:1]", "http://[2001:db8::1:0:0:1]/"},
       }) {
    auto parsed = parseWebAddress(c.address);
    ASSERT_TRUE(parsed) << c.address;
    EXPECT_EQ(parsed->host, c.host) << c.address;
    EXPECT_EQ(parsed->href(), c.written) << c.address;
  }
}

TEST(WebAddress, RefusesWhatTheEngineReadsOtherwiseOrNotAtAll) {
  for (const char* address : {
           // Another host behind user information, however the "@" is reached.
           "http://127.0.0.1:8080\\@evil.cn:9/x",
           "http://127.0.0.1:8080%5C@evil.cn:9/x",
           "http://127.0.0.1:8080@evil.cn/x",
           "http://user:pass@h.cn/",
           "http://@h.cn/",
           // A backslash anywhere, a blank or a control character inside.
           "http:\\\\h.cn\\a",
           "http://h.cn/a\\b",
           "http://h.cn/a b",
           "http://h.cn/a\tb",
           "http://h.\ncn/",
           "http://h.cn/\x7f",
           // Hosts that do not read, or would need the engine's international-name mapping.
           "http:///",
           "http://",
           "http://:80/",
           "http://h.cn:8o/",
           "http://h.cn:65536/",
           "http://h.cn:99999999999999999999/",
           "http://h%2ecn%2fevil/",
           "http://h%zz.cn/",
           "http://ｅｖｉｌ.cn/",
           "http://新闻.cn/",
           "http://h!.cn/",
           "http://1.2.3.256/",
           "http://1.2.3.4.5/",
           "http://0x1g.0x1/",
           "http://[::1/",
           "http://[::1]x/",
           "http://[fe80::1%25eth0]/",
           "http://[1:2:3]/",
           // Not a web address at all.
           "file:///etc/passwd",
           "javascript:alert(1)",
           "ftp://h.cn/",
           "h.cn/a",
           "",
       })
    EXPECT_FALSE(parseWebAddress(address)) << address;
}
