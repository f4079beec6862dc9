// The state of one run, shared by the program and the command-line tool, and the start-up that
// fills it: folders, configuration, general and runtime settings, debug mode, the creator stamp,
// the database and its tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/vocabulary.h"

namespace qv {

// Status%d keys of PairsAlreadyProcessedValues read: Status0 to Status255.
inline constexpr int kMaxAlreadyProcessed = 256;

// The options of sections General, PairsAlreadyProcessedValues and Debug of the main
// configuration. Debug keys read as 0 outside debug mode.
struct GeneralSettings {
  std::string projectName = "Quorvane";
  std::string displayProjectName = "Quorvane";
  std::string dbaseFileName = "dbase.db";
  int zemMode = 0;
  int useImmediateFilterAsDefault = 1;
  int loadEveryPageOneTimeOnly = 1;
  int useCheckboxes = 0;
  int refreshOnlyCurrentViewWhenPressRefresh = 0;
  std::string specialApplicationType;
  int addThinkAboutMeButton = 0;
  std::string busyStatesForFindIdles;
  int viewsSize = 0;
  int tablesCount = 0;
  std::string whatToDoDlgTitle;
  std::string externalBackupFilePrefix = "dbase_backup";
  // How long a statement waits for another program's lock on the database before it fails.
  int busyTimeoutMs = Dbase::kDefaultBusyTimeoutMs;
  // Proposal statuses that count as already processed (at most 256, none empty).
  std::vector<std::string> alreadyProcessed;
  bool findSubstringsToo = false;
  int debugMenu = 0;
  // The number that unlocks a locked configuration from the maintenance menu ([Debug]
  // UnlockAccessNumber).
  int unlockAccessNumber = 517093;
  int locateDbaseOnBasePath = 0;
  int addSqlPageAtStart = 0;
  int showUnvisibleViewsOnMainMenu = 0;

  bool IsMatchmaking() const { return specialApplicationType == words::kMatchmakingApplication; }
};

// Remembered window and option state of RuntimeConfig.cfg, section General.
struct RuntimeSettings {
  Rect location;
  int maximized = 0;
  int verticalMenu = 1;
  int hebrewDate = 1;
  int heightFromAddition = 0, heightToAddition = 0;
  int ageFromAddition = 0, ageToAddition = 0;
  int tshuvaAgeFromAddition = 0, tshuvaAgeToAddition = 0;
  int zoomZoom = 100;
  int ignoreDisableOnEmptyFieldRecom = 1;
};

// The main configuration's file name, in the program folder and in the user's own copy.
inline constexpr const char* kMainConfigFile = "QuorvaneConfig.txt";

// Where a run finds the files the program ships and the configuration it reads.
struct ProgramFolders {
  std::string programDir;      // the configuration, pictures, HTML pages, tips and scripts
  std::string mainConfigPath;  // the configuration the run reads
  // The user's own copy of the configuration: read first by an installed program, and where
  // the commands that change the configuration tell the user to put one. Empty without a home.
  std::string userConfigPath;
  // The program folder is the one a package installed: the program never changes its files.
  bool installed = false;
};

// The program folder of a run and the configuration it reads, first found of:
//  - the folder given on the command line (--program-dir), with its own configuration;
//  - the executable's folder when a configuration lies beside the program (a build folder, or
//    a program folder copied anywhere), with that configuration;
//  - the installed folder <prefix>/share/quorvane beside <prefix>/bin, when it exists: the
//    user's copy (userConfigFolder/QuorvaneConfig.txt) when there is one, else the installed
//    configuration;
//  - the executable's folder (the program then starts with the default configuration).
// Paths are Windows-1255.
ProgramFolders FindProgramFolders(const std::string& given, const std::string& exeFolder,
                                  const std::string& userConfigFolder);
// The folder of the user's own configuration: $XDG_CONFIG_HOME/quorvane when that variable
// holds an absolute path, else ~/.config/quorvane. Empty when there is no home or the path holds
// characters Windows-1255 lacks.
std::string UserConfigFolder();

struct ProgramOptions {
  std::string programDir;              // the folder of QuorvaneConfig.txt and the pictures
  std::optional<std::string> dataDir;  // replaces the documents-folder rule when given
  std::string commandLine;             // searched for -debug and -n
  std::optional<std::string> dbName;   // the database file named directly (the tool's -n)
  // The office's server (a libpq connection string or URI), named directly (the tool's
  // --server); before QUORVANE_SERVER and [General] DatabaseServer of the runtime settings.
  std::optional<std::string> server;
  bool controlAndShiftHeld = false;  // the program reads the keys at start; the tool never
};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// One run of the program or the tool: its folders, configuration, settings and database.
class Program {
 public:
  // Runs the whole start-up sequence. Never fails: problems are told to the user and start-up
  // goes on with defaults, as the program must open even with no usable data.
  void Run(const ProgramOptions& options);

  // Re-reads the main configuration and the general settings (the reload command).
  void ReloadConfiguration();
  // Writes the runtime settings back to RuntimeConfig.cfg; a failure is ignored.
  void SaveRuntimeSettings();

  // True when the configuration the run reads is the installed one, which the commands that
  // change the configuration must leave alone (the package owns it) for the user's copy.
  bool ReadsInstalledConfig() const;
  // Before a command changes the configuration: when the run reads the installed one, asks to
  // copy it to the user's copy (making its folder) and reads that copy from then on. True when
  // the configuration the run now reads may be changed; false when the user said no or the copy
  // could not be made (told).
  bool PrepareConfigForChange();

  // A status counts as already processed when it equals a listed value (ASCII case ignored),
  // or, with FindSubstringsToo, contains one.
  bool IsAlreadyProcessed(const std::string& status) const;
  std::string WindowTitle() const;
  // The database as the user is shown it: the file's path, or the server as host/dbname (the
  // connection without its password while it is not open).
  std::string DatabaseName() const;
  Rgb BackgroundColour() const;

  // Folders and paths, Windows-1255.
  std::string programDir, dataDir, tempDir, backupsDir, userPicsDir, picsDir;
  std::string mainConfigPath, runtimeConfigPath, lastComplexQueryPath, dbasePath;
  std::string userConfigPath;  // the user's own configuration (see FindProgramFolders)
  bool installedProgramDir = false;
  std::string sqliteBrowserDir, sqliteBrowserPath;

  ConfigFile config;   // the main configuration, changed only in memory
  ConfigFile runtime;  // RuntimeConfig.cfg
  Dbase db;
  GeneralSettings general;
  RuntimeSettings settings;
  // Recommendations by this side's wishes only: set in the recommendation settings and kept
  // until the run ends, never saved.
  bool oneDirectionalRecom = false;
  // The "what does the other think of me" switch: the zoom panels mark a person's values by the
  // wishes of the person selected in the partner view. Kept until the run ends, never saved.
  bool preferenceMarks = false;
  bool debugMode = false;
  std::string nName;  // the -n database name, empty when not given
  // The office's server this run works on; empty for the database file.
  std::string serverConnection;
  std::string creator;
  int reportsViewIndex = -1;
  std::string reportsViewSection;

 private:
  void LoadMainConfiguration();
  void ReadGeneralSettings();
  void ReadDebugSettings();  // all 0 outside debug mode
  void ReadRuntimeSettings();
  void ChooseDatabasePath();
  // The server of --server, QUORVANE_SERVER or the runtime settings, in that order; empty for
  // none.
  std::string ChooseServer(const ProgramOptions& options) const;
  // Opens the database (file or server) and makes the configured tables it lacks.
  void OpenDatabase();
  // True when the open database can be read; otherwise tells the user why not, once.
  bool ReportUnusableDatabase();
  void CopyImportOrderFiles();

  bool shippedCopyFailed_ = false;  // no database this run: opening would create an empty one
};

// The documents folder: $XDG_DOCUMENTS_DIR, else the folder the desktop names in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else ~/Documents. A desktop
// that sets it to $HOME alone has no documents folder of its own: its tools then use the home
// folder, and so do we. Empty when there is no home or the path holds characters
// Windows-1255 lacks.
std::string DocumentsFolder();
// The path a line of user-dirs.dirs gives the folder variable name (XDG_DOCUMENTS_DIR=
// "$HOME/name" or "/absolute/path", UTF-8), or nullopt when the line sets something else or
// is not of that form.
std::optional<std::string> UserDirsEntry(std::string_view line, std::string_view name,
                                         const std::string& home);
// The -n database name in a command-line text, or empty.
std::string ParseDatabaseOption(const std::string& commandLine);
// The identity stored with every new record: cleaned user name, start tick and time, in hex.
std::string BuildCreatorStamp(const std::string& userName, uint32_t tickMs, uint32_t seconds);
// The login name of the user running the program, Windows-1255.
std::string LoginName();
// The folder holding the running executable; nullopt when its path holds characters
// Windows-1255 lacks.
std::optional<std::string> ExecutableFolder();

}  // namespace qv
