# The program's targets, defined once for every build: the native program (CMakeLists.txt), the
# page (host/web/CMakeLists.txt) and the Windows program (host/windows/CMakeLists.txt). A build
# includes this file after its project() and adds only what is its own: the libraries it links
# (SDL, libpng, iconv), its compiler's options, and the program's own files (the page's entry
# point, the Windows resources).
#
#   morbane_charset  Shift-JIS and UTF-8 (the font converter shares them with the game)
#   morbane_game     the game and its console, with the font table the build converted
#   morbane_host     the host around it that needs no window (not in the page)
#   morbane_sdl      the window (not in the page)
#   morbane          the program: the window's entry point, or the page's
include("${CMAKE_CURRENT_LIST_DIR}/game_sources.cmake")
get_filename_component(MORBANE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
foreach(list MORBANE_GAME_SOURCES MORBANE_CHARSET_SOURCES MORBANE_CORE_SOURCES
             MORBANE_HOST_SOURCES)
  list(TRANSFORM ${list} PREPEND "${MORBANE_ROOT}/")
endforeach()

function(morbane_add_charset)
  add_library(morbane_charset STATIC ${MORBANE_CHARSET_SOURCES})
  target_include_directories(morbane_charset PUBLIC "${MORBANE_ROOT}")
endfunction()

# The game, defined once: every program links this library unchanged.
function(morbane_add_game font_data)
  add_library(morbane_game STATIC ${MORBANE_GAME_SOURCES} "${font_data}")
  target_include_directories(morbane_game PUBLIC "${MORBANE_ROOT}")
  target_link_libraries(morbane_game PUBLIC morbane_charset)
endfunction()

# The run, the command line, the headless driver, the script format, the PNG files and the
# platform's functions; the build links its libpng.
function(morbane_add_host version)
  add_library(morbane_host STATIC ${MORBANE_HOST_SOURCES})
  target_link_libraries(morbane_host PUBLIC morbane_game)
  target_compile_definitions(morbane_host PRIVATE MORBANE_VERSION="${version}")
endfunction()

# The window: the only place that includes SDL; the build links its SDL.
function(morbane_add_window)
  file(GLOB sources CONFIGURE_DEPENDS "${MORBANE_ROOT}/host/sdl/*.cpp")
  add_library(morbane_sdl STATIC ${sources})
  target_link_libraries(morbane_sdl PUBLIC morbane_host)
endfunction()

# The program in a window (native and Windows), with the build's own extra files.
function(morbane_add_window_program)
  add_executable(morbane "${MORBANE_ROOT}/host/main.cpp" ${ARGN})
  target_link_libraries(morbane PRIVATE morbane_sdl)
endfunction()

# The page's program: its entry point and backend, on what every platform shares.
function(morbane_add_page_program)
  file(GLOB sources CONFIGURE_DEPENDS "${MORBANE_ROOT}/host/web/*.cpp")
  add_executable(morbane ${sources} ${MORBANE_CORE_SOURCES})
  target_link_libraries(morbane PRIVATE morbane_game)
endfunction()
