# Token simulator (tools/p11sim): a PKCS#11 module with the vendor module's file name and its
# extension list, for development and tests only; it never goes into the portable zip.
# Included by both trees: the Windows tree builds tarnp11v211.dll for Wine, the native tree
# libp11sim.so for the native tests and for OpenSC's pkcs11-tool. Each is built three times
# from the same sources: whole, without E_GetAuxFunctionList, without C_GetFunctionList.
set(P11SIM_DIR ${CMAKE_SOURCE_DIR}/tools/p11sim)

# The parts that are not entries; the native tests link them too.
add_library(p11sim_parts OBJECT
    ${P11SIM_DIR}/KeyValueText.cpp
    ${P11SIM_DIR}/SimConfig.cpp
    ${P11SIM_DIR}/SimFiles.cpp
    ${P11SIM_DIR}/SimState.cpp
    ${P11SIM_DIR}/WindowProbe.cpp
)
# Only the two list entries leave the module.
set_target_properties(p11sim_parts PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(p11sim_parts PUBLIC ${CMAKE_SOURCE_DIR} /usr/include/p11-kit-1)

# p11sim_module(<target> <output name> [compile definitions...])
function(p11sim_module target output)
    add_library(${target} SHARED ${P11SIM_DIR}/Module.cpp $<TARGET_OBJECTS:p11sim_parts>)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} /usr/include/p11-kit-1)
    target_compile_definitions(${target} PRIVATE ${ARGN})
    if(CMAKE_CROSSCOMPILING)
        # The vendor's file name exactly, without the lib prefix.
        set_target_properties(${target} PROPERTIES PREFIX "")
        target_compile_definitions(${target} PRIVATE CRYPTOKI_EXPORTS)
        target_link_libraries(${target} PRIVATE user32 kernel32)
    else()
        target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
    endif()
endfunction()

if(CMAKE_CROSSCOMPILING)
    p11sim_module(p11sim tarnp11v211)
    p11sim_module(p11sim_noaux tarnp11v211_noaux P11SIM_NO_AUX_LIST)
    p11sim_module(p11sim_nolist tarnp11v211_nolist P11SIM_NO_FUNCTION_LIST)

    add_test(NAME p11sim.dll_exports
             COMMAND ${P11SIM_DIR}/tests/win32/check-dll.sh $<TARGET_FILE:p11sim>
                     $<TARGET_FILE:p11sim_noaux> $<TARGET_FILE:p11sim_nolist>)

    # The DLL loaded by LoadLibrary under Wine, read by byte offset as the tool reads it.
    add_executable(p11sim_win32_tests ${P11SIM_DIR}/tests/win32/P11SimDllTest.cpp)
    target_include_directories(p11sim_win32_tests PRIVATE ${CMAKE_SOURCE_DIR}
                               /usr/include/p11-kit-1)
    target_link_libraries(p11sim_win32_tests PRIVATE gtest gtest_main user32 kernel32)
    add_dependencies(p11sim_win32_tests p11sim p11sim_noaux p11sim_nolist)
    set(P11SIM_DLLS "KESTROVE_P11SIM_DLL=$<TARGET_FILE:p11sim>"
        "KESTROVE_P11SIM_NOAUX_DLL=$<TARGET_FILE:p11sim_noaux>"
        "KESTROVE_P11SIM_NOLIST_DLL=$<TARGET_FILE:p11sim_nolist>")
    add_test(NAME p11sim.win32 COMMAND p11sim_win32_tests --gtest_filter=-*Installed*:*Probe*)
    set_tests_properties(p11sim.win32 PROPERTIES ENVIRONMENT "${P11SIM_DLLS}")
    add_test(NAME p11sim.win32_probe COMMAND p11sim_win32_tests --gtest_filter=*Probe*)
    set_tests_properties(p11sim.win32_probe PROPERTIES ENVIRONMENT "${P11SIM_DLLS}")
    # Installed by scripts/install-p11sim.sh into a fresh prefix, loaded from the system
    # directory as the tool loads it, its files found beside it.
    add_test(NAME p11sim.installed
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                     ${P11SIM_DIR}/tests/win32/installed-scenario.sh
                     $<TARGET_FILE:p11sim> $<TARGET_FILE:p11sim_win32_tests>)
else()
    p11sim_module(p11sim p11sim)
    p11sim_module(p11sim_noaux p11sim_noaux P11SIM_NO_AUX_LIST)
    p11sim_module(p11sim_nolist p11sim_nolist P11SIM_NO_FUNCTION_LIST)

    add_executable(p11sim_tests
        ${P11SIM_DIR}/tests/native/SimFilesTest.cpp
        ${P11SIM_DIR}/tests/native/SimModuleTest.cpp
        ${P11SIM_DIR}/tests/native/SimTokenTest.cpp
        ${P11SIM_DIR}/tests/native/Pkcs11ToolTest.cpp
        $<TARGET_OBJECTS:p11sim_parts>
    )
    target_include_directories(p11sim_tests PRIVATE ${CMAKE_SOURCE_DIR} /usr/include/p11-kit-1)
    target_link_libraries(p11sim_tests PRIVATE GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
    add_dependencies(p11sim_tests p11sim p11sim_noaux p11sim_nolist)
    target_compile_definitions(p11sim_tests PRIVATE
        P11SIM_MODULE="$<TARGET_FILE:p11sim>"
        P11SIM_NOAUX_MODULE="$<TARGET_FILE:p11sim_noaux>"
        P11SIM_NOLIST_MODULE="$<TARGET_FILE:p11sim_nolist>")
    if(KESTROVE_SANITIZE)
        # pkcs11-tool is not built with the sanitizers; their runtimes must come first when it
        # loads our instrumented module.
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                        OUTPUT_VARIABLE P11SIM_ASAN OUTPUT_STRIP_TRAILING_WHITESPACE)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
                        OUTPUT_VARIABLE P11SIM_UBSAN OUTPUT_STRIP_TRAILING_WHITESPACE)
        target_compile_definitions(p11sim_tests PRIVATE
            P11SIM_TOOL_PRELOAD="${P11SIM_ASAN} ${P11SIM_UBSAN}")
    endif()
    gtest_discover_tests(p11sim_tests DISCOVERY_MODE PRE_TEST)
endif()
