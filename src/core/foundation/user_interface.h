// The one door from the core to the user: messages, questions, key state, wait cursor, progress.
// The program implements it with Qt, the command-line tool with the terminal, tests with a fake.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class Answer { Yes, No, Cancel, Ok };

// How a message is shown: a Yes/No/Cancel question, an information box, or a plain box.
enum class BoxKind { Question, Information, Plain };

enum class Key { Control, Shift, F10 };

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // Shows text (Windows-1255) with its caption, right to left; returns the button pressed.
  virtual Answer ShowMessage(std::string_view caption, std::string_view text, BoxKind kind) = 0;
  // Whether the key is held down at this moment.
  virtual bool IsKeyDown(Key) { return false; }
  virtual void BeginWait() {}
  virtual void EndWait() {}
  // Progress of a long operation: done out of total units. Returns false to ask for a stop.
  virtual bool Progress(int64_t /*done*/, int64_t /*total*/) { return true; }
};

// The installed interface; a silent one that answers No until the program installs its own.
UserInterface& UI();
// Installs ui (not owned; nullptr restores the silent one). Returns the previous interface.
UserInterface* SetUserInterface(UserInterface* ui);

// Fills the printf-style format (Windows-1255) and shows it with caption: a question when the
// text holds "?", an information box when it holds "!", else a plain box. True only on Yes.
bool AskUser(std::string_view caption, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// For a command that asks for keys held while its question is answered: whether Control (and
// Shift when withShift) is down now, as the answer has just been given. When not, the user is
// told the command was not carried out for want of the keys.
bool KeysHeldForAnswer(bool withShift);

// Wait cursor for the life of the object.
class WaitCursor {
 public:
  WaitCursor() { UI().BeginWait(); }
  ~WaitCursor() { UI().EndWait(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace qv
