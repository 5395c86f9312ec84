; What the Quorvane installer and uninstaller add to CPack's NSIS template,
; which calls these from its sections (packaging/windows/Windows.cmake).

!include "FileFunc.nsh"

!define QUORVANE_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane"
!define QUORVANE_APPLICATION_KEY "Software\Classes\Applications\quorvane.exe"

; What Explorer's Details tab shows of the setup program itself.
VIProductVersion "${QUORVANE_VERSION}.0"
VIFileVersion "${QUORVANE_VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Quorvane"
VIAddVersionKey /LANG=1033 "ProductVersion" "${QUORVANE_VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${QUORVANE_VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Quorvane ${QUORVANE_VERSION} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "Quorvane"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${QUORVANE_COPYRIGHT}"

; The GPL asks nobody to accept it for running the program: the licence page
; informs and goes on with Next, not "I Agree".
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Quorvane is free software: you may run it for any purpose, and share and change it under these terms."

; Windows keeps a running program's files from being written or deleted, so
; installing over it, or uninstalling it, would stop halfway with some files
; replaced or removed and others not. Both first make sure that no program
; runs from the folder: Windows refuses to open a running program's file for
; writing, which is checked for quorvane.exe and every DLL beside it. While
; one runs, the user is asked to close it and retry; a silent run, and a user
; who cancels, ends there with error level 2 before anything has changed.
!macro QUORVANE_ENSURE_NOT_RUNNING un
Function ${un}QuorvaneEnsureNotRunning
    Push $0
    Push $1
    Push $2
    Push $3
  check:
    StrCpy $2 "quorvane.exe"
    FindFirst $0 $1 "$INSTDIR\*.dll"
  next:
    IfFileExists "$INSTDIR\$2" 0 free
    ClearErrors
    FileOpen $3 "$INSTDIR\$2" a
    IfErrors busy
    FileClose $3
  free:
    StrCmp $1 "" done
    StrCpy $2 $1
    FindNext $0 $1
    Goto next
  busy:
    FindClose $0
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "Quorvane is running from $INSTDIR ($2 is in use).$\n$\nClose Quorvane, then choose Retry." \
        /SD IDCANCEL IDRETRY check
    SetErrorLevel 2
    Abort "Quorvane is running from $INSTDIR; nothing was changed."
  done:
    FindClose $0
    Pop $3
    Pop $2
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro QUORVANE_ENSURE_NOT_RUNNING ""
!insertmacro QUORVANE_ENSURE_NOT_RUNNING "un."

; An earlier installation goes first, through its own uninstaller, so that no
; file of it that this version no longer has stays behind unlisted. It runs in
; place (_?=) so that its result can be waited for; if it refuses, because a
; program runs from its folder, the installer ends there too, nothing changed.
Function QuorvaneRemovePrevious
    Push $0
    Push $1
    Push $2
    ReadRegStr $0 HKLM "${QUORVANE_UNINSTALL_KEY}" "UninstallString"
    StrCmp $0 "" done
    StrCpy $1 $0 1
    StrCmp $1 '"' 0 +3
        StrCpy $0 $0 "" 1
        StrCpy $0 $0 -1
    IfFileExists $0 0 done
    ${GetParent} $0 $1
    ClearErrors
    ExecWait '"$0" /S _?=$1' $2
    IfErrors failed
    StrCmp $2 0 0 failed
    Delete $0
    RMDir $1
    Goto done
  failed:
    MessageBox MB_OK|MB_ICONSTOP "The Quorvane installed in $1 could not be removed; nothing was changed." /SD IDOK
    SetErrorLevel 2
    Abort "The Quorvane installed in $1 could not be removed; nothing was changed."
  done:
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; The shortcut starts the program in the documents folder of whoever starts
; it, where their files are, not in Program Files: Windows expands the
; variable when the shortcut is opened. CreateShortCut takes its working
; folder from $OUTDIR, which is restored afterwards.
!macro QUORVANE_CREATE_SHORTCUT lnk
    Push $OUTDIR
    StrCpy $OUTDIR "%USERPROFILE%\Documents"
    CreateShortCut "${lnk}" "$INSTDIR\quorvane.exe" "" "$INSTDIR\quorvane.exe" 0 SW_SHOWNORMAL "" "Edit time-cycle files"
    Pop $OUTDIR
!macroend

; The entry among the installed programs: its size in KiB and the two flags
; as the DWORDs Windows reads (CPack writes every value as a string).
Function QuorvaneRegisterSize
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${QUORVANE_UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD SHCTX "${QUORVANE_UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${QUORVANE_UNINSTALL_KEY}" "NoRepair" 1
FunctionEnd

; "Open with": Explorer offers Quorvane for .dat files and hands it the file,
; while whatever program opens .dat files by default stays the default. The
; application's key names the types it opens; .dat's OpenWithList gains only
; Quorvane's own entry, never a value of .dat itself. Explorer is told that
; associations changed (SHCNE_ASSOCCHANGED), as it caches them.
Function QuorvaneRegisterOpenWith
    WriteRegStr SHCTX "${QUORVANE_APPLICATION_KEY}" "FriendlyAppName" "Quorvane"
    WriteRegStr SHCTX "${QUORVANE_APPLICATION_KEY}\DefaultIcon" "" '"$INSTDIR\quorvane.exe",0'
    WriteRegStr SHCTX "${QUORVANE_APPLICATION_KEY}\SupportedTypes" ".dat" ""
    WriteRegStr SHCTX "${QUORVANE_APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\quorvane.exe" "%1"'
    WriteRegStr SHCTX "Software\Classes\.dat\OpenWithList\quorvane.exe" "" ""
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
FunctionEnd

; Takes away what the installer added, and the keys above it only when
; nothing else is left in them: .dat may well belong to other programs too.
Function un.QuorvaneUnregisterOpenWith
    DeleteRegKey SHCTX "${QUORVANE_APPLICATION_KEY}"
    DeleteRegKey SHCTX "Software\Classes\.dat\OpenWithList\quorvane.exe"
    DeleteRegKey /ifempty SHCTX "Software\Classes\.dat\OpenWithList"
    DeleteRegKey /ifempty SHCTX "Software\Classes\.dat"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
FunctionEnd
