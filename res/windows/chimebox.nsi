; The Windows installer, made on Debian by scripts/package.sh windows with NSIS's makensis:
;   makensis -DVERSION=1.0.0 -DSOURCE=<the program folder> -DICON=<chimebox.ico>
;            -DLICENSE=<LICENSE.txt> -DFILE_LIST=<uninstall-list.nsh> -DOUTFILE=<setup.exe>
;            chimebox.nsi
; (FILE_LIST: a Delete for each file of the program folder, then an RMDir for each of its
; folders, the deepest first.)
; For the player who runs it, with no administrator prompt: the program goes to
; %LOCALAPPDATA%\Programs\Chimebox, marked as installed, so that the game keeps each
; player's files in %APPDATA%\Chimebox, which neither a newer version's install nor the
; uninstaller ever touches. Modern UI pages of standard controls only, which screen
; readers read. /S installs and uninstalls silently.

Unicode true
; A 64-bit installer: the program is 64-bit, and Wine as Debian installs it runs 64-bit
; programs only.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Chimebox"
!define PUBLISHER "The Chimebox developers"

Name "Chimebox"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Chimebox"
; A newer version goes where the older one is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Chimebox ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Chimebox"
VIAddVersionKey /LANG=1033 "FileDescription" "Chimebox installer"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 ${PUBLISHER}, MIT licence"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; Short pages: a screen reader reads each one whole as it opens.
!define MUI_WELCOMEPAGE_TEXT "This installs Chimebox ${VERSION}, the puzzle game played by ear, for you alone: no administrator rights are needed.$\r$\n$\r$\nYour best scores and settings are kept in your own folder, %APPDATA%\Chimebox. They stay when you install a newer version or remove the game.$\r$\n$\r$\nPress Next to go on."
!insertmacro MUI_PAGE_WELCOME
; The licence grants; it asks nothing to be accepted, so the page goes on with Next.
!define MUI_LICENSEPAGE_TEXT_TOP "Chimebox is free software under this licence."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept anything to play. Press Next to go on."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\chimebox.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Chimebox now"
; The finish page's second check box offers the desktop shortcut, off unless chosen.
!define MUI_FINISHPAGE_SHOWREADME ""
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Put a Chimebox shortcut on the desktop"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION MakeDesktopShortcut
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Chimebox will be removed from the folder below. Your best scores and settings stay in %APPDATA%\Chimebox."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Function MakeDesktopShortcut
  CreateShortcut "$DESKTOP\Chimebox.lnk" "$INSTDIR\chimebox.exe" "" "$INSTDIR\chimebox.exe" 0 \
    SW_SHOWNORMAL "" "Chimebox audio puzzle game"
FunctionEnd

Section "Chimebox"
  SetOutPath "$INSTDIR"
  ; Everything the zip holds, and the marker of an installed game.
  File /r "${SOURCE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Chimebox.lnk" "$INSTDIR\chimebox.exe" "" "$INSTDIR\chimebox.exe" 0 \
    SW_SHOWNORMAL "" "Chimebox audio puzzle game"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Chimebox"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\chimebox.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only what the installer put there: a folder chosen by the player may hold other files.
; The player's own files are in %APPDATA%\Chimebox, which stays.
Section "Uninstall"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$SMPROGRAMS\Chimebox.lnk"
  Delete "$DESKTOP\Chimebox.lnk"
  !include "${FILE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
