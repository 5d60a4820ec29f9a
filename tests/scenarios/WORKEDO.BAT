ECHO OFF
:PICK=-c2 -P :: -o
PICK
GOTO END
::Tools
REM Editor
EDIT
GOTO END
REM Calculator
CALC
GOTO END
::Games
  REM Puzzle
PUZZLE
GOTO END
REM	Broken
:END
