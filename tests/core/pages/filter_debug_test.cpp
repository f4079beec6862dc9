// The "Debug filter" tool's text: a template tried on typed test values.
#include "pages/filter_debug.h"

#include <gtest/gtest.h>

#include "foundation/text_codec.h"

namespace qv {
namespace {

TEST(DebugFilter, ShowsTheConditionOfTheValuesOrWhatIsWrong) {
  const char* const kTemplate =
      "Name contains {שם פרטי} and (City = {עיר} or Eda = {עיר}) and "
      "Age between '1' and {מגיל, שנים}";
  struct Case {
    const char* templ;
    const char* inputs;
    std::vector<const char*> expected;  // lines or parts of lines of the result
  } cases[] = {
      // Titles with blanks, CR LF lines, a blank line and double quotes; a value with an
      // apostrophe reaches the condition stored-encoded, inside its own literal.
      {kTemplate,
       "שם פרטי 'כהן'\r\n\r\n  עיר \"בני ברק\"  \r\nמגיל 'ד'ור'",
       {"Tokens (19): Name | contains | {שם פרטי} | and | ( | City", "\n  column Name: {שם פרטי}\n",
        "\n  column Age: {מגיל}, second title שנים\n", "\n  value 'בני ברק' for {עיר}\n",
        "Condition:\n  (Name like '%כהן%' and (City = 'בני ברק' or Eda = 'בני ברק') and Age "
        "between '1' and 'ד^ור')\n"}},
      // No values: every condition goes.
      {kTemplate, "", {"Condition: none (every row)\nValues: none\n"}},
      {"Name = 'x'", " \n", {"Condition:\n  (Name = 'x')\n", "Inputs: none\n"}},
      // What cannot be read is reported by line, and no condition is shown.
      {kTemplate,
       "שם פרטי כהן\n'כהן'\nעיר 'בני ברק\nרחוב 'הרצל'",
       {"Error: line 1: expected a title and a value in quotes, as: שם 'כהן'\n"
        "Error: line 2: expected a title and a value in quotes, as: שם 'כהן'\n"
        "Error: line 3: expected a title and a value in quotes, as: שם 'כהן'\n"
        "Error: line 4: the template has no input {רחוב}\n"}},
      {"Name = {שם", "", {"Error: a '{' without its '}'\n"}},
      {"(a = {x} or b = {y}", "", {"Error: a '(' without its ')'\n"}},
      {"a = {x}) and b = 'it''s (so'", "", {"Error: a ')' without its '('\n"}},
      {"a = 'x", "", {"Error: a ' that is never closed\n"}},
      {"  ", "x 'y'", {"Error: the template is empty\n"}},
  };
  for (const Case& c : cases) {
    const std::string result =
        Cp1255ToUtf8(DebugFilterTemplate(Utf8ToCp1255(c.templ), Utf8ToCp1255(c.inputs)));
    for (const char* part : c.expected)
      EXPECT_NE(result.find(part), std::string::npos) << c.templ << "\n"
                                                      << c.inputs << "\n--\n"
                                                      << result;
    // Errors come alone: no half-built condition beside them.
    const bool error = std::string(c.expected[0]).rfind("Error:", 0) == 0;
    EXPECT_EQ(result.find("Condition") == std::string::npos, error) << result;
    EXPECT_EQ(result.rfind("Error:", 0) == 0, error) << result;
  }
}

}  // namespace
}  // namespace qv
