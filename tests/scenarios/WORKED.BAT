ECHO OFF
:PICK = -c 2 -P ::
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
