# Helpers that keep each module's CMakeLists.txt to a line or two.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(TAMBREL_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Adds every folder below ROOT that has a CMakeLists.txt (ROOT's own excluded), shallowest first.
function(tambrel_add_folders ROOT)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${ROOT}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(dir ${l} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# tambrel_library(NAME [SOURCES file...] [EXCLUDE file...] [DEPS target...] [PRIVATE_DEPS target...])
# A static library of every .cpp in the calling folder (not its subfolders), or of the SOURCES it
# names; EXCLUDE leaves files out, so one folder can hold two libraries. Headers are included
# from src/, so code writes #include "platform/core/GameObject.h".
function(tambrel_library NAME)
  cmake_parse_arguments(A "" "" "SOURCES;EXCLUDE;DEPS;PRIVATE_DEPS" ${ARGN})
  if(A_SOURCES)
    list(TRANSFORM A_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(excluded ${A_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(${NAME} STATIC ${sources})
    target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${NAME} PRIVATE ${TAMBREL_WARNINGS})
    target_link_libraries(${NAME} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${NAME} INTERFACE ${A_DEPS})
  endif()
endfunction()

# tambrel_test(NAME DEPS target...)
# One gtest executable of every .cpp in the calling folder; each test runs in its own process
# (gtest_discover_tests), so static stores start fresh for every test.
function(tambrel_test NAME)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${NAME} ${sources})
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${NAME} PRIVATE ${TAMBREL_WARNINGS})
  target_link_libraries(${NAME} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${NAME} PRIVATE
    TAMBREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TAMBREL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TAMBREL_VERSION="${PROJECT_VERSION}" TAMBREL_VERSION_CODE=${TAMBREL_VERSION_CODE})
  # The operator's own settings file must not reach into a test run.
  # Labelled with the binary's name, so `ctest -L` runs the tests of chosen binaries (scripts/sanitize.sh).
  gtest_discover_tests(${NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS ${NAME}
    ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config")
endfunction()

# tambrel_bench(NAME DEPS target...): one Google Benchmark program of the folder's .cpp files.
function(tambrel_bench NAME)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${NAME} ${sources})
  target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${NAME} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${NAME} PRIVATE TAMBREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

if(TAMBREL_TESTS)
  find_package(GTest REQUIRED)
  # Every test, and every program a test starts, reads this as the operator's settings file: each
  # address points at port 0, where nothing can listen, so no test reaches whatever else runs on
  # the machine (the game's own services on 8765). A test that needs a server starts its own and
  # names it with --config or its settings.
  configure_file(${CMAKE_SOURCE_DIR}/tests/support/nowhere-settings.json
                 ${CMAKE_BINARY_DIR}/test-config/tambrel/tambrel.json COPYONLY)
endif()
if(TAMBREL_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Third-party libraries as imported targets, so modules name them plainly in DEPS.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(SWRESAMPLE REQUIRED IMPORTED_TARGET libswresample)
pkg_check_modules(AUBIO REQUIRED IMPORTED_TARGET aubio)
# The QM DSP library ships no pkg-config file; its headers include each other from its own root.
find_library(QMDSP_LIBRARY qm-dsp REQUIRED)
find_path(QMDSP_INCLUDE_DIR qm-dsp/dsp/tempotracking/TempoTrackV2.h REQUIRED)
add_library(QmDsp::QmDsp UNKNOWN IMPORTED)
set_target_properties(QmDsp::QmDsp PROPERTIES IMPORTED_LOCATION ${QMDSP_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES "${QMDSP_INCLUDE_DIR};${QMDSP_INCLUDE_DIR}/qm-dsp")
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
# Debian ships cpp-httplib compiled; its header must see the library's own feature defines.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(tambrel_httplib INTERFACE)
target_link_libraries(tambrel_httplib INTERFACE PkgConfig::CPP_HTTPLIB Threads::Threads OpenSSL::SSL OpenSSL::Crypto)

# Adds the other .cpp files of the calling folder (beside main.cpp) to an executable target.
function(tambrel_target_sources TARGET)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  target_sources(${TARGET} PRIVATE ${sources})
  target_include_directories(${TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${TARGET} PRIVATE ${TAMBREL_WARNINGS})
endfunction()
