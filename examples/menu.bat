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
REM Files of this directory
DIR /W
PAUSE
GOTO TOP
REM Date and time
DATE
TIME
GOTO TOP
REM Leave the menu
GOTO END
: EDIT, CALC, FILER, PUZZLE, CHESS and CARDS stand in for your own programs:
: put their commands in their place. EDIT is the editor of MS-DOS 5.
:END
