; The Windows installer: lanque-portal-setup.exe, made by scripts/package-windows
; with Debian's makensis from the cross-built program. UTF-8 text (makensis
; -INPUTCHARSET UTF8).
;
;   makensis -INPUTCHARSET UTF8 -DPROGRAM_FOLDER64=<folder with the 64-bit lanque-portal.exe>
;            -DPROGRAM_FOLDER32=<folder with the 32-bit one>
;            -DOUTPUT=<installer file> -DVERSION=1.0.0 installer.nsi
;
; A per-machine install into a folder of its own under Program Files, with a
; Start-menu entry and an uninstaller in Add/Remove Programs. It carries the
; 64-bit and the 32-bit program and installs the one that fits the system:
; the 64-bit one into the 64-bit Program Files, with the 64-bit registry, on
; 64-bit Windows; the 32-bit one otherwise. Simplified Chinese like the
; program; English for systems in English.

Unicode true
!ifdef INSTALLER64
  ; Only for tests where Wine runs no 32-bit programs: it takes the 64-bit
  ; branch everywhere and cannot start on 32-bit Windows.
  Target amd64-unicode
  ; Its 32-bit branches are never taken, and their labels go unused.
  !pragma warning disable 6012
!else
  ; 32-bit, so that it starts on every Windows, 32-bit ones too.
  Target x86-unicode
!endif
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifndef PROGRAM_FOLDER64
  !error "PROGRAM_FOLDER64: the folder holding the cross-built 64-bit lanque-portal.exe"
!endif
!ifndef PROGRAM_FOLDER32
  !error "PROGRAM_FOLDER32: the folder holding the cross-built 32-bit lanque-portal.exe"
!endif
!ifndef OUTPUT
  !define OUTPUT "lanque-portal-setup.exe"
!endif
!ifndef VERSION
  !define VERSION "1.0.0"
!endif
; Signed when scripts/package-windows --sign defines SIGN, the command that
; signs a file in place: the uninstaller before it is packed, the installer
; once written.
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
!endif
; Signed copies of NSIS's own plug-ins, which the installer and the
; uninstaller unpack and load (the pages, the System calls): Windows 11's Smart
; App Control blocks an unsigned DLL even inside a signed installer. Found
; before makensis's own folder.
!ifdef SIGNED_PLUGINS
  !addplugindir "${SIGNED_PLUGINS}"
!endif

!define PRODUCT "岚鹊淘宝互刷软件"
!define PUBLISHER "Lanque Portal developers"
!define PROGRAM "lanque-portal.exe"
; The desktop shortcut the program writes at every start targets this file.
!define LAUNCHER "岚鹊软件启动.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\LanquePortal"
; Per user: the program asks the browser control for its newest document mode.
!define EMULATION_KEY "Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION"

Name "${PRODUCT}"
OutFile "${OUTPUT}"
; No InstallDir: .onInit picks the folder once it knows the system's bitness
; (InstallDirRegKey would read the 32-bit registry before that).
BrandingText "${PRODUCT} ${VERSION}"

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "..\..\src\resources\data\program.ico"
!define MUI_UNICON "..\..\src\resources\data\program.ico"
!define MUI_ABORTWARNING
; The finish page's box starts the portal for the signed-in user, through
; the desktop's shell (StartForUser): never with this installer's
; administrator token, which for a standard user is another account's.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartForUser

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one a system of neither language gets.
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString UninstallName ${LANG_SIMPCHINESE} "卸载 ${PRODUCT}"
LangString UninstallName ${LANG_ENGLISH} "Uninstall ${PRODUCT}"
LangString RunningNotice ${LANG_SIMPCHINESE} "${PRODUCT}正在运行。点“确定”将关闭它并继续，点“取消”退出。"
LangString RunningNotice ${LANG_ENGLISH} "${PRODUCT} is running. Choose OK to close it and go on, or Cancel to stop."
LangString StillRunning ${LANG_SIMPCHINESE} "${PRODUCT}没有关闭。请在通知区域图标的菜单中选“退出”，再点“重试”。"
LangString StillRunning ${LANG_ENGLISH} "${PRODUCT} did not close. Choose 退出 in its notification-area icon's menu, then Retry."

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "© 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "© 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"

; The 64-bit registry on 64-bit Windows: a 32-bit installer would otherwise
; write under WOW6432Node, where a 64-bit program's entries do not belong.
!macro UseSystemRegistry
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend

; A portal running from the folder holds its files: it is asked to end, as
; "退出" in its tray menu ends it, before they are replaced or removed. The
; installed program itself answers (--running, --end-running), so the
; copies of other folders are left alone. The user is told first; silent
; mode just ends it, and gives up with exit code 2 if it stays.
!macro EndRunningPortal UN
Function ${UN}EndRunningPortal
  ${IfNot} ${FileExists} "$INSTDIR\${PROGRAM}"
    Return
  ${EndIf}
  ; A program that cannot be started runs nowhere.
  StrCpy $0 1
  ExecWait '"$INSTDIR\${PROGRAM}" --running' $0
  ${If} $0 != 0
    Return
  ${EndIf}
  ${IfNot} ${Silent}
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$(RunningNotice)" IDOK +2
    Quit
  ${EndIf}
  ${Do}
    ExecWait '"$INSTDIR\${PROGRAM}" --end-running' $0
    ${If} $0 == 0
      Return
    ${EndIf}
    ${If} ${Silent}
      SetErrorLevel 2
      Quit
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)" IDRETRY +2
    Quit
  ${Loop}
FunctionEnd
!macroend
!insertmacro EndRunningPortal ""
!insertmacro EndRunningPortal "un."

; The installed program starts its launcher as the user: handed to the
; desktop's shell (the Explorer that runs unelevated for the user) when this
; installer runs elevated, and nothing when that shell cannot be reached. A
; silent install starts nothing.
Function StartForUser
  ${If} ${Silent}
    Return
  ${EndIf}
  ExecWait '"$INSTDIR\${PROGRAM}" --start-as-user'
FunctionEnd

Function .onInit
  !insertmacro UseSystemRegistry
  ; /D= on the command line sets the folder before this runs; otherwise the
  ; last install's folder, or a new one in the Program Files that fits.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    ${If} ${RunningX64}
      StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
    ${Else}
      StrCpy $INSTDIR "$PROGRAMFILES\${PRODUCT}"
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro UseSystemRegistry
FunctionEnd

Section
  Call EndRunningPortal
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ; The build puts the launcher, a copy of the program, beside it.
  ${If} ${RunningX64}
    File "${PROGRAM_FOLDER64}\${PROGRAM}"
    File "${PROGRAM_FOLDER64}\${LAUNCHER}"
  ${Else}
    File "${PROGRAM_FOLDER32}\${PROGRAM}"
    File "${PROGRAM_FOLDER32}\${LAUNCHER}"
  ${EndIf}
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The Start-menu entry starts the program the way the desktop shortcut does.
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\${LAUNCHER}" "" "$INSTDIR\${PROGRAM}" 0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\$(UninstallName).lnk" "$INSTDIR\${UNINSTALLER}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; What this system got, not both programs the section carries (in KB).
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Call un.EndRunningPortal
  SetShellVarContext all
  Delete /REBOOTOK "$INSTDIR\${PROGRAM}"
  Delete /REBOOTOK "$INSTDIR\${LAUNCHER}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir /REBOOTOK "$INSTDIR"
  ; The program's instance lock: the folder's path with the program's name
  ; straight after it, beside the folder.
  Delete "$INSTDIR${PROGRAM}"

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\$(UninstallName).lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; What the program wrote for the user who uninstalls it: the desktop
  ; shortcut it writes at every start, the lock it takes where the one beside
  ; the folder cannot be made, and its document-mode settings.
  SetShellVarContext current
  Delete "$DESKTOP\${PRODUCT}.lnk"
  Delete "$LOCALAPPDATA\lanque-portal-*.lock"
  DeleteRegValue HKCU "${EMULATION_KEY}" "${PROGRAM}"
  DeleteRegValue HKCU "${EMULATION_KEY}" "${LAUNCHER}"
SectionEnd
