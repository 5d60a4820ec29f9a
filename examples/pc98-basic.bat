@ECHO OFF
:PICK = -N
:TOP
PICK
GOTO END
REM Text editor
EDIT
GOTO TOP
REM Spreadsheet
CALC
GOTO TOP
REM Communications
COMM
GOTO TOP
REM Format the floppy disk in drive B:
ECHO FORMAT B: erases the floppy disk in drive B:.
ECHO To stop here, press STOP or CTRL+C.
PAUSE
FORMAT B:
GOTO TOP
REM Copy the floppy disk in drive B:
ECHO DISKCOPY B: B: copies the floppy disk in drive B: to another one.
ECHO To stop here, press STOP or CTRL+C.
PAUSE
DISKCOPY B: B:
GOTO TOP
REM Quit
: EDIT, CALC and COMM stand in for your own programs: put their commands in
: their place. EDIT is the editor of MS-DOS 5. FORMAT and DISKCOPY work on
: drive B: and ask before they act.
:END
