# scripts/sign.sh with a throw-away CA (tests/installer/signing.sh), then the signed setup and
# the signed package installed and removed under Wine, their installed programs verified
# against that CA. The first test leaves the signed files for the other two.
set(KESTROVE_SIGNED ${CMAKE_BINARY_DIR}/signing-test)
add_test(NAME signing.sign_and_verify
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/installer/signing.sh
                 $<TARGET_FILE_DIR:Kestrove> ${KESTROVE_SIGNED})
set_tests_properties(signing.sign_and_verify PROPERTIES FIXTURES_SETUP signed_release)
add_test(NAME signing.setup_installs_and_uninstalls
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                 ${CMAKE_SOURCE_DIR}/tests/installer/installer-scenario.sh
                 ${KESTROVE_SIGNED}/signed/Kestrove-setup.exe $<TARGET_FILE:installed_probe>
                 $<TARGET_FILE:certd_tarn> ${KESTROVE_SIGNED}/signed/Kestrove.exe
                 ${KESTROVE_SIGNED}/signed/kestrove-check.exe ${CMAKE_SOURCE_DIR}/lang)
add_test(NAME signing.msi_installs_and_uninstalls
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --script
                 ${CMAKE_SOURCE_DIR}/tests/installer/msi-scenario.sh
                 ${KESTROVE_SIGNED}/signed/Kestrove.msi ${KESTROVE_VERSION}
                 ${KESTROVE_SIGNED}/signed/Kestrove.exe ${KESTROVE_SIGNED}/signed/kestrove-check.exe
                 ${CMAKE_SOURCE_DIR}/lang $<TARGET_FILE:certd_tarn>)
set_tests_properties(signing.setup_installs_and_uninstalls signing.msi_installs_and_uninstalls
    PROPERTIES FIXTURES_REQUIRED signed_release
               ENVIRONMENT KESTROVE_VERIFY_CA=${KESTROVE_SIGNED}/ca.pem)
