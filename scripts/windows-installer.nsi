; The Kerbo installer for Windows: per user, without administrator rights, with a Start menu
; entry and, as an option chosen by default, a start at login. Built by the Windows build:
;   makensis -DVERSION=1.2.9 -DFILES=<files.nsh> -DICON=<kerbo.ico> -DOUTFILE=<setup.exe> \
;            windows-installer.nsi
; FILES is written by windows-installer-files.sh from the staged folder (with SIZE_KB, the
; size of what it installs). Kerbo is a 64-bit
; program, and so is its installer.
;
; What it installs it lists in the installation folder (installed-files.txt): every file, and
; every folder it made. The uninstaller removes exactly those, so a folder the user chose that
; holds files of their own keeps them. A Kerbo that runs is asked to end first.
Target amd64-unicode
Unicode true
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kerbo"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define LIST "installed-files.txt"
!define PROGRAM "$INSTDIR\bin\kerbo.exe"

Name "Kerbo ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Kerbo"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
; A file that cannot be written stops the installation; it is never skipped.
AllowSkipFiles off

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Kerbo"
VIAddVersionKey /LANG=1033 "CompanyName" "Orvane"
VIAddVersionKey /LANG=1033 "FileDescription" "Kerbo ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}.0"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Orvane"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "${PROGRAM}"
!define MUI_FINISHPAGE_RUN_TEXT "Start Kerbo"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var KerboList        ; the list being written
Var KerboOwnsInstdir ; 1 when an installation made the installation folder itself

!include "${FILES}"

!macro KERBO_FUNCTIONS UN
; Waits until the installed kerbo.exe can be written, that is until no Kerbo runs from it;
; after ten seconds the user is asked to end it (a silent run gives up).
Function ${UN}KerboWaitForEnd
  Push $R0
  Push $R1
  StrCpy $R1 0
  loop:
    IfFileExists "${PROGRAM}" 0 done
    ClearErrors
    FileOpen $R0 "${PROGRAM}" a
    IfErrors 0 writable
    IntOp $R1 $R1 + 1
    IntCmp $R1 20 ask wait ask
  ask:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Kerbo is still running from $INSTDIR.$\r$\nEnd it with Exit in its tray menu, then choose Retry." /SD IDCANCEL IDRETRY retry
    Abort "Kerbo is still running."
  retry:
    StrCpy $R1 0
  wait:
    Sleep 500
    Goto loop
  writable:
    FileClose $R0
  done:
  Pop $R1
  Pop $R0
FunctionEnd

; The entry of a line of the list ("F path" or "D path", the path within the installation
; folder), or "" for a line that is none: a path that leaves the folder is never followed.
Function ${UN}KerboListEntry
  Exch $R0
  Push $R1
  Push $R2
  strip:
    StrCpy $R1 $R0 1 -1
    StrCmp $R1 "$\r" +2
    StrCmp $R1 "$\n" 0 +3
    StrCpy $R0 $R0 -1
    Goto strip
  StrCpy $R1 $R0 2
  StrCmp $R1 "F " +2
  StrCmp $R1 "D " 0 bad
  StrCpy $R1 $R0 1 2
  StrCmp $R1 "" bad
  StrCmp $R1 "\" bad
  StrCmp $R1 "/" bad
  StrCpy $R2 2
  scan:
    StrCpy $R1 $R0 2 $R2
    StrCmp $R1 "" good
    StrCmp $R1 ".." bad
    StrCpy $R1 $R0 1 $R2
    StrCmp $R1 ":" bad
    IntOp $R2 $R2 + 1
    Goto scan
  bad:
    StrCpy $R0 ""
  good:
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Works through a list: kind F deletes its files, D removes its folders where they are empty,
; K writes its folder lines to the list being written. Takes the list's path, then the kind.
Function ${UN}KerboWorkThroughList
  Exch $R0 ; kind
  Exch
  Exch $R1 ; list
  Push $R2
  Push $R3
  ClearErrors
  FileOpen $R1 $R1 r
  IfErrors done
  loop:
    ClearErrors
    FileRead $R1 $R2
    IfErrors close
    Push $R2
    Call ${UN}KerboListEntry
    Pop $R2
    StrCpy $R3 $R2 1
    StrCmp $R0 "K" 0 +4
      StrCmp $R3 "D" 0 loop
      FileWrite $KerboList "$R2$\r$\n"
      Goto loop
    StrCmp $R3 $R0 0 loop
    StrCpy $R2 $R2 "" 2
    StrCmp $R0 "F" 0 +3
      Delete "$INSTDIR\$R2"
      Goto loop
    StrCmp $R2 "." 0 +3
      StrCpy $KerboOwnsInstdir 1
      Goto loop
    RMDir "$INSTDIR\$R2"
    Goto loop
  close:
    FileClose $R1
  done:
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro KERBO_FUNCTIONS ""
!insertmacro KERBO_FUNCTIONS "un."

Section "Kerbo" SecProgram
  SectionIn RO
  SetShellVarContext current
  ; A Kerbo that runs is asked to end, by the new program: one installed earlier may not
  ; know how to be asked.
  InitPluginsDir
  !insertmacro KERBO_QUIT_HELPER
  ExecWait '"$PLUGINSDIR\quit\kerbo.exe" --quit'
  Call KerboWaitForEnd

  ; An upgrade first takes away the files of the version before, keeping the folders that
  ; installation made on its list.
  StrCpy $KerboOwnsInstdir ""
  IfFileExists "$INSTDIR\${LIST}" 0 fresh
    Push "$INSTDIR\${LIST}"
    Push "F"
    Call KerboWorkThroughList
    Rename "$INSTDIR\${LIST}" "$PLUGINSDIR\previous.txt"
    Goto listed
  fresh:
    IfFileExists "$INSTDIR\*.*" +2
      StrCpy $KerboOwnsInstdir 1
  listed:
  CreateDirectory "$INSTDIR"
  ClearErrors
  FileOpen $KerboList "$INSTDIR\${LIST}" w
  IfErrors 0 +2
    Abort "$INSTDIR\${LIST} cannot be written."
  !insertmacro KERBO_INSTALL_FILES
  IfFileExists "$PLUGINSDIR\previous.txt" 0 +4
    Push "$PLUGINSDIR\previous.txt"
    Push "K"
    Call KerboWorkThroughList
  StrCmp $KerboOwnsInstdir 1 0 +2
    FileWrite $KerboList "D .$\r$\n"
  FileClose $KerboList

  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Kerbo.lnk" "${PROGRAM}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kerbo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "${PROGRAM},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Orvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "https://kerbo.example.org/"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The one record of the start at login is the Run value, which Kerbo's options read and write
; too: chosen, it starts this installation's program; not chosen, a value that did goes.
Section "Start Kerbo when I log in" SecRun
SectionEnd

Section "-StartAtLogin"
  ${If} ${SectionIsSelected} ${SecRun}
    WriteRegStr HKCU "${RUN_KEY}" "Kerbo" '"${PROGRAM}"'
  ${Else}
    ReadRegStr $0 HKCU "${RUN_KEY}" "Kerbo"
    StrCmp $0 '"${PROGRAM}"' 0 +2
      DeleteRegValue HKCU "${RUN_KEY}" "Kerbo"
  ${EndIf}
SectionEnd

; The user's settings (HKCU\Software\Orvane\Kerbo) stay: they are the user's, not the
; program's, and a later installation picks them up again. So does a start at login that
; starts another copy of Kerbo.
Section "Uninstall"
  SetShellVarContext current
  IfFileExists "${PROGRAM}" 0 +2
    ExecWait '"${PROGRAM}" --quit'
  Call un.KerboWaitForEnd

  StrCpy $KerboOwnsInstdir ""
  Push "$INSTDIR\${LIST}"
  Push "F"
  Call un.KerboWorkThroughList
  IfFileExists "${PROGRAM}" 0 +2
    Abort "${PROGRAM} cannot be removed."
  ; Twice: a folder listed before one inside it is empty only after the first pass.
  Push "$INSTDIR\${LIST}"
  Push "D"
  Call un.KerboWorkThroughList
  Push "$INSTDIR\${LIST}"
  Push "D"
  Call un.KerboWorkThroughList
  Delete "$INSTDIR\${LIST}"
  Delete "$INSTDIR\uninstall.exe"
  StrCmp $KerboOwnsInstdir 1 0 +2
    RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Kerbo.lnk"
  ReadRegStr $0 HKCU "${RUN_KEY}" "Kerbo"
  StrCmp $0 '"${PROGRAM}"' 0 +2
    DeleteRegValue HKCU "${RUN_KEY}" "Kerbo"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
