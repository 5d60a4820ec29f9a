@ECHO OFF
:PICK = -N -z H -c 3 -C 20 -L 10,6 -a N -H %d\s -h %d\s
:TOP
PICK
GOTO END
REM Editor
EDIT
GOTO TOP
REM Spreadsheet
CALC
GOTO TOP
REM Database
DB
GOTO TOP
REM Mail
MAIL
GOTO TOP
REM Terminal
TERM
GOTO TOP
REM Paint
PAINT
GOTO TOP
REM Music
MUSIC
GOTO TOP
REM Games
GAMES
GOTO TOP
: EDIT, CALC, DB, MAIL, TERM, PAINT, MUSIC and GAMES stand in for your own
: programs: put their commands in their place.
:END
