; Kestrove-setup.exe: installs Kestrove.exe, kestrove-check.exe and the language files under
; Program Files\Kestrove, adds a Start menu shortcut and registers an uninstaller. It touches
; nothing of the USBKey runtime: no file of it and none of its registry values; putting the
; runtime right is Kestrove's job, on the user's request.
;
; Built by the Windows tree (cmake/Windows.cmake), which passes:
;   VERSION    the product version, as kestrove-check --version prints it
;   PROGRAM    Kestrove.exe      CHECK  kestrove-check.exe
;   LANGUAGES  the folder with the shipped Kestrove_<id>.lng files
;   OUTFILE    where Kestrove-setup.exe goes
; Silent: Kestrove-setup.exe /S [/D=folder] and uninstall.exe /S.

Unicode true
SetCompressor /SOLID lzma
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"

!define PRODUCT "Kestrove"
!define PUBLISHER "Ostermere"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrove"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${PRODUCT}"
; The program writes the machine's registry and the shortcut is for every user.
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Kestrove.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext all
  ; The manifest asks for elevation; before Vista nobody asks, so look for ourselves.
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP|MB_OK "Installing Kestrove needs administrator rights." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  ; Another installer of ours running at the same time would fight over the same files.
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "Kestrove-setup") p .r0 ?e'
  Pop $1
  ${If} $1 == 183 ; ERROR_ALREADY_EXISTS
    MessageBox MB_ICONSTOP|MB_OK "The Kestrove setup is already running." /SD IDOK
    SetErrorLevel 1
    Quit
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Kestrove"
  SetOutPath "$INSTDIR"
  File "/oname=Kestrove.exe" "${PROGRAM}"
  File "/oname=kestrove-check.exe" "${CHECK}"
  SetOutPath "$INSTDIR\lang"
  File "${LANGUAGES}/Kestrove_1033.lng"
  File "${LANGUAGES}/Kestrove_2052.lng"
  File "${LANGUAGES}/Kestrove_1028.lng"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Kestrove.exe" "" "$INSTDIR\Kestrove.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Kestrove.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  ; Only what we installed, by name: a folder the user pointed us at may hold other files.
  Delete "$INSTDIR\Kestrove.exe"
  Delete "$INSTDIR\kestrove-check.exe"
  Delete "$INSTDIR\lang\Kestrove_1033.lng"
  Delete "$INSTDIR\lang\Kestrove_2052.lng"
  Delete "$INSTDIR\lang\Kestrove_1028.lng"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\lang"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
