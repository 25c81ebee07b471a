; The Skyquill installer: copies the staged program folder into the user's
; own programs folder, without elevation, adds a Start-menu entry and an
; entry under the user's installed programs, and writes an uninstaller that
; removes exactly the files it installed. The settings file in the roaming
; application-data folder is the program's, not the installer's: it stays.
;
; Built by scripts/package-windows, which defines:
;   STAGE_DIR   the staged program folder (skyquill.exe, data\, Qt, ...)
;   FILE_LIST   an include file with the uninstaller's Delete and RMDir lines
;   VERSION     the program version, four numbers (1.0.0.1)
;   OUT_FILE    the installer to write
;   ICON        the program icon (.ico)
;   BITMAP      the side picture of the first and last pages (164 x 314 BMP)

; A 64-bit installer for a 64-bit program, so that it also runs where only
; 64-bit programs run (a Wine without its 32-bit part, as Debian's wine64).
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"

!define PRODUCT "Skyquill"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The class of the program's main window (runner/windows/win32_window.cpp):
; while one exists the program runs and its files are in use.
!define PROGRAM_WINDOW_CLASS "SKYQUILL_HOST_WINDOW"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ManifestDPIAware true
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) Skyquill"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${BITMAP}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\skyquill.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"

; The pages give the window a blank subtitle, which would leave a space at
; the end of its title: each page sets the title itself when it shows.
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowSetupTitle
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowSetupTitle
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowSetupTitle
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ShowUninstallTitle
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ShowUninstallTitle
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function ShowSetupTitle
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:${PRODUCT} Setup"
FunctionEnd

Function un.ShowUninstallTitle
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:${PRODUCT} Uninstall"
FunctionEnd

; Files of a running program are locked on Windows: replacing or removing
; them would fail half-way. The pilot is asked to close it first; a silent
; run cannot ask and ends with exit code 2 instead.
!macro WaitForProgramClosed PREFIX
Function ${PREFIX}WaitForProgramClosed
  ${Do}
    FindWindow $0 "${PROGRAM_WINDOW_CLASS}"
    ${If} $0 == 0
      Return
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel 2
      Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "${PRODUCT} is running. Please close it, then choose Retry." IDRETRY +3
    SetErrorLevel 2
    Quit
  ${Loop}
FunctionEnd
!macroend
!insertmacro WaitForProgramClosed ""
!insertmacro WaitForProgramClosed "un."

; Asked before the first page too, so that nobody goes through the pages for
; nothing; and again before the files are touched, in case it was started
; in between.
Function .onInit
  Call WaitForProgramClosed
FunctionEnd

Function un.onInit
  Call un.WaitForProgramClosed
FunctionEnd

Section "${PRODUCT}"
  SetShellVarContext current
  Call WaitForProgramClosed

  ; An earlier version goes first, through its own uninstaller, so that
  ; files it had and this one has not do not stay behind.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File /r "${STAGE_DIR}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\skyquill.exe" "" "$INSTDIR\skyquill.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\skyquill.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.WaitForProgramClosed
  ; Only what the installer put there: the folder may have been chosen by
  ; the user and hold other files, which stay, and so does the folder then.
  !include "${FILE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ; The program's cache folder (the first frame it keeps for its next start,
  ; compiled shaders) goes too; the settings stay.
  RMDir /r "$LOCALAPPDATA\skyquill\cache"
  RMDir "$LOCALAPPDATA\skyquill"

  ; The uninstaller runs from a copy of itself in a temporary folder, which
  ; it cannot remove while it runs: a hidden command removes it once the
  ; copy has ended (the pings to the loopback address only wait). It runs
  ; outside that folder, which it could not remove from within.
  ${If} $EXEDIR != $INSTDIR
    SetOutPath "$TEMP"
    ExecShell "" "$SYSDIR\cmd.exe" '/c for /l %i in (1,1,30) do (ping -n 2 127.0.0.1 >nul & rmdir /s /q "$EXEDIR" 2>nul & if not exist "$EXEDIR" exit)' SW_HIDE
  ${EndIf}
SectionEnd
