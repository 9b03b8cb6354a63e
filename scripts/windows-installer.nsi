; The Kerbo installer for Windows: per user, without administrator rights, with a Start menu
; entry and, as an option chosen by default, a start at login. Built by the Windows build:
;   makensis -DVERSION=1.2.9 -DSTAGE=<folder holding bin/ and share/> -DOUTFILE=<setup.exe> \
;            windows-installer.nsi
; Kerbo is a 64-bit program, and so is its installer.
Target amd64-unicode
!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kerbo"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "Kerbo ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Kerbo"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Kerbo" SecProgram
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Kerbo.lnk" "$INSTDIR\bin\kerbo.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kerbo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Orvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Start Kerbo when I log in" SecRun
  WriteRegStr HKCU "${RUN_KEY}" "Kerbo" '"$INSTDIR\bin\kerbo.exe"'
SectionEnd

; The user's settings (HKCU\Software\Orvane\Kerbo) stay: they are the user's, not the
; program's, and a later installation picks them up again.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Kerbo.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Kerbo"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\share"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
