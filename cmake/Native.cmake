# Native tree: the core on fakes, with GoogleTest from Debian's packages.
find_package(GTest REQUIRED)
include(GoogleTest)

# The native implementations: the loader, for tests that bind real PKCS#11 modules, and the
# certificate decoder on GnuTLS (Debian's libgnutls28-dev).
find_package(GnuTLS REQUIRED)
add_library(kestrove_posix STATIC platform/posix/DlopenLibraries.cpp
            token/posix/GnuTlsCertificateDecoder.cpp)
target_link_libraries(kestrove_posix PUBLIC kestrove_core ${CMAKE_DL_LIBS} GnuTLS::GnuTLS)

# Development tool: gives a standard PKCS#11 module (SoftHSM2) the vendor's extension entry.
add_library(p11adapter SHARED tools/p11adapter/ExtensionAdapter.cpp)
target_include_directories(p11adapter PRIVATE ${CMAKE_SOURCE_DIR} /usr/include/p11-kit-1)
target_link_libraries(p11adapter PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(p11adapter PROPERTIES CXX_VISIBILITY_PRESET hidden)

# Every fake and every *Test.cpp in tests/native is built: a new test file cannot be left out.
file(GLOB KESTROVE_FAKES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fakes/*.cpp)
add_library(kestrove_fakes OBJECT ${KESTROVE_FAKES})
target_link_libraries(kestrove_fakes PUBLIC kestrove_core)

# One native test program for the core and the development tools built on it.
file(GLOB KESTROVE_NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*Test.cpp)
add_executable(native_tests ${KESTROVE_NATIVE_TESTS} tools/lang/posix/IconvCodePages.cpp)
# The certificates both decoders are held to, embedded (cmake/CertificateFixtures.cmake).
include(cmake/CertificateFixtures.cmake)
target_link_libraries(native_tests PRIVATE kestrove_fakes kestrove_posix kestrove_console
                      language_file_checks language_file_review certificate_fixtures
                      GTest::gtest GTest::gmock GTest::gtest_main)
# The shipped language files are read from the source tree.
target_compile_definitions(native_tests PRIVATE KESTROVE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           KESTROVE_P11ADAPTER="$<TARGET_FILE:p11adapter>"
                           KESTROVE_P11SIM="$<TARGET_FILE:p11sim>")
add_dependencies(native_tests p11adapter p11sim)
gtest_discover_tests(native_tests DISCOVERY_MODE PRE_TEST)

# Benchmarks: built with the tree, run by scripts/bench-runtime.sh, never by the tests.
find_package(benchmark REQUIRED)
add_executable(runtime_bench tests/bench/RuntimeBench.cpp)
target_link_libraries(runtime_bench PRIVATE kestrove_fakes benchmark::benchmark GTest::gtest)
# One ExtInitToken on SoftHSM2 (scripts/bench-token.sh).
add_executable(token_bench tests/bench/TokenBench.cpp)
target_link_libraries(token_bench PRIVATE kestrove_posix benchmark::benchmark)
target_compile_definitions(token_bench PRIVATE KESTROVE_P11ADAPTER="$<TARGET_FILE:p11adapter>")
add_dependencies(token_bench p11adapter)

# Language-file load against Debian's libinih and a read-only floor (scripts/bench-language.sh).
find_path(INIH_INCLUDE_DIR ini.h REQUIRED)
find_library(INIH_LIBRARY inih REQUIRED)
add_executable(language_bench tests/bench/LanguageFileBench.cpp)
target_include_directories(language_bench PRIVATE ${INIH_INCLUDE_DIR})
target_link_libraries(language_bench PRIVATE kestrove_core ${INIH_LIBRARY})

# The CSP signature file's reader, which the build and the registry scripts share. A shell
# test gains nothing from the sanitizers, so the sanitized tree leaves it out.
if(NOT KESTROVE_SANITIZE)
    add_test(NAME csp_signature_file
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/native/csp-signature-file.sh)
endif()

# The checks of tools/lang/make_lang.sh as a program (their tests are in native_tests).
add_executable(check_language_file tools/lang/CheckLanguageFile.cpp)
target_link_libraries(check_language_file PRIVATE language_file_checks)

# kestrove-lng for Linux (iconv) (its review's tables are in native_tests), and the program over the
# shipped language files and a table of broken ones (the same script runs the Windows build).
add_executable(kestrove-lng tools/lang/KestroveLng.cpp tools/lang/posix/IconvCodePages.cpp)
target_link_libraries(kestrove-lng PRIVATE language_file_review)
add_test(NAME kestrove_lng.linux
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/lang/kestrove-lng-files.sh
                 $<TARGET_FILE:kestrove-lng> ${CMAKE_SOURCE_DIR}/lang)

# The token simulator and its tests (development only).
include(cmake/TokenSimulator.cmake)
