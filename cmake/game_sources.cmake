# The game and the console it is written against: the one list of their sources, used by every
# build (the native program, the page, the Windows build, the tests and the fuzzers).
# Paths are relative to the top of the source tree; the font table is added by each build.
set(MORBANE_GAME_SOURCES
  flow/data.cpp
  flow/next_stage.cpp
  flow/intro.cpp
  flow/setup.cpp
  flow/stage_end.cpp
  flow/stage_trial.cpp
  flow/start.cpp
  flow/texts.cpp
  puzzle/board.cpp
  puzzle/goal.cpp
  puzzle/roll.cpp
  puzzle/stage.cpp
  play/help.cpp
  play/history.cpp
  play/hint.cpp
  play/report.cpp
  play/turn.cpp
  solver/beam.cpp
  solver/bounds.cpp
  solver/cuts.cpp
  solver/geometry.cpp
  solver/proof.cpp
  solver/regions.cpp
  solver/search.cpp
  solver/solver.cpp
  solver/table.cpp
  solver/stage_solver.cpp
  solver/par_table.cpp
  screen/frame.cpp
  screen/stones.cpp
  console/console.cpp
  console/font.cpp
  console/line_parser.cpp
  console/number_format.cpp
  console/random.cpp
  console/screen_model.cpp)

# The table of pars (data/par_table.bin) goes into the game as an array written at build time
# by CMake itself, so that the page's and the Windows build embed it as the native one does. It
# is made in the folder of the build that includes this file, named relative to the top of the
# source tree like the sources above.
get_filename_component(MORBANE_TOP "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(MORBANE_PAR_TABLE_DATA "${CMAKE_CURRENT_BINARY_DIR}/generated/par_table_data.cpp")
add_custom_command(
  OUTPUT "${MORBANE_PAR_TABLE_DATA}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated"
  COMMAND "${CMAKE_COMMAND}" "-DINPUT=${MORBANE_TOP}/data/par_table.bin"
          "-DOUTPUT=${MORBANE_PAR_TABLE_DATA}" -DNAME=kParTableBytes -DNAMESPACE=morbane::solver
          -P "${MORBANE_TOP}/cmake/embed_bytes.cmake"
  DEPENDS "${MORBANE_TOP}/data/par_table.bin" "${MORBANE_TOP}/cmake/embed_bytes.cmake"
  COMMENT "Embedding the table of pars")
file(RELATIVE_PATH MORBANE_PAR_TABLE_SOURCE "${MORBANE_TOP}" "${MORBANE_PAR_TABLE_DATA}")
list(APPEND MORBANE_GAME_SOURCES "${MORBANE_PAR_TABLE_SOURCE}")

# Shift-JIS and UTF-8, which the font converter shares with the game; the platform's conversion
# of single characters is iconv, or on Windows the system's code page 932.
set(MORBANE_CHARSET_SOURCES
  console/sjis.cpp
  console/utf8.cpp)
if(WIN32)
  list(APPEND MORBANE_CHARSET_SOURCES console/sjis_win32.cpp)
else()
  list(APPEND MORBANE_CHARSET_SOURCES console/sjis_iconv.cpp)
endif()

# What every platform shares around the game: the run and its ending, the key table, the pace
# of the busy waits and the cadence of pictures, the real-time driver and its runs, the quick
# start and the summary of a run.
set(MORBANE_CORE_SOURCES
  host/base/run.cpp
  host/base/escape.cpp
  host/driver/final_screen.cpp
  host/base/final_text.cpp
  host/driver/host_actions.cpp
  host/driver/keys.cpp
  host/comforts/key_panel.cpp
  host/driver/pacer.cpp
  host/driver/present.cpp
  host/comforts/clear_text.cpp
  host/comforts/clear_view.cpp
  host/comforts/day_stage.cpp
  host/comforts/ladder.cpp
  host/comforts/status_line.cpp
  host/comforts/title.cpp
  host/driver/clear_view_switch.cpp
  host/script/quick_start.cpp
  host/driver/real_time.cpp
  host/driver/solver_thread.cpp
  host/driver/real_time_pictures.cpp
  host/driver/real_time_run.cpp
  host/base/run_summary.cpp)

# The native host without a window: the command line, the headless driver, the PNG files, the
# icon.
set(MORBANE_HOST_SOURCES
  ${MORBANE_CORE_SOURCES}
  host/cli/options.cpp
  host/script/recorder.cpp
  host/driver/frame_trace.cpp
  host/script/replay.cpp
  host/base/save_screen.cpp
  host/script/script.cpp
  host/script/script_file.cpp
  host/script/script_writer.cpp
  host/headless/headless_backend.cpp
  host/base/png_writer.cpp
  host/keep/records.cpp
  host/keep/records_text.cpp
  host/keep/settings.cpp
  host/keep/state_file.cpp
  host/base/icon.cpp)

# The platform functions of host/base/platform.h, and files written whole (host/base/safe_file.h).
if(WIN32)
  list(APPEND MORBANE_HOST_SOURCES host/windows/platform.cpp host/windows/safe_file.cpp)
else()
  list(APPEND MORBANE_HOST_SOURCES host/posix/platform.cpp host/posix/safe_file.cpp)
endif()
