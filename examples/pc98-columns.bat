@ECHO OFF
:PICK = -N -c 2 -r 4 -P :: -J 20,3 -U (%d)\s
:TOP
PICK
GOTO END
::Work
REM Editor
EDIT
GOTO TOP
REM Spreadsheet
CALC
GOTO TOP
REM Database
DB
GOTO TOP
REM Word processor
WP
GOTO TOP
REM Communications
COMM
GOTO TOP
REM Printer set-up
PRSET
GOTO TOP
::Games
REM Puzzle
PUZZLE
GOTO TOP
REM Shogi
SHOGI
GOTO TOP
REM Go
IGO
GOTO TOP
: EDIT, CALC, DB, WP, COMM, PRSET, PUZZLE, SHOGI and IGO stand in for your
: own programs: put their commands in their place.
:END
