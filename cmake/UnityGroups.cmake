# Written by scripts/unity_groups.py: the unity groups of each target's sources.
# A source no group names compiles on its own.
qv_unity_group(qv_foundation qv_foundation_0
  src/core/foundation/config_file.cpp
  src/core/foundation/dbase.cpp
  src/core/foundation/dbase_server.cpp
  src/core/foundation/dbase_sqlite.cpp
  src/core/foundation/file_util.cpp
  src/core/foundation/sql_dialect.cpp
  src/core/foundation/sql_helpers.cpp
  src/core/foundation/sql_text.cpp
  src/core/foundation/text_codec.cpp
  src/core/foundation/text_util.cpp
  src/core/foundation/user_interface.cpp)
qv_unity_group(qv_values qv_values_0
  src/core/values/column_types.cpp
  src/core/values/date_entry.cpp
  src/core/values/hebrew_calendar.cpp
  src/core/values/hebrew_date.cpp)
qv_unity_group(qv_schema qv_schema_0
  src/core/schema/config_check.cpp
  src/core/schema/form_layout.cpp
  src/core/schema/stored_columns.cpp
  src/core/schema/table_def.cpp
  src/core/schema/view_def.cpp)
qv_unity_group(qv_pages qv_pages_0
  src/core/pages/data_list_rules.cpp
  src/core/pages/filter_condition.cpp
  src/core/pages/list_columns.cpp
  src/core/pages/view_page.cpp
  src/core/pages/view_query.cpp)
qv_unity_group(qv_records qv_records_0
  src/core/records/group_record.cpp
  src/core/records/record_form.cpp)
qv_unity_group(qv_matchmaking qv_matchmaking_0
  src/core/matchmaking/complex_query.cpp
  src/core/matchmaking/preference_assets.cpp
  src/core/matchmaking/preferences.cpp
  src/core/matchmaking/preferences_editor.cpp
  src/core/matchmaking/proposals.cpp)
qv_unity_group(qv_maintenance qv_maintenance_0
  src/core/maintenance/backups.cpp
  src/core/maintenance/office_copy.cpp
  src/core/maintenance/other_database_import.cpp
  src/core/maintenance/rebuild.cpp)
qv_unity_group(qv_program qv_program_0
  src/core/program/main_window_rules.cpp
  src/core/program/maintenance_menu.cpp
  src/core/program/page_links.cpp
  src/core/program/printable_report.cpp
  src/core/program/program.cpp
  src/core/program/report_pieces.cpp
  src/core/program/reports.cpp
  src/core/program/sql_console.cpp
  src/core/program/what_to_do.cpp
  src/core/program/zoom_panel.cpp)
qv_unity_group(quorvane_ui quorvane_ui_0
  src/ui/controls/easy_split.cpp
  src/ui/controls/html_view.cpp
  src/ui/controls/tab_ctrl.cpp
  src/ui/controls/value_button.cpp
  src/ui/controls/x_button.cpp
  src/ui/maintenance/backup_commands.cpp
  src/ui/maintenance/import_other_db_dlg.cpp
  src/ui/maintenance/maint_menu.cpp
  src/ui/mainwnd/main_dlg.cpp
  src/ui/mainwnd/page_dlg.cpp
  src/ui/mainwnd/what_to_do_dlg.cpp
  src/ui/matchmaking/complex_query_dlg.cpp)
qv_unity_group(quorvane_ui quorvane_ui_1
  src/ui/matchmaking/preferences_dlg.cpp
  src/ui/matchmaking/queries_menu.cpp
  src/ui/matchmaking/recommend_settings_dlg.cpp
  src/ui/pages/data_list_dlg.cpp
  src/ui/pages/data_list_model.cpp
  src/ui/pages/data_query_dlg.cpp
  src/ui/pages/debug_filter_dlg.cpp
  src/ui/pages/query_filter_dlg.cpp
  src/ui/pages/sql_dlg.cpp
  src/ui/platform/application_setup.cpp
  src/ui/qt_user_interface.cpp
  src/ui/records/data_insertion_dlg.cpp)
qv_unity_group(quorvane_ui quorvane_ui_2
  src/ui/records/set_date_dlg.cpp
  src/ui/reports/create_report.cpp
  src/ui/reports/page_to_pdf.cpp
  src/ui/reports/print_setup_dlg.cpp
  src/ui/reports/reports_dlg.cpp)
qv_unity_group(quorvane-cli quorvane-cli_0
  src/app/cli/cmd_backup.cpp
  src/app/cli/cmd_config.cpp
  src/app/cli/cmd_demo.cpp
  src/app/cli/cmd_hebdate.cpp
  src/app/cli/cmd_interchange.cpp
  src/app/cli/cmd_migrate.cpp
  src/app/cli/cmd_prefs.cpp
  src/app/cli/cmd_proposals.cpp
  src/app/cli/cmd_recommend.cpp
  src/app/cli/cmd_records.cpp
  src/app/cli/cmd_report.cpp
  src/app/cli/cmd_sql.cpp)
qv_unity_group(quorvane-cli quorvane-cli_1
  src/app/cli/cmd_query.cpp
  src/app/cli/main.cpp)
qv_unity_group(quorvane-bench quorvane-bench_0
  bench/bench_backup.cpp
  bench/bench_maintenance.cpp
  bench/bench_support.cpp
  bench/bench_values.cpp
  bench/main.cpp)
qv_unity_group(qv_test_support qv_test_support_0
  tests/support/configured_database.cpp
  tests/support/test_support.cpp)
qv_unity_group(core_tests core_tests_0
  tests/core/foundation/config_file_test.cpp
  tests/core/foundation/sql_text_test.cpp
  tests/core/foundation/text_codec_test.cpp
  tests/core/foundation/text_util_test.cpp
  tests/core/maintenance/other_database_import_test.cpp
  tests/core/matchmaking/complex_query_test.cpp
  tests/core/pages/data_list_rules_test.cpp
  tests/core/pages/filter_condition_test.cpp
  tests/core/pages/filter_debug_test.cpp
  tests/core/pages/view_page_test.cpp
  tests/core/pages/view_query_test.cpp
  tests/core/pages/zoom_page_test.cpp)
qv_unity_group(core_tests core_tests_1
  tests/core/foundation/dbase_test.cpp
  tests/core/matchmaking/preferences_editor_test.cpp
  tests/core/program/main_window_rules_test.cpp
  tests/core/program/maintenance_menu_test.cpp
  tests/core/program/printable_report_test.cpp
  tests/core/program/report_pieces_test.cpp
  tests/core/program/reports_test.cpp
  tests/core/program/sql_console_test.cpp
  tests/core/program/what_to_do_test.cpp
  tests/core/schema/config_check_test.cpp
  tests/core/schema/schema_test.cpp
  tests/demo/demo_data_test.cpp)
qv_unity_group(core_tests core_tests_2
  tests/core/maintenance/interchange_file_test.cpp
  tests/core/matchmaking/preferences_test.cpp)
qv_unity_group(core_tests core_tests_3
  tests/core/maintenance/office_copy_test.cpp
  tests/core/matchmaking/proposals_test.cpp
  tests/core/records/record_form_test.cpp
  tests/core/schema/form_layout_test.cpp)
qv_unity_group(core_tests core_tests_4
  tests/core/maintenance/rebuild_test.cpp
  tests/core/matchmaking/recommendation_test.cpp
  tests/core/values/date_entry_test.cpp)
qv_unity_group(core_tests core_tests_5
  tests/core/maintenance/spreadsheet_transfer_test.cpp
  tests/core/values/column_types_test.cpp)
qv_unity_group(core_tests core_tests_6
  tests/core/program/program_test.cpp
  tests/core/values/hebrew_calendar_test.cpp)
qv_unity_group(cli_tests cli_tests_0
  tests/cli/cli_test.cpp
  tests/cli/default_config_test.cpp
  tests/cli/documents_folder_test.cpp
  tests/cli/hebdate_test.cpp
  tests/cli/office_test.cpp
  tests/cli/prefs_test.cpp
  tests/cli/proposals_test.cpp
  tests/cli/recommend_test.cpp
  tests/cli/records_test.cpp
  tests/cli/report_test.cpp)
qv_unity_group(ui_tests ui_tests_0
  tests/ui/backup_commands_test.cpp
  tests/ui/complex_query_dlg_test.cpp
  tests/ui/controls_test.cpp
  tests/ui/data_list_test.cpp
  tests/ui/data_page_test.cpp
  tests/ui/main_dlg_test.cpp
  tests/ui/maint_menu_test.cpp
  tests/ui/matchmaker_day_test.cpp
  tests/ui/office_window_test.cpp
  tests/ui/paged_printer_test.cpp
  tests/ui/preferences_dlg_test.cpp
  tests/ui/qt_user_interface_test.cpp)
qv_unity_group(ui_tests ui_tests_1
  tests/ui/easy_split_test.cpp
  tests/ui/html_view_test.cpp
  tests/ui/queries_menu_test.cpp
  tests/ui/query_filter_test.cpp
  tests/ui/recommend_settings_dlg_test.cpp
  tests/ui/record_form_test.cpp
  tests/ui/reports_page_test.cpp
  tests/ui/set_date_dlg_test.cpp
  tests/ui/sql_dlg_test.cpp
  tests/ui/ui_main.cpp)
