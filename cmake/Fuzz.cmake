# Fuzz tree (clang, see scripts/fuzz.sh): the language-file reader under libFuzzer with ASan and
# UBSan. Only the core library and the fuzz target are built here, not the native tests.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KESTROVE_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()

set(KESTROVE_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
# The core gets coverage instrumentation without libFuzzer's main; the target brings that.
target_compile_options(kestrove_core PRIVATE -fsanitize=fuzzer-no-link ${KESTROVE_FUZZ_SANITIZERS})

add_executable(language_fuzz tests/fuzz/LanguageFileFuzz.cpp)
target_compile_options(language_fuzz PRIVATE -fsanitize=fuzzer ${KESTROVE_FUZZ_SANITIZERS})
target_link_options(language_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(language_fuzz PRIVATE kestrove_core)
