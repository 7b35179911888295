# Cross tree: Kestrove.exe, the development tools, and the tests that Wine runs.
enable_language(RC)

# Fully static: no MinGW runtime DLL may travel with the program.
add_link_options(-static -static-libgcc -static-libstdc++)

# Reproducible: the same commit gives the same bytes wherever and whenever it is built. No
# link time in the PE header, and no build folder in the __FILE__ texts the code keeps.
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
                    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
# The version resources and the manifests, from the one version.
include(cmake/VersionResource.cmake)

# The Windows shell: every module's win32/ folder (see CMakeLists.txt).
add_library(kestrove_win32 STATIC ${KESTROVE_WIN32_SOURCES})
# crypt32: the certificate decoder (token/win32/CryptoApiCertificateDecoder).
target_link_libraries(kestrove_win32 PUBLIC kestrove_core comctl32 shell32 shlwapi advapi32 gdi32
                      user32 kernel32 crypt32)

set(KESTROVE_RESOURCES res/Kestrove.rc)
set_source_files_properties(res/Kestrove.rc PROPERTIES OBJECT_DEPENDS
    "${CMAKE_SOURCE_DIR}/res/resource.h;${CMAKE_SOURCE_DIR}/res/app.ico;${CMAKE_SOURCE_DIR}/res/warning.ico;${CMAKE_SOURCE_DIR}/res/header.bmp;${KESTROVE_GENERATED_RES}/Kestrove.manifest")

# A lean program. It spends its time waiting for the person in front of it, so its code is
# optimised for size; each function and datum gets a section of its own, so that the linker
# can drop the ones nothing reaches.
set(KESTROVE_LEAN_OPTIONS -Os -ffunction-sections -fdata-sections)
target_compile_options(kestrove_core PRIVATE ${KESTROVE_LEAN_OPTIONS})
target_compile_options(kestrove_win32 PRIVATE ${KESTROVE_LEAN_OPTIONS})

add_executable(Kestrove WIN32 app/win32/WinMain.cpp ${KESTROVE_RESOURCES})
target_compile_options(Kestrove PRIVATE ${KESTROVE_LEAN_OPTIONS})
target_link_options(Kestrove PRIVATE -Wl,--gc-sections)
target_include_directories(Kestrove PRIVATE ${CMAKE_SOURCE_DIR}/res ${KESTROVE_GENERATED_RES})
kestrove_version_resource(Kestrove "Kestrove USBKey runtime check, repair and token tool")
target_link_libraries(Kestrove PRIVATE kestrove_win32)
target_link_options(Kestrove PRIVATE -s)  # the shipped program carries no debug info
# The language files travel beside the program, in lang\, and both go into the portable zip.
add_custom_command(TARGET Kestrove POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/lang
            $<TARGET_FILE_DIR:Kestrove>/lang)
# Packed from staged copies (scripts/stage-release-files.sh), so that it is the same bytes on
# every build of a commit.
file(GLOB KESTROVE_LANGUAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lang/*.lng)
set(KESTROVE_PORTABLE_ZIP ${CMAKE_BINARY_DIR}/Kestrove-portable.zip)
add_custom_command(OUTPUT ${KESTROVE_PORTABLE_ZIP}
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/stage-release-files.sh
            ${CMAKE_BINARY_DIR}/stage/portable $<TARGET_FILE:Kestrove> ${CMAKE_SOURCE_DIR}/lang
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/pack-portable-zip.sh ${KESTROVE_PORTABLE_ZIP}
            ${CMAKE_BINARY_DIR}/stage/portable
    DEPENDS Kestrove ${KESTROVE_LANGUAGE_FILES} ${CMAKE_SOURCE_DIR}/scripts/stage-release-files.sh
            ${CMAKE_SOURCE_DIR}/scripts/pack-portable-zip.sh
    COMMENT "Packing Kestrove-portable.zip")
add_custom_target(portable_zip ALL DEPENDS ${KESTROVE_PORTABLE_ZIP})

# Driving the program from another process of the same prefix, as a person would: finding a
# process's dialogs, reading texts, clicking, waiting for a window's state, listing and ending
# processes, reading another process's list views, and the token simulator installed in the
# prefix. The development tools below and
# the tests share it; it never goes into the program.
add_library(kestrove_driving STATIC tools/driving/Dialogs.cpp tools/driving/Files.cpp
            tools/driving/ListViews.cpp tools/driving/Processes.cpp tools/driving/Simulator.cpp
            tools/driving/Waiting.cpp)
target_include_directories(kestrove_driving PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(kestrove_driving PUBLIC user32 kernel32)

# The baseline for start-up timing: an empty dialog built exactly the same way.
add_executable(empty_dialog WIN32 tools/bench/EmptyDialog.cpp tools/bench/EmptyDialog.rc)
target_include_directories(empty_dialog PRIVATE ${CMAKE_SOURCE_DIR}/res ${KESTROVE_GENERATED_RES})
target_link_libraries(empty_dialog PRIVATE comctl32 user32 kernel32)

add_executable(startup_timer tools/bench/StartupTimer.cpp)
target_link_libraries(startup_timer PRIVATE kestrove_driving)

# The token dialogs' response times against the simulator (scripts/bench-token.sh).
add_executable(token_timer tools/bench/TokenTimer.cpp)
target_link_libraries(token_timer PRIVATE kestrove_driving)
# Token information's response time against the About dialog's, on a simulated token with two
# certificates (scripts/bench-token.sh).
add_executable(token_information_timer tools/bench/TokenInformationTimer.cpp)
target_link_libraries(token_information_timer PRIVATE kestrove_driving certificate_fixtures)

# Development stand-in for the runtime's certificate daemon: the process the status check
# looks for and Repair starts. Never shipped; scripts/demo-runtime.sh installs it in a prefix.
# Steps through the dialogs for the headless demo and names their X11 windows.
add_executable(demo_driver tools/demo/DemoDriver.cpp)
target_link_libraries(demo_driver PRIVATE kestrove_driving)

add_executable(certd_tarn WIN32 tools/certd/StandInDaemon.cpp)
target_link_libraries(certd_tarn PRIVATE kernel32)

# GoogleTest built by the MinGW toolchain.
include(GoogleTest)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(target gtest gtest_main)
    target_compile_options(${target} PRIVATE -Wno-error)
endforeach()

# The real Win32 implementations, in-process under Wine.
# Every *Test.cpp in tests/win32 is built: a new test file cannot be left out.
file(GLOB KESTROVE_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*Test.cpp)
add_executable(win32_tests ${KESTROVE_WIN32_TESTS} ${KESTROVE_RESOURCES})
target_include_directories(win32_tests PRIVATE ${CMAKE_SOURCE_DIR}/res ${KESTROVE_GENERATED_RES})
# The certificates both decoders are held to, embedded (cmake/CertificateFixtures.cmake).
include(cmake/CertificateFixtures.cmake)
# version: the shipped files' version resources, read as Explorer reads them.
target_link_libraries(win32_tests PRIVATE kestrove_win32 kestrove_driving certificate_fixtures gtest
                      gtest_main version)
add_test(NAME win32_tests COMMAND win32_tests --gtest_filter=-RealRuntime.*:XpStartup.*:TextFit.*)
set_tests_properties(win32_tests PROPERTIES ENVIRONMENT
    "KESTROVE_EXE=$<TARGET_FILE:Kestrove>;KESTROVE_CHECK=$<TARGET_FILE:kestrove-check>;KESTROVE_LNG=$<TARGET_FILE:kestrove-lng>;KESTROVE_SETUP=${CMAKE_BINARY_DIR}/Kestrove-setup.exe")
# Every text of every window shown whole, once per shipped language under its own locale, so
# that each is measured in the fonts and code page its users have.
foreach(locale "en_US.UTF-8:1252" "zh_CN.UTF-8:936" "zh_TW.UTF-8:950")
    string(REPLACE ":" ";" parts ${locale})
    list(GET parts 0 lang)
    list(GET parts 1 acp)
    add_test(NAME win32_text_fit.${acp} COMMAND win32_tests --gtest_filter=TextFit.*)
    set_tests_properties(win32_text_fit.${acp} PROPERTIES
        ENVIRONMENT "LANG=${lang};LC_ALL=${lang};KESTROVE_EXPECT_ACP=${acp};KESTROVE_LANG=${CMAKE_SOURCE_DIR}/lang"
        FAIL_REGULAR_EXPRESSION "Running 0 tests")
endforeach()

# The check and the repair on a seeded prefix, verified by an independent reader.
foreach(seed healthy faulty)
    add_test(NAME runtime.${seed}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                     ${CMAKE_SOURCE_DIR}/tests/win32/runtime-scenario.sh ${seed}
                     $<TARGET_FILE:win32_tests> $<TARGET_FILE:certd_tarn>)
endforeach()

# What a person sees: the GUI driver starts Kestrove.exe in a fresh prefix per scenario.
# The driver and every scenario file in tests/e2e; the menu probe is a DLL of its own.
file(GLOB KESTROVE_GUI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
list(FILTER KESTROVE_GUI_SOURCES EXCLUDE REGEX "/MenuProbe\\.cpp$")
add_executable(gui_driver ${KESTROVE_GUI_SOURCES})
add_library(menu_probe SHARED tests/e2e/MenuProbe.cpp)
set_target_properties(menu_probe PROPERTIES PREFIX "")
target_link_libraries(menu_probe PRIVATE user32)
# The token scenarios install the simulator (tools/p11sim) into their prefix.
add_dependencies(gui_driver menu_probe p11sim p11sim_noaux p11sim_nolist)
target_include_directories(gui_driver PRIVATE ${CMAKE_SOURCE_DIR})
# The token scenarios' certificates are the decoders' fixtures, written into the prefix.
target_link_libraries(gui_driver PRIVATE kestrove_win32 kestrove_driving certificate_fixtures gtest
                      gtest_main shlwapi user32 kernel32)
# Every scenario in the driver is its own ctest test, listed from the driver itself when ctest
# starts (through Wine, once per rebuild of the driver), so a new scenario cannot be left out.
# The Chinese-locale scenarios only mean something under a Chinese locale; they run below,
# once per locale, and not in this plain set.
include(GoogleTest)
gtest_discover_tests(gui_driver
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_FILTER -*FollowsTheChineseLocale)
# The scenarios' properties are set by a second ctest script, run after the discovery, on the
# list it leaves in gui_driver_TESTS: ENVIRONMENT holds several variables, and a list value
# does not survive the layers of gtest_discover_tests' PROPERTIES. The same script fails the
# run when the driver listed no scenario at all (a listing lost on its way out of Wine would
# otherwise leave the GUI layer empty and everything green).
set(KESTROVE_GUI_ENVIRONMENT
    "KESTROVE_EXE=$<TARGET_FILE:Kestrove>"
    "KESTROVE_DAEMON=$<TARGET_FILE:certd_tarn>"
    "KESTROVE_P11SIM_INSTALL=${CMAKE_SOURCE_DIR}/scripts/install-p11sim.sh"
    "KESTROVE_P11SIM_DLL=$<TARGET_FILE:p11sim>"
    "KESTROVE_P11SIM_NOAUX_DLL=$<TARGET_FILE:p11sim_noaux>"
    "KESTROVE_P11SIM_NOLIST_DLL=$<TARGET_FILE:p11sim_nolist>")
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/gui_scenarios.cmake CONTENT "\
if(DEFINED gui_driver_TESTS AND gui_driver_TESTS STREQUAL \"\")
  add_test(gui_driver_LISTED_NO_SCENARIO gui_driver_LISTED_NO_SCENARIO)
elseif(gui_driver_TESTS)
  set_tests_properties(\${gui_driver_TESTS} PROPERTIES
    ENVIRONMENT [[${KESTROVE_GUI_ENVIRONMENT}]])
endif()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_CURRENT_BINARY_DIR}/gui_scenarios.cmake)

# The shipped Chinese files under their locales. A filter that matches nothing passes in
# GoogleTest, so a run that ran no test fails here: renaming the scenario cannot empty it.
foreach(locale "zh_CN.UTF-8:936" "zh_TW.UTF-8:950")
    string(REPLACE ":" ";" parts ${locale})
    list(GET parts 0 lang)
    list(GET parts 1 acp)
    set(name GuiLanguage.ShippedFileFollowsTheChineseLocale.${acp})
    add_test(NAME ${name}
             COMMAND gui_driver --gtest_filter=GuiLanguage.ShippedFileFollowsTheChineseLocale)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "LANG=${lang};LC_ALL=${lang};KESTROVE_EXPECT_ACP=${acp};KESTROVE_EXE=$<TARGET_FILE:Kestrove>;KESTROVE_LANG=${CMAKE_SOURCE_DIR}/lang"
        FAIL_REGULAR_EXPRESSION "Running 0 tests")
    set(name GuiLanguageTokenCommand.TokenInformationFollowsTheChineseLocale.${acp})
    add_test(NAME ${name} COMMAND gui_driver
             --gtest_filter=GuiLanguageTokenCommand.TokenInformationFollowsTheChineseLocale)
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${KESTROVE_GUI_ENVIRONMENT};LANG=${lang};LC_ALL=${lang};KESTROVE_EXPECT_ACP=${acp};KESTROVE_LANG=${CMAKE_SOURCE_DIR}/lang"
        FAIL_REGULAR_EXPRESSION "Running 0 tests")
endforeach()

# iostreams would bring most of a megabyte of static runtime into the program; the texts of
# their error messages and type names give them away even in a stripped program.
add_test(NAME program.carries_no_iostreams
         COMMAND sh -c "! grep -aq ios_base \"$1\"" sh $<TARGET_FILE:Kestrove>)
add_test(NAME program.imports_only_system_dlls
         COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/check-imports.sh $<TARGET_FILE:Kestrove>)

# The token simulator and its tests (development only).
include(cmake/TokenSimulator.cmake)

# The older-Windows path for real: a prefix that reports Windows XP starts without an
# elevation step, then checks, repairs and initialises the simulated token.
add_test(NAME windows_xp.startup_check_repair_initialise
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                 ${CMAKE_SOURCE_DIR}/tests/win32/xp-scenario.sh
                 $<TARGET_FILE:win32_tests> $<TARGET_FILE:gui_driver>)
set_tests_properties(windows_xp.startup_check_repair_initialise PROPERTIES
    ENVIRONMENT "${KESTROVE_GUI_ENVIRONMENT}"
    FAIL_REGULAR_EXPRESSION "Running 0 tests|\\[  SKIPPED \\]")

# kestrove-check.exe: the status check for consoles, remote shells and fleet scripts, built
# beside Kestrove.exe from the same check and repair; fully static, console subsystem.
set_source_files_properties(console/win32/KestroveCheck.rc PROPERTIES OBJECT_DEPENDS
    ${KESTROVE_GENERATED_RES}/KestroveCheck.manifest)
add_executable(kestrove-check console/win32/CheckMain.cpp console/win32/Win32Console.cpp
                              console/win32/KestroveCheck.rc)
target_link_libraries(kestrove-check PRIVATE kestrove_console kestrove_win32)
target_include_directories(kestrove-check PRIVATE ${KESTROVE_GENERATED_RES})
target_link_options(kestrove-check PRIVATE -s)
kestrove_version_resource(kestrove-check "Kestrove USBKey runtime check for the console")
add_test(NAME check_command.imports_only_system_dlls
         COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/check-imports.sh $<TARGET_FILE:kestrove-check>
                 console)
# On seeded prefixes: each fault, the exit codes, the JSON read by python3, the repair, and
# the report in Chinese from a language file.
add_test(NAME check_command.scenarios
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                 ${CMAKE_SOURCE_DIR}/tests/win32/check-command-scenario.sh
                 $<TARGET_FILE:kestrove-check> $<TARGET_FILE:certd_tarn> ${CMAKE_SOURCE_DIR}/lang
                 $<TARGET_FILE:p11sim>)

# kestrove-lng.exe, the translators' checker, decoding with the system's own tables; run over
# the shipped files and the broken ones by the same script as the Linux build.
add_executable(kestrove-lng tools/lang/KestroveLng.cpp tools/lang/win32/Win32CodePages.cpp)
target_link_libraries(kestrove-lng PRIVATE language_file_review kernel32)
target_link_options(kestrove-lng PRIVATE -s)
kestrove_version_resource(kestrove-lng "Kestrove language file checker")
add_test(NAME kestrove_lng.windows
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                 ${CMAKE_SOURCE_DIR}/tests/lang/kestrove-lng-files.sh
                 $<TARGET_FILE:kestrove-lng> ${CMAKE_SOURCE_DIR}/lang)

# Kestrove-setup.exe (NSIS): Kestrove.exe, kestrove-check.exe and lang\ under Program Files.
# The portable zip above stays.
# NSIS stores each file's time: it packs staged copies, like the zip.
find_program(KESTROVE_MAKENSIS makensis REQUIRED)
set(KESTROVE_SETUP ${CMAKE_BINARY_DIR}/Kestrove-setup.exe)
set(stage ${CMAKE_BINARY_DIR}/stage/setup)
add_custom_command(OUTPUT ${KESTROVE_SETUP}
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/stage-release-files.sh ${stage}
            $<TARGET_FILE:Kestrove> $<TARGET_FILE:kestrove-check> ${CMAKE_SOURCE_DIR}/lang
    COMMAND ${KESTROVE_MAKENSIS} -V2 -DVERSION=${KESTROVE_VERSION}
            -DVERSION_NUMBERS=${KESTROVE_VERSION_DOTTED} -DPUBLISHER=${KESTROVE_PUBLISHER}
            -DCOPYRIGHT=${KESTROVE_COPYRIGHT}
            -DPROGRAM=${stage}/Kestrove.exe -DCHECK=${stage}/kestrove-check.exe
            -DLANGUAGES=${stage}/lang -DOUTFILE=${KESTROVE_SETUP}
            ${CMAKE_SOURCE_DIR}/installer/Kestrove.nsi
    DEPENDS Kestrove kestrove-check ${CMAKE_SOURCE_DIR}/installer/Kestrove.nsi
            ${KESTROVE_LANGUAGE_FILES} ${CMAKE_SOURCE_DIR}/scripts/stage-release-files.sh
    VERBATIM
    COMMENT "Making Kestrove-setup.exe")
add_custom_target(installer ALL DEPENDS ${KESTROVE_SETUP})
# Reads the main dialog's log pane of an installed Kestrove.exe, for the installer scenario.
add_executable(installed_probe tests/installer/InstalledProbe.cpp)
target_link_libraries(installed_probe PRIVATE kestrove_driving)
add_test(NAME installer.silent_install_and_uninstall
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                 ${CMAKE_SOURCE_DIR}/tests/installer/installer-scenario.sh ${KESTROVE_SETUP}
                 $<TARGET_FILE:installed_probe> $<TARGET_FILE:certd_tarn>
                 $<TARGET_FILE:Kestrove> $<TARGET_FILE:kestrove-check> ${CMAKE_SOURCE_DIR}/lang)
# The setup and the uninstaller while Kestrove or a kestrove-check runs, silent and asked; each
# scenario is its own test in a fresh prefix, listed from the driver like the GUI scenarios.
add_executable(installer_driver tests/installer/RunningKestroveScenarios.cpp
                                tests/installer/Installation.cpp)
target_link_libraries(installer_driver PRIVATE kestrove_driving gtest gtest_main shell32 advapi32)
add_dependencies(installer_driver installer)
gtest_discover_tests(installer_driver
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_PREFIX "installer.")
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/installer_scenarios.cmake CONTENT "\
if(DEFINED installer_driver_TESTS AND installer_driver_TESTS STREQUAL \"\")
  add_test(installer_driver_LISTED_NO_SCENARIO installer_driver_LISTED_NO_SCENARIO)
elseif(installer_driver_TESTS)
  set_tests_properties(\${installer_driver_TESTS} PROPERTIES
    ENVIRONMENT [[KESTROVE_SETUP=${KESTROVE_SETUP};KESTROVE_EXE=$<TARGET_FILE:Kestrove>;KESTROVE_CHECK=$<TARGET_FILE:kestrove-check>;KESTROVE_LANG=${CMAKE_SOURCE_DIR}/lang]])
endif()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_CURRENT_BINARY_DIR}/installer_scenarios.cmake)

# The same scenarios on 64-bit Windows, where nearly every user runs this 32-bit program under
# WOW64: a 64-bit prefix (KESTROVE_WINEARCH=win64 makes wine-run.sh copy the 64-bit template)
# with the runtime laid out in the 32-bit views, SysWOW64, "Program Files (x86)" and
# HKLM\SOFTWARE\WOW6432Node. The scenarios read back both views.
set(KESTROVE_WIN64 KESTROVE_WINEARCH=win64)
foreach(seed healthy faulty)
    add_test(NAME win64.runtime.${seed}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                     ${CMAKE_SOURCE_DIR}/tests/win32/runtime-scenario.sh ${seed}
                     $<TARGET_FILE:win32_tests> $<TARGET_FILE:certd_tarn>)
    set_tests_properties(win64.runtime.${seed} PROPERTIES ENVIRONMENT ${KESTROVE_WIN64}
                         FAIL_REGULAR_EXPRESSION "Running 0 tests")
endforeach()
add_test(NAME win64.check_command.scenarios
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                 ${CMAKE_SOURCE_DIR}/tests/win32/check-command-scenario.sh
                 $<TARGET_FILE:kestrove-check> $<TARGET_FILE:certd_tarn> ${CMAKE_SOURCE_DIR}/lang
                 $<TARGET_FILE:p11sim>)
set_tests_properties(win64.check_command.scenarios PROPERTIES ENVIRONMENT ${KESTROVE_WIN64})
add_test(NAME win64.installer.silent_install_and_uninstall
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                 ${CMAKE_SOURCE_DIR}/tests/installer/installer-scenario.sh ${KESTROVE_SETUP}
                 $<TARGET_FILE:installed_probe> $<TARGET_FILE:certd_tarn>
                 $<TARGET_FILE:Kestrove> $<TARGET_FILE:kestrove-check> ${CMAKE_SOURCE_DIR}/lang)
set_tests_properties(win64.installer.silent_install_and_uninstall PROPERTIES
    ENVIRONMENT ${KESTROVE_WIN64})
# The token initialised, read and given a new PIN through the simulator in SysWOW64, the folder
# the tool is shown as its system folder.
foreach(scenario
        GuiToken.InitialisationWipesAndPersonalisesTheFirstToken
        GuiToken/GuiTokenInformation.ShowsTheFirstTokenAndItsCertificatesWithoutAPin/one_token_with_an_expired_and_a_valid_certificate
        GuiToken/GuiPinChange.EndsWithItsMessageAndLeavesTheTokenAsItSays/changed)
    add_test(NAME win64.${scenario} COMMAND gui_driver --gtest_filter=${scenario})
    set_tests_properties(win64.${scenario} PROPERTIES
        ENVIRONMENT "${KESTROVE_GUI_ENVIRONMENT};${KESTROVE_WIN64}"
        FAIL_REGULAR_EXPRESSION "Running 0 tests")
endforeach()

# Everything a release ships, built by `scripts/build.sh win32 shipped`; two builds of one
# commit give these the same bytes (scripts/check-reproducible.sh compares them).
add_custom_target(shipped)
add_dependencies(shipped Kestrove kestrove-check kestrove-lng installer portable_zip)

# Kestrove.msi and its scenarios; signing what ships.
include(cmake/Msi.cmake)
include(cmake/Signing.cmake)
add_dependencies(shipped msi)
