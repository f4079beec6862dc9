// The "Debug filter" tool: what a filter template makes of test values, shown as text, so that
// whoever writes a view's template can try it without opening the view.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Evaluates templateText (a view's Filter text) with the values of inputsText: one input a
// line, its title and then its value in apostrophes or double quotes (שם 'כהן'); blank lines
// are skipped. Returns the condition BuildFilterCondition makes of them ("none" when every
// condition lost its value), the values as the condition receives them, and the template's
// inputs and tokens; or, for a template or input line that cannot be read, one "Error:" line
// for each fault and nothing else. Text in and out is Windows-1255, lines end with "\n".
std::string DebugFilterTemplate(std::string_view templateText, std::string_view inputsText);

}  // namespace qv
