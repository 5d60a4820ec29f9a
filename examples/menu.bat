@ECHO OFF
:PICK = -c 2 -P :: -J 20,3 -U "Page %d  "
:TOP
PICK
GOTO END
::Tools
REM Editor
EDIT
GOTO TOP
REM Calculator
CALC
GOTO TOP
REM File manager
FILER
GOTO TOP
REM Disk check
CHKDSK
GOTO TOP
::Games
REM Puzzle
PUZZLE
GOTO TOP
REM Chess
CHESS
GOTO TOP
REM Solitaire
CARDS
GOTO TOP
::System
REM Memory report
MEM
GOTO TOP
REM Date and time
DATE
TIME
GOTO TOP
REM Leave the menu
GOTO END
:END
