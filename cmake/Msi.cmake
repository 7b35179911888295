# Kestrove.msi, beside Kestrove-setup.exe and with the same content, for deployment with
# Windows Installer (installer/Kestrove.wxs, made by scripts/make-msi.sh with wixl): the same
# bytes from the same commit.
find_program(KESTROVE_WIXL wixl REQUIRED)
set(KESTROVE_MSI ${CMAKE_BINARY_DIR}/Kestrove.msi)
# The package carries the time of the release (SOURCE_DATE_EPOCH, else the last commit's),
# which changes with a new commit while no input file does: a file that changes only then
# makes the package again.
set(KESTROVE_MSI_EPOCH ${CMAKE_BINARY_DIR}/Kestrove.msi.epoch)
add_custom_target(msi_epoch
    COMMAND sh -c "bash \"$0\" --epoch >\"$1\"" ${CMAKE_SOURCE_DIR}/scripts/make-msi.sh
            ${KESTROVE_MSI_EPOCH}.new
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KESTROVE_MSI_EPOCH}.new ${KESTROVE_MSI_EPOCH}
    BYPRODUCTS ${KESTROVE_MSI_EPOCH}
    VERBATIM)
add_custom_command(OUTPUT ${KESTROVE_MSI}
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-msi.sh ${KESTROVE_VERSION}
            $<TARGET_FILE:Kestrove> $<TARGET_FILE:kestrove-check> ${CMAKE_SOURCE_DIR}/lang
            ${KESTROVE_MSI}
    DEPENDS Kestrove kestrove-check ${CMAKE_SOURCE_DIR}/installer/Kestrove.wxs
            ${CMAKE_SOURCE_DIR}/scripts/make-msi.sh ${CMAKE_SOURCE_DIR}/scripts/msi-summary.py
            ${CMAKE_SOURCE_DIR}/res/app.ico ${KESTROVE_LANGUAGE_FILES} ${KESTROVE_MSI_EPOCH}
    COMMENT "Making Kestrove.msi")
add_custom_target(msi ALL DEPENDS ${KESTROVE_MSI})
add_dependencies(msi msi_epoch)

add_test(NAME msi.reproducible
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/installer/msi-reproducible.sh
                 $<TARGET_FILE:Kestrove> $<TARGET_FILE:kestrove-check> ${CMAKE_SOURCE_DIR}/lang
                 ${KESTROVE_VERSION})
# Install, upgrade to a higher version, refused downgrade and uninstall, in a 32-bit and a
# 64-bit prefix.
foreach(arch win32 win64)
    set(name msi.install_upgrade_uninstall)
    if(arch STREQUAL win64)
        set(name win64.${name})
    endif()
    add_test(NAME ${name}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                     ${CMAKE_SOURCE_DIR}/tests/installer/msi-scenario.sh ${KESTROVE_MSI}
                     ${KESTROVE_VERSION} $<TARGET_FILE:Kestrove> $<TARGET_FILE:kestrove-check>
                     ${CMAKE_SOURCE_DIR}/lang $<TARGET_FILE:certd_tarn>)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT KESTROVE_WINEARCH=${arch})
endforeach()
