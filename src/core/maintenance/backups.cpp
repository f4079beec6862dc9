// Backups, the external copy and restoring a copy.
#include "maintenance/backups.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "maintenance/office_copy.h"

namespace qv {
namespace {

// Messages for the commands below. They are converted to Windows-1255 bytes at compile time, which
// is the form UserInterface::ShowMessage takes.
constexpr std::string_view kBackupFailed = "אירעה שגיאה: פעולת הגיבוי נכשלה"_he;
constexpr std::string_view kSaveFailed = "אירעה שגיאה ופעולת השמירה נכשלה !!"_he;
constexpr std::string_view kProgramFolderRefused = "הפעולה נכשלה - לא ניתן לשמור בספריה זו!"_he;
constexpr std::string_view kAttention = "שים לב"_he;
constexpr std::string_view kAreYouSure = "האם אתה בטוח"_he;
constexpr std::string_view kNotADatabase =
    "הקובץ אינו בסיס נתונים תקין - הנתונים הקיימים לא שונו!"_he;
constexpr std::string_view kFailedCaption = "הפעולה נכשלה"_he;

// Puts the caller's progress function in place of the interface's for the life of the object,
// so that the copy, which reports to the interface, feeds it; everything else goes on through.
class ProgressScope final : public UserInterface {
 public:
  // With no progress function, nothing is installed and outer_ stays null. The overrides are then
  // never reached, because this object never becomes the interface.
  explicit ProgressScope(const ProgressFn& progress) : progress_(progress) {
    if (!progress_) return;
    outer_ = &UI();
    // Once installed, the copy's UI().Progress calls land in progress_, and every other call goes
    // on to outer_, the interface that was installed before.
    previous_ = SetUserInterface(this);
  }
  ~ProgressScope() override {
    // Hands back whatever SetUserInterface returned, so a silent interface before becomes the
    // silent one again. A scope that ends out of order would restore the wrong interface.
    if (outer_) SetUserInterface(previous_);
  }
  Answer ShowMessage(std::string_view caption, std::string_view text, BoxKind kind) override {
    return outer_->ShowMessage(caption, text, kind);
  }
  bool IsKeyDown(Key key) override { return outer_->IsKeyDown(key); }
  void BeginWait() override { outer_->BeginWait(); }
  void EndWait() override { outer_->EndWait(); }
  bool Progress(int64_t done, int64_t total) override { return progress_(done, total); }

 private:
  // Held by reference: the ProgressFn passed in, ctx.progress here, must outlive the scope.
  const ProgressFn& progress_;
  UserInterface* outer_ = nullptr;
  UserInterface* previous_ = nullptr;
};

std::string Hex8(std::time_t now) {
  // The time is cut to its low 32 bits and written as eight lower-case hex digits: a time of 255
  // gives "000000ff".
  return Format("%08x", static_cast<unsigned>(static_cast<uint32_t>(now)));
}

}  // namespace

// The one place that tells the office's server from the database file for copies: the server's
// rows travel through the interchange file, the file is copied as it is.
bool CopyDatabaseTo(const MaintenanceContext& ctx, const std::string& destination,
                    int busyTimeoutMs) {
  // The server's copy returns before any ProgressScope is made; only the file's copy runs inside
  // one.
  if (ctx.db.IsServer()) return WriteServerCopy(ctx, destination);
  ProgressScope scope(ctx.progress);
  return ctx.db.BackupTo(destination, busyTimeoutMs);
}

bool ReplaceDatabaseWith(const MaintenanceContext& ctx, const std::string& source) {
  if (!ctx.db.IsServer()) return ctx.db.ReplaceWith(source);
  // The file is checked before anything is loaded, so an unsound file leaves the server's tables
  // as they were.
  if (!IsSoundDatabase(source)) {
    AskUser(kFailedCaption, "%s", std::string(kNotADatabase).c_str());
    return false;
  }
  return LoadFileIntoServer(ctx, source, true);
}

std::string BackupPath(const std::string& folder, std::string_view prefix, std::time_t now) {
  // For example, folder "/data/Backups", prefix "UserBackup" and a time of 255 give
  // "/data/Backups/UserBackup_000000ff.db".
  return folder + "/" + std::string(prefix) + "_" + Hex8(now) + ".db";
}

std::string BackupWithPrefix(const MaintenanceContext& ctx, std::string_view prefix) {
  const std::string path = BackupPath(ctx.backupsDir, prefix, std::time(nullptr));
  if (!CopyDatabaseTo(ctx, path)) {
    // The failure is told here with an empty caption, so callers only need to test the returned
    // path for emptiness.
    UI().ShowMessage("", kBackupFailed, BoxKind::Plain);
    return {};
  }
  return path;
}

std::string ExternalBackupName(std::string_view prefix, std::time_t now) {
  return std::string(prefix) + "_" + Hex8(now) + ".db";
}

bool IsInProgramFolder(const std::string& chosenPath, const std::string& programDir) {
  // Normalizes lexically, without touching the disk, and drops trailing slashes but keeps a lone
  // "/".
  auto normal = [](const std::string& path) {
    std::string text = FsPath(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
  };
  const std::size_t slash = chosenPath.rfind('/');
  // The folder keeps its trailing slash, which normal removes again; a bare file name counts as
  // being in ".". For example, "/opt/prog/x.db" against "/opt/prog" gives "/opt/prog" on both
  // sides and true, while "/opt/prog/sub/x.db" gives false.
  const std::string folder = slash == std::string::npos ? "." : chosenPath.substr(0, slash + 1);
  return EqualsNoCase(normal(folder), normal(programDir));
}

std::string RemovableDriveFolder(const std::string& user, const std::string& root) {
  namespace fs = std::filesystem;
  // Without a user name, both candidate paths would name the media folders themselves, so nothing
  // is searched.
  if (user.empty()) return {};
  for (const char* base : {"/media/", "/run/media/"}) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder sets ec and yields no entries, so the next base is tried.
    for (const fs::directory_entry& entry : fs::directory_iterator(FsPath(root + base + user), ec))
      if (entry.is_directory(ec)) names.push_back(FromFsPath(entry.path()));
    // Plain files were skipped; min_element picks the smallest folder name by byte comparison.
    if (!names.empty()) return *std::min_element(names.begin(), names.end());
  }
  return {};
}

bool ExternalBackup(const MaintenanceContext& ctx, const std::string& chosenPath) {
  // An empty path returns false and tells the user nothing.
  if (chosenPath.empty()) return false;
  if (IsInProgramFolder(chosenPath, ctx.programDir)) {
    AskUser(kAttention, "%s", std::string(kProgramFolderRefused).c_str());
    return false;
  }
  if (!CopyDatabaseTo(ctx, chosenPath)) {
    AskUser("", "%s", std::string(kSaveFailed).c_str());
    return false;
  }
  return true;
}

bool ConfirmDestructive(DestructiveCommand command) {
  constexpr std::string_view kHoldKeys =
      "\r\n\r\nבמידה וכן - החזק את מקשים CTRL+SHIFT ואשר את הפעולה"_he;
  std::string_view question;
  switch (command) {
    case DestructiveCommand::RestoreFromBackups:
      question = "האם ברצונך לשחזר נתונים מספריית הגיבויים?"_he;
      break;
    case DestructiveCommand::ReplaceDataFile:
      question = "האם ברצונך להחליף את קובץ הנתונים הקיים?"_he;
      break;
    case DestructiveCommand::Rebuild:
      question = "האם ברצונך להתאים את בסיס הנתונים לגירסאת התוכנה החדשה ?"_he;
      break;
    case DestructiveCommand::RebuildFromFile:
      question =
          "פעולה זו מוחקת כליל (לאחר ביצוע גיבוי) את כל בסיס הנתונים\r\nבונה אותו מחדש, "
          "ומייבאת את תוכן הקובץ שתתבקש מיד לבחור\r\nהאם אתה בטוח שאתה מעוניין בפעולה זו ?"_he;
      break;
    case DestructiveCommand::ReplaceCurrentTable:
      question =
          "פעולה זו מוחקת ומחליפה את תוכן הטבלה הנוכחית בטבלה מהקובץ המיובא!\r\n\r\n"
          "האם אתה בטוח שאתה רוצה למחוק ולהחליף את תוכן הטבלה הנוכחית?!"_he;
      break;
  }
  const std::string text = std::string(question) + std::string(kHoldKeys);
  // No and Cancel both end here without a message. Only Yes goes on to the key check, which tells
  // the user when it fails.
  if (UI().ShowMessage(kAreYouSure, text, BoxKind::Question) != Answer::Yes) return false;
  return KeysHeldForAnswer(true);
}

std::string RestartArguments(const MaintenanceContext& ctx) {
  return ctx.debugMode ? "-debug" : "";
}

MaintenanceOutcome RestoreDatabaseFrom(const MaintenanceContext& ctx, const std::string& source,
                                       bool restartAfter) {
  MaintenanceOutcome outcome;
  // An empty source returns the default outcome: not ok, no restart and no backup path.
  if (source.empty()) return outcome;
  if (!IsSoundDatabase(source)) {
    AskUser(kFailedCaption, "%s", std::string(kNotADatabase).c_str());
    return outcome;
  }
  // The current data may be years of work: it is copied before anything replaces it.
  outcome.backupPath = BackupWithPrefix(ctx, backup_prefix::kBeforeRestore);
  // BackupWithPrefix has already told the user of the failure; the database stays untouched and no
  // restart is asked for.
  if (outcome.backupPath.empty()) return outcome;
  outcome.ok = ReplaceDatabaseWith(ctx, source);
  // Set from restartAfter whatever the replacement gave, so a failed replacement can still ask for
  // a restart.
  outcome.restartNeeded = restartAfter;
  return outcome;
}

}  // namespace qv
