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
REM Format a floppy disk
FORMAT A:
GOTO TOP
REM Back up drive A: to drive B:
DISKCOPY A: B:
GOTO TOP
REM Quit
:END
