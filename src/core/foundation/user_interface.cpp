// The installed user interface and the shared message function.
#include "foundation/user_interface.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"

namespace qv {
namespace {

// Installed until the program sets its own interface. It shows nothing, answers No to a question,
// so AskUser gives false, and answers Ok to any other box.
class SilentInterface final : public UserInterface {
 public:
  Answer ShowMessage(std::string_view, std::string_view, BoxKind kind) override {
    return kind == BoxKind::Question ? Answer::No : Answer::Ok;
  }
};

SilentInterface silent;
UserInterface* installed = &silent;

}  // namespace

UserInterface& UI() {
  return *installed;
}

UserInterface* SetUserInterface(UserInterface* ui) {
  // The silent interface is never handed out: nullptr is returned instead, and passing that back
  // restores the silent one.
  UserInterface* previous = installed == &silent ? nullptr : installed;
  installed = ui ? ui : &silent;
  return previous;
}

bool AskUser(std::string_view caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = VFormat(format, args);
  va_end(args);
  // '?' is tested first, so a text holding both marks is shown as a question.
  const BoxKind kind = text.find('?') != std::string::npos   ? BoxKind::Question
                       : text.find('!') != std::string::npos ? BoxKind::Information
                                                             : BoxKind::Plain;
  return UI().ShowMessage(caption, text, kind) == Answer::Yes;
}

bool KeysHeldForAnswer(bool withShift) {
  // Read as the answer is given: a slip of the mouse on Yes is not enough.
  if (UI().IsKeyDown(Key::Control) && (!withShift || UI().IsKeyDown(Key::Shift))) return true;
  UI().ShowMessage("שים לב"_he, "הפעולה לא בוצעה עקב אי לחיצה על המקשים שפורטו"_he, BoxKind::Plain);
  return false;
}

}  // namespace qv
