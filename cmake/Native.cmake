# Native tree: the core on fakes, with GoogleTest from Debian's packages.
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(kestrove_fakes OBJECT
    tests/fakes/FakeMachine.cpp
    tests/fakes/FakeSession.cpp
    tests/fakes/FakeWindowTree.cpp
)
target_link_libraries(kestrove_fakes PUBLIC kestrove_core)

add_executable(native_tests
    tests/native/ActivationPositionTest.cpp
    tests/native/AtolTest.cpp
    tests/native/CheckStatusTest.cpp
    tests/native/FormatTextTest.cpp
    tests/native/LabelLayoutTest.cpp
    tests/native/LanguageFileTest.cpp
    tests/native/ModulePathTest.cpp
    tests/native/PathTest.cpp
    tests/native/PlacementTest.cpp
    tests/native/RepairRuntimeTest.cpp
    tests/native/ScopedKeyTest.cpp
    tests/native/ShippedLanguageFilesTest.cpp
    tests/native/StartupTest.cpp
    tests/native/StringCatalogTest.cpp
    tests/native/TranslateDialogTest.cpp
    tests/native/UnescapeTest.cpp
)
target_link_libraries(native_tests PRIVATE kestrove_fakes GTest::gtest GTest::gmock
                      GTest::gtest_main)
# The shipped language files are read from the source tree.
target_compile_definitions(native_tests PRIVATE KESTROVE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(native_tests DISCOVERY_MODE PRE_TEST)

# Benchmarks: built with the tree, run by scripts/bench-runtime.sh, never by the tests.
find_package(benchmark REQUIRED)
add_executable(runtime_bench tests/bench/RuntimeBench.cpp)
target_link_libraries(runtime_bench PRIVATE kestrove_fakes benchmark::benchmark GTest::gtest)

# Language-file load against Debian's libinih and a read-only floor (scripts/bench-language.sh).
find_path(INIH_INCLUDE_DIR ini.h REQUIRED)
find_library(INIH_LIBRARY inih REQUIRED)
add_executable(language_bench tests/bench/LanguageFileBench.cpp)
target_include_directories(language_bench PRIVATE ${INIH_INCLUDE_DIR})
target_link_libraries(language_bench PRIVATE kestrove_core ${INIH_LIBRARY})

# The token simulator and its tests (development only).
include(cmake/TokenSimulator.cmake)
