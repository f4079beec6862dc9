// The maintenance operations' view of a run: its database, configuration and folders.
#pragma once

#include "maintenance/backups.h"
#include "program/program.h"

namespace qv {

inline MaintenanceContext MaintenanceContextOf(Program& app, ProgressFn progress = {}) {
  return MaintenanceContext{app.db,         app.config,  app.backupsDir, app.tempDir,
                            app.programDir, app.creator, app.debugMode,  std::move(progress)};
}

}  // namespace qv
