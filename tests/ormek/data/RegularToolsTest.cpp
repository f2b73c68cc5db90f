#include "ormek/data/RegularTools.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

using ormek::RegularTools;

TEST(RegularTools, IsTelephone) {
    struct Case {
        std::string text;
        bool expected;
    };
    for (const Case& c : std::vector<Case>{
             {"13812345678", true},
             {"19912345678", false},   // 9 is not in the class
             {"12812345678", false},   // 2 is not in the class
             {"1381234567", false},    // too few digits
             {"13812345678999", true}, // not anchored at the end
             {"113812345678", true},   // one or more '1'
             {"1,12345678901", true},  // the comma is in the class
             {"13345678901", true},
             {" 13812345678", false}, // anchored at the start
             {"abc\n13812345678", false},
             {"", false},
         }) {
        EXPECT_EQ(RegularTools::IsTelephone(c.text), c.expected) << "'" << c.text << "'";
    }
}

TEST(RegularTools, IsTelephoneAgreesWithThePatternAndTakesLongTexts) {
    // The pattern itself, on short texts from an alphabet that reaches every branch of it.
    const std::regex pattern("^[1]+[3,4,5,6,7,8]+\\d{9}", std::regex::ECMAScript);
    const std::string alphabet = "11233,890x";
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 17, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        EXPECT_EQ(RegularTools::IsTelephone(text), std::regex_search(text, pattern))
            << "'" << text << "'";
    }
    // Texts far longer than any number.
    const std::size_t n = 1000000;
    EXPECT_FALSE(RegularTools::IsTelephone(std::string(n, '1')));
    EXPECT_TRUE(RegularTools::IsTelephone(std::string(n, '1') + "3123456789"));
    EXPECT_TRUE(RegularTools::IsTelephone("1" + std::string(n, '3')));
    EXPECT_FALSE(RegularTools::IsTelephone("1" + std::string(n, ',') + "12345678"));
    EXPECT_TRUE(RegularTools::IsTelephone("1" + std::string(n, ',') + "123456789"));
}

TEST(RegularTools, CheckIDCard) {
    struct Case {
        std::string id;
        bool expected;
    };
    for (const Case& c : std::vector<Case>{
             // 18 characters: the MOD 11-2 check character.
             {"11010519491231002X", true},
             {"11010519491231002x", true},
             {"110105194912310021", false},
             {"440524188001010014", true},
             {"440524188001010013", false},
             {"01010519491231002X", false}, // the first 17 must be >= 10^16
             {"1101051949123100AX", false},
             {"11010519491231002Y", false},
             {"999999194912310024", false},
             {"999999194912310025", true}, // province and date are not checked at 18
             // 15 characters: a number >= 10^14, a province code, a date of birth (19yy).
             {"110105491231002", true},
             {"910105491231002", true},
             {"190105491231002", false}, // province 19
             {"110105491331002", false}, // month 13
             {"110105490230002", false}, // 30 February
             {"110105000229002", false}, // 1900 was no leap year
             {"110105960229002", true},
             {"11010549123100x", false},
             {"011010549123100", false},
             // other lengths
             {"", false},
             {"1101051949123100", false},
         }) {
        EXPECT_EQ(RegularTools::CheckIDCard(c.id), c.expected) << c.id;
    }
}

TEST(RegularTools, GetShortNick) {
    struct Case {
        std::string nick;
        bool filter;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {"abcdefghij", false, "abcdefgh.."},
             {"abcdefghij", true, "abcdefghij"},
             {"abcdefgh", false, "abcdefgh"},
             {"陀螺陀螺a", false, "陀螺陀螺.."},
             {"陀螺陀螺a", true, "陀螺陀螺a"},
             {"a陀螺陀螺", false, "a陀螺陀.."},
             {" a b\tc\n", false, "abc"},
             {"ab~{}x", false, "ab~{}.."}, // units above 'z' weigh 2
             {"é😀ab", true, "ab"},         // outside the kept ranges, surrogates included
             {"\xff\xfe"
              "ab",
              true, "ab"},           // malformed bytes are dropped
             {"ab\xe9", true, "ab"}, // a truncated sequence at the end
             {"", false, ""},
         }) {
        EXPECT_EQ(RegularTools::GetShortNick(c.nick, c.filter), c.expected)
            << "'" << c.nick << "' filter " << c.filter;
    }
}
