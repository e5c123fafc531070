# Warning and language options shared by every target of the project.
add_library(zenta_options INTERFACE)
target_compile_features(zenta_options INTERFACE cxx_std_20)
target_compile_options(zenta_options INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wpedantic
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:ZENTA_TEST_CODE>>>:-Wnull-dereference>
    -Wformat=2 -Wimplicit-fallthrough
    $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op>
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Woverloaded-virtual>
    # Tests (ZENTA_TEST_CODE) dereference what a non-fatal EXPECT has just checked and build texts
    # with "literal" + std::string all along: GCC 12's flow warnings for both are noise there.
    $<$<AND:$<BOOL:$<TARGET_PROPERTY:ZENTA_TEST_CODE>>,$<CXX_COMPILER_ID:GNU>>:-Wno-restrict>
    # In the Check build the tests' own code is not optimised: their time goes to the database
    # and the stand-ins, and GoogleTest's templates compile in far less time at -O0. The code
    # under test keeps -O1. Nor has it line tables (a seventh of its compile time): GoogleTest
    # names the file and line of a failed check itself, and a backtrace keeps the functions.
    $<$<AND:$<CONFIG:Check>,$<BOOL:$<TARGET_PROPERTY:ZENTA_TEST_CODE>>>:-O0;-g0>
    $<$<BOOL:${ZENTA_WERROR}>:-Werror>)
# lld, or else gold, links in a fraction of the processor time of the default linker (the
# largest test program: 0.4 s and 0.6 s instead of 1.8 s).
include(CheckLinkerFlag)
foreach(linker lld gold)
    check_linker_flag(CXX -fuse-ld=${linker} ZENTA_LINKER_${linker})
    if(ZENTA_LINKER_${linker})
        target_link_options(zenta_options INTERFACE -fuse-ld=${linker})
        break()
    endif()
endforeach()
if(ZENTA_SANITIZE)
    target_compile_options(zenta_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(zenta_options INTERFACE -fsanitize=address,undefined)
endif()
# A fuzzing build (Clang): every library instrumented for libFuzzer's coverage, with the
# sanitizers; the fuzz targets link libFuzzer's driver (tests/fuzz).
if(ZENTA_FUZZ)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(zenta_options INTERFACE
            -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
        target_link_options(zenta_options INTERFACE -fsanitize=address,undefined)
    else()
        message(WARNING "ZENTA_FUZZ needs Clang (-DCMAKE_CXX_COMPILER=clang++ "
                        "-DCMAKE_C_COMPILER=clang): only the corpus replays are built")
    endif()
endif()

# The heavy headers most sources of a target include, compiled once per target instead of once
# per source. ZENTA_PCH=OFF builds without them; with ZENTA_UNITY=OFF and ZENTA_UNITY_TESTS=OFF
# too, the build shows a source that forgets an include.
option(ZENTA_PCH "Precompile the heavy headers of each target" ON)
# Each test program compiled as one source: the fixtures, GoogleTest's and the JSON library's
# templates are instantiated once per program instead of once per file, about a third of the
# processor time. A test source's file-local names must then differ from its neighbours'.
option(ZENTA_UNITY_TESTS "Compile each test program as one source" ON)
# The same for the product's libraries and programs and the stand-ins: a library's sources share
# most of their headers (their own, fmt's and the JSON library's templates, Qt's), which are then
# read and instantiated once per library. File-local names must differ within a library too.
option(ZENTA_UNITY "Compile each library and program of the product as one source" ON)
set(ZENTA_PCH_CORE <nlohmann/json.hpp> <fmt/format.h> <algorithm> <functional> <map> <memory>
    <optional> <string> <string_view> <vector>)
set(ZENTA_PCH_GUI ${ZENTA_PCH_CORE} <QAction> <QApplication> <QComboBox> <QFileDialog> <QFrame>
    <QHBoxLayout> <QHeaderView> <QLabel> <QMessageBox> <QPlainTextEdit> <QProgressBar>
    <QPushButton> <QTabWidget> <QTableView> <QTableWidget> <QVBoxLayout>)
# A target compiled as one source (ZENTA_UNITY, ZENTA_UNITY_TESTS) reads its headers once anyway:
# compiling them apart first only adds a compilation (the demo's programs took half as much
# processor time again with them).
function(zenta_precompile target)
    get_target_property(unity ${target} UNITY_BUILD)
    if(ZENTA_PCH AND NOT unity)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()
