; The installer of the four add-ons: the plug-ins go into the player's Plugins folder, the
; programs into a folder of their own with Start-menu shortcuts, and an uninstaller removes
; exactly what was put there.
; makensis -DVERSION=x.y -DOUTFILE=... -DTANDEMIX=... -DFARPAD=... -DFARPLUG=... -DBOOMVIS=...

Unicode true
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define PRODUCT "Winamp add-ons"
!define PLAYER_CLASS "Winamp v1.x"
!define PLAYER_EXE "winamp.exe"
!define PLAYER_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\WinampAddOns"
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup: Tandemix, farplug, farpad and boomvis"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PRODUCT}"

Var ProgramDir
Var PlayerDir

PageEx directory
  DirText "Setup installs the plug-ins farplug and boomvis into the Plugins folder of the player chosen below, and the programs Tandemix and farpad into $\"$ProgramDir$\".$\r$\n$\r$\nChoose the player's folder: the folder that holds ${PLAYER_EXE}." "Player folder"
PageExEnd
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The folder of a program path as the registry stores it: quoted or not, maybe with arguments.
!macro FolderOfCommand command result
  Push `${command}`
  Call FolderOfCommand
  Pop ${result}
!macroend

Function FolderOfCommand
  Exch $0
  Push $1
  Push $2
  StrCpy $1 $0 1
  ${If} $1 == '"'
    StrCpy $0 $0 "" 1
    StrCpy $2 0
    ${Do}
      StrCpy $1 $0 1 $2
      ${If} $1 == '"'
      ${OrIf} $1 == ""
        ${ExitDo}
      ${EndIf}
      IntOp $2 $2 + 1
    ${Loop}
    StrCpy $0 $0 $2
  ${EndIf}
  ${GetParent} $0 $0
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Where the player is: its uninstall entry, then its own key, then Program Files.
Function FindPlayer
  SetRegView 32
  ReadRegStr $0 HKLM "${PLAYER_UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${PLAYER_EXE}"
    StrCpy $INSTDIR $0
    Return
  ${EndIf}
  ReadRegStr $0 HKLM "${PLAYER_UNINSTALL_KEY}" "UninstallString"
  ${If} $0 != ""
    !insertmacro FolderOfCommand $0 $0
    ${If} ${FileExists} "$0\${PLAYER_EXE}"
      StrCpy $INSTDIR $0
      Return
    ${EndIf}
  ${EndIf}
  ReadRegStr $0 HKCU "Software\Winamp" ""
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\${PLAYER_EXE}"
    StrCpy $INSTDIR $0
    Return
  ${EndIf}
  StrCpy $INSTDIR "$PROGRAMFILES\Winamp"
FunctionEnd

; A running player holds the plug-ins open: ask it to close and wait for it.
!macro ClosePlayer un
Function ${un}ClosePlayer
  retry:
  FindWindow $0 "${PLAYER_CLASS}"
  ${If} $0 = 0
    Return
  ${EndIf}
  DetailPrint "Closing the player"
  SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
  StrCpy $1 0
  ${Do}
    Sleep 100
    FindWindow $0 "${PLAYER_CLASS}"
    ${If} $0 = 0
      Return
    ${EndIf}
    IntOp $1 $1 + 1
  ${LoopUntil} $1 >= 150
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "The player is still running. Close it, then choose Retry." /SD IDCANCEL IDRETRY retry
  SetErrorLevel 3
  Quit
FunctionEnd
!macroend
!insertmacro ClosePlayer ""
!insertmacro ClosePlayer "un."

Function .onInit
  SetShellVarContext all
  StrCpy $ProgramDir "$PROGRAMFILES\${PRODUCT}"
  ${GetOptions} $CMDLINE "/PROGRAMDIR=" $0
  ${IfNot} ${Errors}
    StrCpy $ProgramDir $0
  ${EndIf}
  ; /D= on the command line has set the folder already.
  ${If} $INSTDIR == ""
    Call FindPlayer
  ${EndIf}
FunctionEnd

Function .onVerifyInstDir
  ${IfNot} ${FileExists} "$INSTDIR\${PLAYER_EXE}"
    Abort
  ${EndIf}
FunctionEnd

Section "Install"
  ${IfNot} ${FileExists} "$INSTDIR\${PLAYER_EXE}"
    MessageBox MB_ICONSTOP "$INSTDIR holds no ${PLAYER_EXE}: that is not the player's folder. Nothing was installed." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  Call ClosePlayer

  SetOutPath "$INSTDIR\Plugins"
  File "/oname=gen_farplug.dll" "${FARPLUG}"
  File "/oname=vis_boomvis.dll" "${BOOMVIS}"

  SetOutPath "$ProgramDir"
  File "/oname=Tandemix.exe" "${TANDEMIX}"
  File "/oname=farpad.exe" "${FARPAD}"
  WriteUninstaller "$ProgramDir\Uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\Tandemix.lnk" "$ProgramDir\Tandemix.exe" "" "" 0 SW_SHOWNORMAL "" "Play the same music on several PCs at once"
  CreateShortcut "${MENU_FOLDER}\farpad.lnk" "$ProgramDir\farpad.exe" "" "" 0 SW_SHOWNORMAL "" "Remote control for the player"
  CreateShortcut "${MENU_FOLDER}\Uninstall ${PRODUCT}.lnk" "$ProgramDir\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} (Tandemix, farplug, farpad, boomvis)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$ProgramDir\Tandemix.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$ProgramDir"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "PlayerFolder" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$ProgramDir\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$ProgramDir\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$ProgramDir" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetShellVarContext all
  ReadRegStr $PlayerDir HKLM "${UNINSTALL_KEY}" "PlayerFolder"
FunctionEnd

Section "Uninstall"
  Call un.ClosePlayer
  ; Only the files this installer wrote: settings the programs saved stay the user's.
  ${If} $PlayerDir != ""
    Delete /REBOOTOK "$PlayerDir\Plugins\gen_farplug.dll"
    Delete /REBOOTOK "$PlayerDir\Plugins\vis_boomvis.dll"
  ${EndIf}
  Delete /REBOOTOK "$INSTDIR\Tandemix.exe"
  Delete /REBOOTOK "$INSTDIR\farpad.exe"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${MENU_FOLDER}\Tandemix.lnk"
  Delete "${MENU_FOLDER}\farpad.lnk"
  Delete "${MENU_FOLDER}\Uninstall ${PRODUCT}.lnk"
  RMDir "${MENU_FOLDER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
