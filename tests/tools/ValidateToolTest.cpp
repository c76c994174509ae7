#include "view/common/ValidateTool.h"

#include <gtest/gtest.h>

TEST(ValidateTool, MobileNumbers) {
  struct Case { const char* text; bool mobile; };
  for (auto c : {Case{"13812345678", true}, Case{"15912345678", true}, Case{"18612345678", true},
                 Case{"13412345678", true}, Case{"17001234567", true}, Case{"17012345678", false}, Case{"17712345678", true},
                 Case{"01012345678", true},     // fixed line: 0, 10, eight digits
                 Case{"02112345678", true}, Case{"075512345678", true},
                 Case{"1381234567", false},     // ten digits
                 Case{"138123456789", false}, Case{"14012345678", false}, Case{"17112345678", false},
                 Case{"11012345678", false}, Case{"13812345678\n", false}, Case{" 13812345678", false},
                 Case{"1381234567a", false}, Case{"１３８１２３４５６７８", false}, Case{"", false}})
    EXPECT_EQ(ValidateTool::isMobileNumber(c.text), c.mobile) << c.text;
}

TEST(ValidateTool, EmailChecks) {
  struct Case { const char* text; bool structural, pattern; };
  for (auto c : {Case{"user.name@example.com", true, true},
                 Case{"a_b-c@mail.example.cn", true, true},
                 Case{"用户@例子.中国", true, false},     // letters of another script
                 Case{"usér@exämple.com", true, false},
                 Case{"हिन्दी@उदाहरण.भारत", true, false},   // combining marks count as letters
                 Case{"١٢٣@x.com", true, false},             // digits of another script
                 Case{"user@example", false, false},      // "@" but no "."
                 Case{"user.example.com", false, false},  // no "@"
                 Case{"user..x@example.com", false, true},  // the pattern allows runs of dots
                 Case{"user@example..com", false, true},
                 Case{"user@.com", false, false},
                 Case{"user@exa+mple.com", false, false},  // "+" in a domain piece
                 Case{"us+er@example.com", false, true},
                 Case{"user@a@b.com", false, false},
                 Case{"user@example.museum", true, false},  // top-level domain of six letters
                 Case{"user@example.c", true, false},
                 Case{"", false, false}}) {
    EXPECT_EQ(ValidateTool::validateEmail(c.text), c.structural) << c.text;
    EXPECT_EQ(ValidateTool::isValidateEmail(c.text), c.pattern) << c.text;
  }
}

TEST(ValidateTool, CharacterClasses) {
  struct Case { const char* text; bool letters, digits, mixed; };
  for (auto c : {Case{"abcXYZ", true, false, false}, Case{"0123", false, true, false},
                 Case{"abc123", false, false, true}, Case{"123abc", false, false, true},
                 Case{"a1b", false, false, false}, Case{"1a2", false, false, false},
                 Case{"abc 123", false, false, false}, Case{"新闻", false, false, false},
                 Case{"", false, false, false}}) {
    EXPECT_EQ(ValidateTool::isCharacter(c.text), c.letters) << c.text;
    EXPECT_EQ(ValidateTool::isNumber(c.text), c.digits) << c.text;
    EXPECT_EQ(ValidateTool::isNumberAndCharacter(c.text), c.mixed) << c.text;
  }
}

TEST(ValidateTool, SpecialCharactersAndTheIllegalInputAlert) {
  std::vector<std::pair<std::string, std::string>> alerts;
  ValidateTool::setAlertPresenter([&](const std::string& message, const std::string& button) {
    alerts.emplace_back(message, button);
  });
  struct Case { const char* text; bool special; };
  for (auto c : {Case{"普通标题 abc 123", false}, Case{"a~b", true}, Case{"价格￥5", true},
                 Case{"《书名》", true}, Case{"a——b", true}, Case{"a—b", true}, Case{"€", true},
                 Case{"user_name", true}, Case{"（括号）", true}, Case{"a-b.c,d!?", false},
                 Case{"", false}}) {
    alerts.clear();
    EXPECT_EQ(ValidateTool::isIncludeSpecialCharact(c.text), c.special) << c.text;
    EXPECT_EQ(ValidateTool::isLegalString(c.text), !c.special) << c.text;
    if (c.special)
      EXPECT_EQ(alerts, (std::vector<std::pair<std::string, std::string>>{{"输入字符包含非法字符", "确定"}})) << c.text;
    else
      EXPECT_TRUE(alerts.empty()) << c.text;
  }
  ValidateTool::setAlertPresenter(nullptr);
  EXPECT_FALSE(ValidateTool::isLegalString("<b>"));
}
