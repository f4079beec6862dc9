// The state of one run and its start-up.
#include "program/program.h"

#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "matchmaking/proposals.h"
#include "schema/config_check.h"
#include "schema/table_def.h"
#include "schema/view_def.h"
#include "values/column_types.h"

namespace qv {
namespace fs = std::filesystem;

namespace {

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(FsPath(path), ec);
}

void CreateFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directory(FsPath(path), ec);  // only the last level; a failure shows up later
}

uint32_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000);
}

bool IsCreatorChar(unsigned char c) {
  return (c >= 0xE0 && c <= 0xFA) || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '_';
}

// The user's home folder (UTF-8): $HOME, else the account's; empty when neither names one.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  return home ? home : "";
}

// The desktop's folder of settings (UTF-8): $XDG_CONFIG_HOME when absolute (a relative one is
// to be ignored), else ~/.config.
std::string ConfigHome(const std::string& home) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  return configHome && *configHome == '/' ? std::string(configHome) : home + "/.config";
}

// The folder holding path (Windows-1255, '/' separators), or empty at the top.
std::string ParentFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : folder.substr(0, slash);
}

}  // namespace

ProgramFolders FindProgramFolders(const std::string& given, const std::string& exeFolder,
                                  const std::string& userConfigFolder) {
  ProgramFolders found;
  if (!userConfigFolder.empty()) found.userConfigPath = Join(userConfigFolder, kMainConfigFile);
  const auto inFolder = [&](const std::string& folder) {
    found.programDir = folder;
    found.mainConfigPath = Join(folder, kMainConfigFile);
    return found;
  };
  if (!given.empty()) return inFolder(given);
  if (Exists(Join(exeFolder, kMainConfigFile))) return inFolder(exeFolder);
  // <prefix>/bin/quorvane finds <prefix>/share/quorvane, wherever the prefix is.
  const std::string prefix = ParentFolder(exeFolder);
  const std::string installed = (prefix == "/" ? "" : prefix) + "/share/quorvane";
  std::error_code ec;
  if (prefix.empty() || !fs::is_directory(FsPath(installed), ec)) return inFolder(exeFolder);
  inFolder(installed);
  found.installed = true;
  if (!found.userConfigPath.empty() && Exists(found.userConfigPath))
    found.mainConfigPath = found.userConfigPath;
  return found;
}

std::string UserConfigFolder() {
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return PathToCp1255(ConfigHome(home) + "/quorvane").value_or("");
}

std::optional<std::string> UserDirsEntry(std::string_view line, std::string_view name,
                                         const std::string& home) {
  auto skipBlanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (!line.starts_with(name)) return std::nullopt;
  line.remove_prefix(name.size());
  skipBlanks();
  if (!line.starts_with('=')) return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  const std::size_t close = line.rfind('"');
  if (!line.starts_with('"') || close == 0) return std::nullopt;
  line = line.substr(1, close - 1);
  // The value is written as the shell reads it between double quotes: a backslash keeps the
  // character after it.
  std::string value;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  std::string path;
  if (line.starts_with("$HOME") && (value.size() == 5 || value[5] == '/')) {
    path = home + value.substr(5);
  } else if (value.starts_with('/')) {
    path = value;
  } else {
    return std::nullopt;  // a relative path is not allowed there
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string DocumentsFolder() {
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg)
    return PathToCp1255(xdg).value_or("");
  const std::string home = HomeFolder();
  if (home.empty()) return {};

  // The desktop keeps its folders in user-dirs.dirs; the last entry for a folder counts, as
  // when the shell reads the file.
  std::string folder = home + "/Documents";
  std::ifstream file(ConfigHome(home) + "/user-dirs.dirs", std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto path = UserDirsEntry(line, "XDG_DOCUMENTS_DIR", home)) folder = std::move(*path);
  }
  return PathToCp1255(folder).value_or("");
}

std::string ParseDatabaseOption(const std::string& commandLine) {
  const std::size_t at = commandLine.find("-n");
  if (at == std::string::npos) return {};
  std::size_t start = at + 2;
  while (start < commandLine.size() && commandLine[start] == ' ') ++start;  // "-n name" too
  if (start >= commandLine.size()) return {};
  const std::size_t end = commandLine.find_first_of(" -", start + 1);
  return commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string BuildCreatorStamp(const std::string& userName, uint32_t tickMs, uint32_t seconds) {
  std::string name = userName.substr(0, 256);
  for (char& c : name)
    if (!IsCreatorChar(static_cast<unsigned char>(c))) c = '_';
  std::string stamp = Format("%s-%08x-%08x", name.c_str(), tickMs, seconds);
  for (char& c : stamp)
    if (c == '\'' || c == '"') c = '_';
  return stamp;
}

std::string LoginName() {
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return Utf8ToCp1255(pw->pw_name);
  if (const char* user = std::getenv("USER")) return Utf8ToCp1255(user);
  return "user";
}

std::optional<std::string> ExecutableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return PathToCp1255((ec ? fs::current_path(ec) : exe.parent_path()).string());
}

void Program::Run(const ProgramOptions& options) {
  // 1-3: the program folder and the main configuration.
  std::string exeFolder;
  if (options.programDir.empty()) {
    exeFolder = ExecutableFolder().value_or("");
    if (exeFolder.empty()) {
      AskUser("", "%s",
              "ERROR: the name of the program's folder holds characters that cannot be shown in "
              "Hebrew text. Move the program to a folder named with Hebrew or Latin letters "
              "only!");
    }
  }
  ProgramFolders folders = FindProgramFolders(options.programDir, exeFolder, UserConfigFolder());
  programDir = std::move(folders.programDir);
  mainConfigPath = std::move(folders.mainConfigPath);
  userConfigPath = std::move(folders.userConfigPath);
  installedProgramDir = folders.installed;
  LoadMainConfiguration();

  // 4: the data folder, or the program folder when there is no documents folder.
  if (options.dataDir) {
    dataDir = *options.dataDir;
    std::error_code ec;
    fs::create_directories(FsPath(dataDir), ec);
  } else if (const std::string documents = DocumentsFolder(); !documents.empty()) {
    dataDir = Join(documents, general.projectName);
    // A fresh account may have no documents folder yet: create it with the data folder.
    std::error_code ec;
    fs::create_directories(FsPath(dataDir), ec);
    if (!fs::is_directory(FsPath(dataDir), ec)) dataDir = programDir;
  } else {
    dataDir = programDir;
  }
  tempDir = Join(dataDir, "temp");
  CreateFolder(tempDir);
  lastComplexQueryPath = Join(dataDir, "LastComplexQuery.cfg");

  // 5: debug mode and the pictures.
  debugMode = Exists(Join(programDir, "debug.txt")) ||
              options.commandLine.find("-debug") != std::string::npos ||
              options.controlAndShiftHeld;
  picsDir = Join(programDir, "Pics");

  // 6-7: runtime settings, debug keys, the user's folders.
  runtimeConfigPath = Join(dataDir, "RuntimeConfig.cfg");
  runtime.Load(runtimeConfigPath);
  ReadDebugSettings();
  backupsDir = Join(dataDir, "Backups");
  userPicsDir = Join(dataDir, "UserPics");
  CreateFolder(backupsDir);
  CreateFolder(userPicsDir);

  // 8-10: the database path (or the office's server), the browser, the creator stamp.
  nName = options.dbName ? *options.dbName : ParseDatabaseOption(options.commandLine);
  serverConnection = ChooseServer(options);
  // An office's first start makes the tables on its server: no file is copied for it.
  if (serverConnection.empty()) ChooseDatabasePath();
  sqliteBrowserDir = Join(programDir, "SqliteBrowser");
  sqliteBrowserPath = Join(sqliteBrowserDir, "SQLite Database Browser 2.0 b1.exe");
  creator = BuildCreatorStamp(LoginName(), MonotonicMs(), static_cast<uint32_t>(time(nullptr)));

  // 12-13: the database and its tables.
  OpenDatabase();

  // 15: the remembered state.
  ReadRuntimeSettings();
  SetShowHebrewDates(settings.hebrewDate != 0);

  // 18: import-order files.
  CopyImportOrderFiles();
}

void Program::LoadMainConfiguration() {
  config.SetLockKey(kMainConfigLockKey);
  config.Load(mainConfigPath);
  // What exceeds a capacity is not read, and each such count is told once, at start-up and on
  // every reload.
  std::vector<std::string> errors = ConfigurationErrors(config);
  if (std::string line = CountError(config, "PairsAlreadyProcessedValues", "size",
                                    kMaxAlreadyProcessed, "statuses");
      !line.empty())
    errors.push_back(std::move(line));
  TellConfigurationErrors(errors);

  // The printable reports view is appended after the configured views, in memory only.
  const int n = config.GetCount("General", "ViewsSize", ViewDef::kMaxViews);
  reportsViewIndex = n;
  reportsViewSection = Format("View_%d", n);
  config.SetInt("General", "ViewsSize", n + 1);
  config.SetString(reportsViewSection, "Name", "דוחות להדפסה"_he);
  config.SetString(reportsViewSection, "ViewId", "ViewReportsForPrint");
  config.SetString(reportsViewSection, "Type", "22");
  config.SetString(reportsViewSection, "VisibleOnMenu", "0");
  ReadGeneralSettings();
  ReadDebugSettings();
}

void Program::ReadGeneralSettings() {
  GeneralSettings g;
  auto text = [&](const char* key, std::string def) {
    return config.GetString("General", key, def);
  };
  auto number = [&](const char* section, const char* key, const char* def) {
    return config.GetInt(section, key, def);
  };
  g.projectName = text("ProjectName", g.projectName);
  g.displayProjectName = text("DisplayProjectName", g.displayProjectName);
  g.dbaseFileName = text("DbaseFileName", g.dbaseFileName);
  g.zemMode = number("General", "ZemMode", "0");
  g.useImmediateFilterAsDefault = number("General", "UseImmediateFilterAsDefault", "1");
  g.loadEveryPageOneTimeOnly = number("General", "LoadEveryPageOneTimeOnly", "1");
  g.useCheckboxes = number("General", "UseCheckboxes", "0");
  g.refreshOnlyCurrentViewWhenPressRefresh =
      number("General", "RefreshOnlyCurrentViewWhenPressRefresh", "0");
  g.specialApplicationType = text("SpecialApplicationType", "");
  g.addThinkAboutMeButton = number("General", "AddThinkAboutMeButton", "0");
  g.busyStatesForFindIdles = text("BusyStatesForFindIdles", "");
  g.viewsSize = ViewCount(config);  // the counts as the readers hold them
  g.tablesCount = TableCount(config);
  g.whatToDoDlgTitle = text("WhatToDoDlgTitle", "");
  g.externalBackupFilePrefix = text("ExternalBakcupFilePrefix", g.externalBackupFilePrefix);
  g.busyTimeoutMs = std::max(
      number("General", "BusyTimeoutMs", std::to_string(Dbase::kDefaultBusyTimeoutMs).c_str()), 0);

  const int size = config.GetCount("PairsAlreadyProcessedValues", "size", kMaxAlreadyProcessed);
  g.findSubstringsToo = number("PairsAlreadyProcessedValues", "FindSubstringsToo", "0") != 0;
  for (int i = 0; i < size; ++i) {
    std::string status = config.GetString("PairsAlreadyProcessedValues", Format("Status%d", i));
    if (!status.empty()) g.alreadyProcessed.push_back(std::move(status));
  }

  general = std::move(g);
  // Every connection of the run waits as long for another program, the open one included.
  Dbase::SetDefaultBusyTimeout(general.busyTimeoutMs);
  db.SetBusyTimeout(general.busyTimeoutMs);
}

void Program::ReadDebugSettings() {
  auto number = [&](const char* key) { return debugMode ? config.GetInt("Debug", key, "0") : 0; };
  general.debugMenu = number("DebugMenu");
  general.locateDbaseOnBasePath = number("LocateDbaseOnBasePath");
  general.addSqlPageAtStart = number("AddSqlPageAtStart");
  general.showUnvisibleViewsOnMainMenu = number("ShowUnvisibleViewsOnMainMenu");
  // A setting, not a number built into the program; read in any mode, as unlocking is offered
  // only in debug mode anyway.
  general.unlockAccessNumber = config.GetInt("Debug", "UnlockAccessNumber", "517093");
}

void Program::ReloadConfiguration() {
  LoadMainConfiguration();
}

bool Program::ReadsInstalledConfig() const {
  return installedProgramDir && mainConfigPath == Join(programDir, kMainConfigFile);
}

bool Program::PrepareConfigForChange() {
  if (!ReadsInstalledConfig()) return true;
  if (userConfigPath.empty()) {
    AskUser("", "%s",
            Format(std::string("קובץ ההגדרות %s הותקן עם התכנית ואין לשנות אותו.\r\n"
                               "לא נמצאה תיקיית בית לעותק משלך!"_he)
                       .c_str(),
                   mainConfigPath.c_str())
                .c_str());
    return false;
  }
  const std::string question =
      Format(std::string("קובץ ההגדרות %s הותקן עם התכנית ואין לשנות אותו.\r\n\r\n"
                         "ליצור עותק משלך בקובץ %s ולשנות אותו?\r\n"
                         "התכנית קוראת את העותק שלך לפני הקובץ המותקן."_he)
                 .c_str(),
             mainConfigPath.c_str(), userConfigPath.c_str());
  if (UI().ShowMessage("", question, BoxKind::Question) != Answer::Yes) return false;
  const fs::path target = FsPath(userConfigPath);
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  // Renamed into place: a copy cut short never becomes the configuration the program reads.
  const fs::path temp = CopyToTempBeside(FsPath(mainConfigPath), target);
  if (temp.empty() || std::rename(temp.c_str(), target.c_str()) != 0) {
    if (!temp.empty()) ::unlink(temp.c_str());
    AskUser("", "%s",
            Format(std::string("לא ניתן ליצור את הקובץ %s!"_he).c_str(), userConfigPath.c_str())
                .c_str());
    return false;
  }
  SyncFolderOf(userConfigPath);
  mainConfigPath = userConfigPath;
  return true;
}

void Program::ReadRuntimeSettings() {
  RuntimeSettings s;
  auto number = [&](const char* key, const char* def) {
    return runtime.GetInt("General", key, def);
  };
  s.location = runtime.GetRect("General", "Location", "0,0,0,0");
  s.maximized = number("Maximized", "0");
  s.verticalMenu = number("VerticalMenu", "1");
  s.hebrewDate = number("HebrewDate", "1");
  s.heightFromAddition = number("HeightFromAddition", "0");
  s.heightToAddition = number("HeightToAddition", "0");
  s.ageFromAddition = number("AgeFromAddition", "0");
  s.ageToAddition = number("AgeToAddition", "0");
  s.tshuvaAgeFromAddition = number("TshuvaAgeFromAddition", "0");
  s.tshuvaAgeToAddition = number("TshuvaAgeToAddition", "0");
  s.zoomZoom = number("ZoomZoom", "100");
  s.ignoreDisableOnEmptyFieldRecom = number("IgnoreDisableOnEmptyFieldRecom", "1");
  settings = s;
}

void Program::SaveRuntimeSettings() {
  const RuntimeSettings& s = settings;
  runtime.SetString(
      "General", "Location",
      Format("%d,%d,%d,%d", s.location.left, s.location.top, s.location.right, s.location.bottom));
  runtime.SetInt("General", "Maximized", s.maximized);
  runtime.SetInt("General", "VerticalMenu", s.verticalMenu);
  runtime.SetInt("General", "HebrewDate", s.hebrewDate);
  runtime.SetInt("General", "HeightFromAddition", s.heightFromAddition);
  runtime.SetInt("General", "HeightToAddition", s.heightToAddition);
  runtime.SetInt("General", "AgeFromAddition", s.ageFromAddition);
  runtime.SetInt("General", "AgeToAddition", s.ageToAddition);
  runtime.SetInt("General", "TshuvaAgeFromAddition", s.tshuvaAgeFromAddition);
  runtime.SetInt("General", "TshuvaAgeToAddition", s.tshuvaAgeToAddition);
  runtime.SetInt("General", "ZoomZoom", s.zoomZoom);
  runtime.SetInt("General", "IgnoreDisableOnEmptyFieldRecom", s.ignoreDisableOnEmptyFieldRecom);
  runtime.Write(runtimeConfigPath);
}

void Program::ChooseDatabasePath() {
  const std::string name = nName.empty() ? general.dbaseFileName : nName;
  shippedCopyFailed_ = false;
  if (debugMode && general.locateDbaseOnBasePath) {
    dbasePath = Join(programDir, name);
    return;
  }
  dbasePath = Join(dataDir, name);
  // A first copy, a restore or a rebuild killed half way left its temporary in the data folder.
  const fs::path target = FsPath(dbasePath);
  RemoveStaleTempsBeside(target);
  const std::string shipped = Join(programDir, name);
  if (!Exists(dbasePath) && dataDir != programDir && Exists(shipped)) {
    // Copied beside the target and renamed: a copy cut short (a full disk) leaves no database
    // file, so the next start copies again instead of opening a truncated one. Opening would
    // create an empty database in its place, so this run goes on without one.
    const fs::path temp = CopyToTempBeside(FsPath(shipped), target);
    if (temp.empty() || std::rename(temp.c_str(), target.c_str()) != 0) {
      if (!temp.empty()) ::unlink(temp.c_str());
      shippedCopyFailed_ = true;
      AskUser("", "%s", std::string("התגלתה בעיה בהעתקת בסיס הנתונים"_he).c_str());
    } else {
      SyncFolderOf(dbasePath);
    }
  }
}

std::string Program::ChooseServer(const ProgramOptions& options) const {
  if (options.server) return *options.server;
  if (const char* env = std::getenv("QUORVANE_SERVER"); env && *env) return Utf8ToCp1255(env);
  return runtime.GetString("General", "DatabaseServer", "");
}

void Program::OpenDatabase() {
  if (!serverConnection.empty()) {
    // A failed login was told with the server's reason; the run goes on without a database.
    if (db.OpenServer(serverConnection)) CreateAllTables(config, db);
    return;
  }
  // A database another program holds, or a file that is not one, gets one message naming the
  // cause instead of a failure for every table.
  if (shippedCopyFailed_) return;
  if (!db.Open(dbasePath))
    AskUser("", "WARNING: Fail to open dbase '%s'!", dbasePath.c_str());
  else if (ReportUnusableDatabase())
    CreateAllTables(config, db);
}

std::string Program::DatabaseName() const {
  if (serverConnection.empty()) return dbasePath;
  return db.IsServer() ? db.ServerName() : ConnectionWithoutPassword(serverConnection);
}

bool Program::ReportUnusableDatabase() {
  const int rc = db.CheckUsable();
  if (rc == SQLITE_OK) return true;
  std::string text;
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    text = Format(std::string("בסיס הנתונים '%s' נעול בידי תכנית אחרת.\r\n"
                              "סגור את התכנית האחרת והפעל את התכנית מחדש!"_he)
                      .c_str(),
                  dbasePath.c_str());
  } else if (rc == SQLITE_NOTADB) {
    text = Format(std::string("הקובץ '%s' אינו בסיס נתונים.\r\n"
                              "מומלץ לשחזר אותו מספריית הגיבויים!"_he)
                      .c_str(),
                  dbasePath.c_str());
  } else {
    text = Format(std::string("לא ניתן לקרוא את בסיס הנתונים '%s':\r\n%s"_he).c_str(),
                  dbasePath.c_str(), sqlite3_errstr(rc));
  }
  UI().ShowMessage("", text, BoxKind::Information);
  return false;
}

void Program::CopyImportOrderFiles() {
  if (dataDir == programDir) return;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(FsPath(programDir), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("import_order_") || name.find('.', 13) == std::string::npos) continue;
    std::error_code copyError;
    fs::copy_file(entry.path(), FsPath(dataDir) / name, fs::copy_options::skip_existing, copyError);
  }
}

bool Program::IsAlreadyProcessed(const std::string& status) const {
  return IsProcessedStatus(status, general.alreadyProcessed, general.findSubstringsToo);
}

std::string Program::WindowTitle() const {
  if (nName.empty()) return general.displayProjectName;
  return Format("%s - <<<<<<<<< %s >>>>>>>>>>", general.displayProjectName.c_str(), nName.c_str());
}

Rgb Program::BackgroundColour() const {
  return nName.empty() ? Rgb{220, 231, 245} : Rgb{192, 201, 215};
}

}  // namespace qv
