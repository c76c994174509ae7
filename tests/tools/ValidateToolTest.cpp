/*
 * Checks the answers ValidateTool gives about phone numbers, e-mail addresses, letter and digit
 * runs and special characters. Tables of chosen texts fix the edges of the rules; a later test
 * compares the same functions with std::regex patterns over enumerated and pseudo-random texts,
 * and the last one uses runs of 200,000 characters. The table rows use EXPECT, so one wrong row
 * does not hide the next, while the generated loops use ASSERT and stop at the first mismatch. The
 * legality check also shows an alert, which is state shared between rows, so that test clears the
 * alerts before each row.
 */
#include "view/common/ValidateTool.h"

#include "platform/ui/Alert.h"
#include "support/AlertTaps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

TEST(ValidateTool, MobileNumbers) {
  struct Case {
    const char* text;
    bool mobile;
  };
  // After 170 the fourth digit decides: 17001234567 has 0 there and passes, 17012345678 has 1 and
  // fails. The whole text must be the number, so a space in front, a newline at the end or
  // full-width digits make it fail.
  for (auto c : {Case{"13812345678", true},
                 Case{"15912345678", true},
                 Case{"18612345678", true},
                 Case{"13412345678", true},
                 Case{"17001234567", true},
                 Case{"17012345678", false},
                 Case{"17712345678", true},
                 Case{"01012345678", true},  // fixed line: 0, 10, eight digits
                 Case{"02112345678", true},
                 Case{"075512345678", true},
                 Case{"1381234567", false},  // ten digits
                 Case{"138123456789", false},
                 Case{"14012345678", false},
                 Case{"17112345678", false},
                 Case{"11012345678", false},
                 Case{"13812345678\n", false},
                 Case{" 13812345678", false},
                 Case{"1381234567a", false},
                 Case{"１３８１２３４５６７８", false},
                 Case{"", false}})
    EXPECT_EQ(ValidateTool::isMobileNumber(c.text), c.mobile) << c.text;
}

TEST(ValidateTool, EmailChecks) {
  struct Case {
    const char* text;
    bool structural, pattern;
  };
  for (auto c : {Case{"user.name@example.com", true, true}, Case{"a_b-c@mail.example.cn", true, true},
                 Case{"用户@例子.中国", true, false},  // letters of another script
                 Case{"usér@exämple.com", true, false},
                 Case{"हिन्दी@उदाहरण.भारत", true, false},    // combining marks count as letters
                 Case{"١٢٣@x.com", true, false},            // digits of another script
                 Case{"user@example", false, false},        // "@" but no "."
                 Case{"user.example.com", false, false},    // no "@"
                 Case{"user..x@example.com", false, true},  // the pattern allows runs of dots
                 Case{"user@example..com", false, true}, Case{"user@.com", false, false},
                 Case{"user@exa+mple.com", false, false},  // "+" in a domain piece
                 Case{"us+er@example.com", false, true}, Case{"user@a@b.com", false, false},
                 Case{"user@example.museum", true, false},  // top-level domain of six letters
                 Case{"user@example.c", true, false}, Case{"", false, false}}) {
    // The names are easily swapped: validateEmail is the structural check that accepts other
    // scripts, isValidateEmail the ASCII pattern.
    EXPECT_EQ(ValidateTool::validateEmail(c.text), c.structural) << c.text;
    EXPECT_EQ(ValidateTool::isValidateEmail(c.text), c.pattern) << c.text;
  }
}

TEST(ValidateTool, CharacterClasses) {
  struct Case {
    const char* text;
    bool letters, digits, mixed;
  };
  // Mixed means exactly one run of letters and one of digits, in either order: "abc123" passes,
  // but "a1b" changes kind twice and fails. Empty text belongs to no class.
  for (auto c :
       {Case{"abcXYZ", true, false, false}, Case{"0123", false, true, false}, Case{"abc123", false, false, true},
        Case{"123abc", false, false, true}, Case{"a1b", false, false, false}, Case{"1a2", false, false, false},
        Case{"abc 123", false, false, false}, Case{"新闻", false, false, false}, Case{"", false, false, false}}) {
    EXPECT_EQ(ValidateTool::isCharacter(c.text), c.letters) << c.text;
    EXPECT_EQ(ValidateTool::isNumber(c.text), c.digits) << c.text;
    EXPECT_EQ(ValidateTool::isNumberAndCharacter(c.text), c.mixed) << c.text;
  }
}

TEST(ValidateTool, SpecialCharactersAndTheIllegalInputAlert) {
  auto shownAlerts = [] {
    std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> out;
    for (auto& a : ui::AlertView::visibleAlerts()) out.emplace_back(a->title(), a->message(), a->buttonTitles());
    return out;
  };
  using Shown = std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>;
  struct Case {
    const char* text;
    bool special;
  };
  for (auto c : {Case{"普通标题 abc 123", false}, Case{"a~b", true}, Case{"价格￥5", true}, Case{"《书名》", true},
                 Case{"a——b", true}, Case{"a—b", true}, Case{"€", true}, Case{"user_name", true},
                 Case{"（括号）", true}, Case{"a-b.c,d!?", false}, Case{"", false}}) {
    // An alert left from the row before would be counted in this one, and the comparison below
    // expects exactly one alert or none.
    testing_support::closeAlerts();
    EXPECT_EQ(ValidateTool::isIncludeSpecialCharact(c.text), c.special) << c.text;
    // The answer is the reverse of the check above, but a refusal also shows the alert. As one
    // alert is expected after both calls, the check above must not show one too.
    EXPECT_EQ(ValidateTool::isLegalString(c.text), !c.special) << c.text;
    if (c.special)
      EXPECT_EQ(shownAlerts(), (Shown{{"", "输入字符包含非法字符", {"确定"}}})) << c.text;
    else
      EXPECT_TRUE(shownAlerts().empty()) << c.text;
  }
}

// The checks answer as the rules written as regular expressions do, for every short text of the
// shapes a user could type.
TEST(ValidateTool, AnswersAsTheRulesWrittenAsPatterns) {
  // A text is a number if at least one pattern matches. They overlap, so 1380 starts match both
  // the first and the second; the fixed-line pattern takes 0, a code of two or three digits, then
  // seven or eight more.
  std::vector<std::regex> mobile;
  for (const char* p : {R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)", R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)",
                        R"(^1(3[0-2]|5[256]|8[56])\d{8}$)", R"(^1((33|53|8[09])[0-9]|349)\d{7}$)",
                        R"(^0(10|2[0-5789]|\d{3})\d{7,8}$)", R"(^170([095])\d{7}$)", R"(^17([678])\d{8}$)"})
    mobile.emplace_back(p);
  auto mobileByPattern = [&](const std::string& text) {
    for (auto& r : mobile)
      if (std::regex_match(text, r)) return true;
    return false;
  };
  // Every four-digit start of a number, at every length around the valid ones.
  int mobiles = 0;
  for (int lead = 0; lead < 2000; ++lead)
    for (size_t length = 10; length <= 12; ++length) {  // the lengths the rules allow
      char start[8];
      std::snprintf(start, sizeof start, "%04d", lead);
      // The filler digit follows the length: 0 for ten, 1 for eleven, 2 for twelve. Lead 1380 at
      // length 11 gives 13801111111, which is valid.
      std::string text = std::string(start) + std::string(length - 4, "0123456789"[length % 10]);
      bool expected = mobileByPattern(text);
      mobiles += expected;
      ASSERT_EQ(ValidateTool::isMobileNumber(text), expected) << text;
    }
  // Guards against a comparison that agrees only because nearly everything is refused. Leads 0000
  // to 0999 alone give 1000 matches at length 11, as 0, three digits and seven more.
  EXPECT_GT(mobiles, 600);

  const std::regex email(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})"), letters("[A-Za-z]+"), digits("[0-9]+"),
      mixed("([A-Za-z]+[0-9]+)|([0-9]+[A-Za-z]+)");
  // The seed is fixed and the engine's sequence is set by the standard, so a failing text comes
  // back on the next run. Taking remainders keeps that true across libraries, which a standard
  // distribution would not.
  std::mt19937 random(20240611);
  // "@" and "." are repeated to make them likelier; "#" is there as a character the e-mail pattern
  // never accepts.
  const std::string alphabet = "aZq09._%+-@@..x#";
  int emails = 0, mixes = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string text;
    // Every third text is made of letters and digits only.
    const std::string& from = i % 3 == 2 ? std::string("aZ09") : alphabet;
    // Lengths run from 0 to 12, so empty texts occur too; the "+" in the patterns makes them fail.
    for (size_t n = random() % 13; n > 0; --n) text += from[random() % from.size()];
    if (i % 3 == 1)
      text = text.substr(0, text.size() / 2) + "@" + text.substr(text.size() / 2) + ".c" + "om"[random() % 2];
    bool isEmail = std::regex_match(text, email), isMixed = std::regex_match(text, mixed);
    emails += isEmail;
    mixes += isMixed;
    ASSERT_EQ(ValidateTool::isValidateEmail(text), isEmail) << text;
    ASSERT_EQ(ValidateTool::isCharacter(text), std::regex_match(text, letters)) << text;
    ASSERT_EQ(ValidateTool::isNumber(text), std::regex_match(text, digits)) << text;
    ASSERT_EQ(ValidateTool::isNumberAndCharacter(text), isMixed) << text;
  }
  // These minimums make sure the random texts reached the accepting side of both rules, not just
  // the refusing one.
  EXPECT_GT(emails, 20);
  EXPECT_GT(mixes, 100);
}

// A pasted text of any length is answered, not a stack overflow.
TEST(ValidateTool, LongTextsAreAnswered) {
  const std::string digits(200000, '8'), letters(200000, 'x');
  struct Case {
    std::string text;
    bool mobile, email, structural, letters, digits, mixed, special;
  };
  // The answers are written out here because common std::regex implementations recurse for each
  // character and could exhaust the stack themselves. The row ending in 200,000 letters after the
  // dot is structurally an address but too long for the pattern's ending.
  for (const auto& c : {Case{"13" + digits, false, false, false, false, true, false, false},
                        Case{digits, false, false, false, false, true, false, false},
                        Case{letters, false, false, false, true, false, false, false},
                        Case{letters + digits, false, false, false, false, false, true, false},
                        Case{digits + letters, false, false, false, false, false, true, false},
                        Case{letters + "1" + letters, false, false, false, false, false, false, false},
                        Case{letters + "@" + letters + ".com", false, true, true, false, false, false, true},
                        Case{letters + "@" + letters + "." + letters, false, false, true, false, false, false, true},
                        Case{letters + "@" + letters, false, false, false, false, false, false, true},
                        Case{letters + "_", false, false, false, false, false, false, true}}) {
    // Only the first twelve characters go into a failure message, so it stays readable; rows that
    // start alike print the same head.
    std::string head = c.text.substr(0, 12);
    EXPECT_EQ(ValidateTool::isMobileNumber(c.text), c.mobile) << head;
    EXPECT_EQ(ValidateTool::isValidateEmail(c.text), c.email) << head;
    EXPECT_EQ(ValidateTool::validateEmail(c.text), c.structural) << head;
    EXPECT_EQ(ValidateTool::isCharacter(c.text), c.letters) << head;
    EXPECT_EQ(ValidateTool::isNumber(c.text), c.digits) << head;
    EXPECT_EQ(ValidateTool::isNumberAndCharacter(c.text), c.mixed) << head;
    EXPECT_EQ(ValidateTool::isIncludeSpecialCharact(c.text), c.special) << head;
  }
}
