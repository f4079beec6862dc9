// The maintenance menu's entries and its configuration tools.
#include "program/maintenance_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

// Separators are empty strings: users get two, at 7 and 11, and developers one at 31. The
// developer list is indexed by MaintCommand's value, so each command's number is its place in that
// list.
TEST(MaintenanceMenuTest, UsersSeeNineteenEntriesDevelopersThirtyFive) {
  const std::vector<std::string> user = MaintenanceMenuEntries(false);
  ASSERT_EQ(user.size(), 19u);
  EXPECT_EQ(std::count(user.begin(), user.end(), ""), 2);
  EXPECT_EQ(user[7], "");
  EXPECT_EQ(user[11], "");
  const std::vector<std::string> developer = MaintenanceMenuEntries(true);
  ASSERT_EQ(developer.size(), 35u);
  EXPECT_EQ(developer[static_cast<int>(MaintCommand::Browser)], "Browser");
  EXPECT_EQ(developer[static_cast<int>(MaintCommand::UnlockConfig)], "Unlock config");
  EXPECT_EQ(developer[31], "");
}

// Groups are split by blank lines. The first group keeps its number (7), and each later group
// takes the next one (3 becomes 8, 1 becomes 9). A lowercase "col" key is rewritten as "Col". The
// commented-out "//Col9" line and "Columns=2" stay untouched. Every output line ends in "\r\n",
// even where the input ended with "\n" or with none.
TEST(MaintenanceMenuTest, ColumnKeysAreRenumberedByGroups) {
  EXPECT_EQ(CorrectConfigNumerator("Col7_Name=a\r\n"
                                   "//Col9_Hidden=1\r\n"
                                   "col7_Type=text\r\n"
                                   "\r\n"
                                   "Col3_Name=b\n"
                                   "Col3_Disp=x_y\n"
                                   "Columns=2\n"
                                   "Col1_Name=c"),
            "Col7_Name=a\r\n"
            "//Col9_Hidden=1\r\n"
            "Col7_Type=text\r\n"
            "\r\n"
            "Col8_Name=b\r\n"
            "Col8_Disp=x_y\r\n"
            "Columns=2\r\n"
            "Col9_Name=c\r\n");
  // "Col" with a digit but "=" before "_" is no key line.
  EXPECT_EQ(CorrectConfigNumerator("Col1=a_b"), "Col1=a_b\r\n");
}

// Leading spaces are skipped and text after the digits is ignored. Empty input, another number, a
// non-digit first, or a number too long to hold are all refused.
TEST(MaintenanceMenuTest, UnlockNeedsTheAccessNumberFirst) {
  struct Case {
    const char* typed;
    bool accepted;
  } cases[] = {{"517093", true},  {"  517093abc", true}, {"", false},
               {"517094", false}, {"x517093", false},    {"99999999999999999999", false}};
  for (const Case& c : cases) EXPECT_EQ(UnlockAccepted(c.typed, 517093), c.accepted) << c.typed;
}

}  // namespace
}  // namespace qv
