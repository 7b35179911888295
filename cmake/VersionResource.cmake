# The version resource every shipped program carries, all from the one KESTROVE_VERSION.
# The publisher is the one the setup names (installer/Kestrove.nsi gets both from here).
set(KESTROVE_PUBLISHER "Ostermere")
set(KESTROVE_COPYRIGHT "Copyright (C) 2026 ${KESTROVE_PUBLISHER}")

# kestrove_version_resource(TARGET DESCRIPTION): TARGET's own VERSIONINFO, made from
# res/VersionInfo.rc.in, with DESCRIPTION as its FileDescription.
function(kestrove_version_resource target description)
    set(file_name ${target}.exe)
    set(internal_name ${target})
    set(rc ${CMAKE_BINARY_DIR}/version/${target}.rc)
    configure_file(${CMAKE_SOURCE_DIR}/res/VersionInfo.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()

# The manifests name the same version as their assembly's; the resource scripts find them
# here by name (KESTROVE_GENERATED_RES is on their include path).
set(KESTROVE_GENERATED_RES ${CMAKE_BINARY_DIR}/version)
configure_file(${CMAKE_SOURCE_DIR}/res/Kestrove.manifest.in
               ${KESTROVE_GENERATED_RES}/Kestrove.manifest @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/console/win32/KestroveCheck.manifest.in
               ${KESTROVE_GENERATED_RES}/KestroveCheck.manifest @ONLY)

# The same values for the scripts that make a release outside the build (scripts/sign.sh packs
# the setup again around the signed programs), so they never parse this file or repeat it.
file(WRITE ${CMAKE_BINARY_DIR}/release-values.sh
     "KESTROVE_VERSION='${KESTROVE_VERSION}'\n"
     "KESTROVE_VERSION_DOTTED='${KESTROVE_VERSION_DOTTED}'\n"
     "KESTROVE_PUBLISHER='${KESTROVE_PUBLISHER}'\n"
     "KESTROVE_COPYRIGHT='${KESTROVE_COPYRIGHT}'\n")
