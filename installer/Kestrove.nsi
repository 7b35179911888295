; Kestrove-setup.exe: installs Kestrove.exe, kestrove-check.exe and the language files under
; Program Files\Kestrove, adds a Start menu shortcut and registers an uninstaller. It touches
; nothing of the USBKey runtime: no file of it and none of its registry values; putting the
; runtime right is Kestrove's job, on the user's request.
;
; Built by the Windows tree (cmake/Windows.cmake), which passes:
;   VERSION    the product version, as kestrove-check --version prints it
;   VERSION_NUMBERS  the same in four numbers (1.0 is 1.0.0.0)
;   PUBLISHER  the publisher the programs' version resources name, and COPYRIGHT
;   PROGRAM    Kestrove.exe      CHECK  kestrove-check.exe
;   LANGUAGES  the folder with the shipped Kestrove_<id>.lng files
;   OUTFILE    where Kestrove-setup.exe goes
; and, for a signed release (scripts/sign.sh), SIGN_UNINSTALLER: a command that signs the file
; named after it in place, run on the uninstaller before it is packed into the setup.
; Silent: Kestrove-setup.exe /S [/D=folder] and uninstall.exe /S.
;
; Neither the setup nor the uninstaller touches a file while Kestrove runs or one of its files
; is in use: each asks the user to close it and retry, and a silent one changes nothing and
; exits with STATUS_IN_USE, so that no install is ever left half replaced or half removed.

Unicode true
SetCompressor /SOLID lzma
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"

!define PRODUCT "Kestrove"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrove"
; The mutex a running Kestrove.exe holds for its single instance (kSingleInstanceName in
; app/ToolApp.h).
!define SINGLE_INSTANCE "tarn_tool_single_instance_msgid"
; Exit status of a silent run that changed nothing because Kestrove was running or one of its
; files was in use: ERROR_SHARING_VIOLATION, apart from NSIS's own 1 (cancelled) and 2
; (aborted, or the setup itself is damaged). An interactive Cancel exits with 1.
!define STATUS_IN_USE 32

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
!ifdef SIGN_UNINSTALLER
  !uninstfinalize '${SIGN_UNINSTALLER} "%1"'
!endif
InstallDir "$PROGRAMFILES\${PRODUCT}"
; The program writes the machine's registry and the shortcut is for every user.
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION_NUMBERS}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey "InternalName" "Kestrove-setup"
VIAddVersionKey "OriginalFilename" "Kestrove-setup.exe"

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
  ; Started by un.RemoveUninstaller: wait for that uninstaller to end, then remove what it
  ; could not. Our own file goes at the next restart, as NSIS's temporary copy does.
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AFTER=" $R1
  ${IfNot} ${Errors}
    System::Call 'kernel32::OpenProcess(i 0x00100000, i 0, i R1) p .R2'
    ${If} $R2 P<> 0
      System::Call 'kernel32::WaitForSingleObject(p R2, i -1)'
      System::Call 'kernel32::CloseHandle(p R2)'
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete /REBOOTOK "$EXEPATH"
    RMDir /REBOOTOK "$EXEDIR"
    Quit
  ${EndIf}
FunctionEnd

; Sets $R0 to why Kestrove's files in $INSTDIR cannot be replaced or removed now, or to ""
; when nothing stands in the way. Uses $R1 and $R2.
!macro HOLDER_OF_FILE FILE
  ${If} $R0 == ""
  ${AndIf} ${FileExists} "${FILE}"
    ; Windows refuses to open a running program's file for writing, and sharing nothing fails
    ; while anyone else has the file open: a kestrove-check holds no mutex, and a scanner or
    ; an editor may hold a language file. Opening changes neither the bytes nor the times.
    ; Renaming would prove nothing: a running program's file can be renamed.
    System::Call 'kernel32::CreateFileW(w "${FILE}", i 0x40000000, i 0, p 0, i 3, i 0x80, p 0) p .R1 ?e'
    Pop $R2
    ${If} $R1 = -1 ; INVALID_HANDLE_VALUE
      ${If} $R2 <> 2 ; a file gone in the meantime stands in nobody's way
        StrCpy $R0 "${FILE} is in use by another program."
      ${EndIf}
    ${Else}
      System::Call 'kernel32::CloseHandle(p R1)'
    ${EndIf}
  ${EndIf}
!macroend

!macro DEFINE_KESTROVE_HOLDER UN
Function ${UN}FindKestroveHolder
  StrCpy $R0 ""
  ; The mutex finds Kestrove wherever it was started from; SYNCHRONIZE is all we ask of it.
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${SINGLE_INSTANCE}") p .R1 ?e'
  Pop $R2
  ${If} $R1 P<> 0
    System::Call 'kernel32::CloseHandle(p R1)'
    StrCpy $R0 "Kestrove is running."
  ${ElseIf} $R2 = 5 ; ERROR_ACCESS_DENIED: it exists, only not for us
    StrCpy $R0 "Kestrove is running."
  ${EndIf}
  !insertmacro HOLDER_OF_FILE "$INSTDIR\Kestrove.exe"
  !insertmacro HOLDER_OF_FILE "$INSTDIR\kestrove-check.exe"
  !insertmacro HOLDER_OF_FILE "$INSTDIR\lang\Kestrove_1033.lng"
  !insertmacro HOLDER_OF_FILE "$INSTDIR\lang\Kestrove_2052.lng"
  !insertmacro HOLDER_OF_FILE "$INSTDIR\lang\Kestrove_1028.lng"
  ; The uninstaller is replaced by the setup; the uninstaller itself deals with its own file.
  !if "${UN}" == ""
    !insertmacro HOLDER_OF_FILE "$INSTDIR\uninstall.exe"
  !endif
FunctionEnd
!macroend
!insertmacro DEFINE_KESTROVE_HOLDER ""
!insertmacro DEFINE_KESTROVE_HOLDER "un."

; Returns once nothing holds Kestrove's files, to be called before the first file is touched.
; Otherwise the user closes Kestrove and retries, or cancels; a silent run cannot ask, so it
; ends at once. Either way the program ends without having changed anything.
!macro DEFINE_WAIT_FOR_KESTROVE UN WHAT
Function ${UN}WaitForKestrove
  Push $R0
  Push $R1
  Push $R2
  look:
    Call ${UN}FindKestroveHolder
    ${If} $R0 != ""
      MessageBox MB_ICONEXCLAMATION|MB_RETRYCANCEL "$R0$\r$\n$\r$\nClose Kestrove and kestrove-check, then choose Retry. Cancel ends the ${WHAT} and leaves everything as it is." /SD IDCANCEL IDRETRY look
      ${If} ${Silent}
        SetErrorLevel ${STATUS_IN_USE}
      ${Else}
        SetErrorLevel 1
      ${EndIf}
      Quit
    ${EndIf}
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro DEFINE_WAIT_FOR_KESTROVE "" "setup"
!insertmacro DEFINE_WAIT_FOR_KESTROVE "un." "uninstall"

Section "Kestrove"
  ; Before the folder is even made: an install over a running copy would be half replaced.
  Call WaitForKestrove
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
  ; Started plainly, the uninstaller hands its work to a copy of itself in the temporary folder
  ; and returns 0 at once (NSIS does so to be able to delete its own file). Run in place, as
  ; _?= asks (unquoted and last, as NSIS wants it), it returns only when it has finished, with
  ; its real status: what a script or a deployment tool needs.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Call un.WaitForKestrove
  ; A folder that is a process's current directory cannot be removed: ours, or that of the
  ; copy un.RemoveUninstaller may start, which takes it from us.
  SetOutPath "$TEMP"
  ; Only what we installed, by name: a folder the user pointed us at may hold other files.
  Delete "$INSTDIR\Kestrove.exe"
  Delete "$INSTDIR\kestrove-check.exe"
  Delete "$INSTDIR\lang\Kestrove_1033.lng"
  Delete "$INSTDIR\lang\Kestrove_2052.lng"
  Delete "$INSTDIR\lang\Kestrove_1028.lng"
  Call un.RemoveUninstaller
  RMDir "$INSTDIR\lang"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Removes uninstall.exe, or has it removed. Run in place (the quiet uninstall string), it is our
; own running file, which Windows keeps, and NSIS holds it open besides: so a copy of us in
; the temporary folder waits for us to end and then removes it and the folder.
Function un.RemoveUninstaller
  ClearErrors
  Delete "$INSTDIR\uninstall.exe"
  ${IfNot} ${Errors}
    Return
  ${EndIf}
  GetTempFileName $R0
  Delete $R0
  CreateDirectory $R0
  System::Call 'kernel32::GetCurrentProcessId() i .R1'
  ClearErrors
  CopyFiles /SILENT "$EXEPATH" "$R0\uninstall.exe"
  ${IfNot} ${Errors}
    Exec '"$R0\uninstall.exe" /S /AFTER=$R1 _?=$INSTDIR'
  ${EndIf}
  ${If} ${Errors}
    ; No copy to do it: Windows removes them at the next restart.
    Delete /REBOOTOK "$INSTDIR\uninstall.exe"
    RMDir /REBOOTOK "$INSTDIR"
  ${EndIf}
FunctionEnd
