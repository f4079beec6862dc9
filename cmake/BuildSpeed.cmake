# A fresh build in less processor time: precompiled headers for the standard library, Qt and
# GoogleTest headers, and unity builds (a few sources compiled as one, in the groups of
# UnityGroups.cmake). Neither changes a flag or a warning; QV_UNITY_BUILD=OFF compiles every
# source alone again, as a check that each one includes what it uses.
option(QV_UNITY_BUILD "Compile the sources in the unity groups of cmake/UnityGroups.cmake" ON)

# Gives the listed sources of target one unity group.
function(qv_unity_group target group)
  if(QV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set_source_files_properties(${ARGN} PROPERTIES UNITY_GROUP ${group})
  endif()
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/UnityGroups.cmake)

# One precompiled header serves every target compiled with the same flags and definitions (GCC
# refuses it otherwise): the core's layers and tools share one, the Qt windows one, the tests
# of the core and their support one, the window tests their own.
set(QV_PCH_STD <algorithm> <array> <cstdint> <cstdio> <filesystem> <functional> <map> <memory>
               <optional> <string> <string_view> <utility> <vector>)
set(QV_PCH_QT <QAbstractButton> <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog>
              <QElapsedTimer> <QHBoxLayout> <QHeaderView> <QImage> <QKeyEvent> <QLabel>
              <QLineEdit> <QMouseEvent> <QPainter> <QPlainTextEdit> <QPushButton> <QString>
              <QTableView> <QTextDocument> <QTimer> <QVBoxLayout> <QWidget>)

target_precompile_headers(qv_foundation PRIVATE ${QV_PCH_STD})
foreach(target qv_values qv_schema qv_pages qv_records qv_matchmaking qv_maintenance qv_program
               quorvane_demo)
  target_precompile_headers(${target} REUSE_FROM qv_foundation)
endforeach()

target_precompile_headers(quorvane_ui PRIVATE ${QV_PCH_STD} ${QV_PCH_QT})

target_precompile_headers(qv_test_support PRIVATE ${QV_PCH_STD} <gtest/gtest.h>)
target_precompile_headers(core_tests REUSE_FROM qv_test_support)

if(TARGET ui_tests)
  target_precompile_headers(ui_tests PRIVATE ${QV_PCH_STD} ${QV_PCH_QT} <QTest> <gtest/gtest.h>)
endif()
