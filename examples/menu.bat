@ECHO OFF
:PICK = -c 2 -P :: -J 20,3 -U "Page %d  " -B \e[2J -b \e[m\e[2J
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
PAUSE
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
: -B \e[2J はメニューを出す前に画面を消し、-b \e[m\e[2J は pick が終わる
: ときに文字の属性を戻して画面を消します。EDIT、CALC、FILER、PUZZLE、CHESS、
: CARDS は仮の名前です。お使いのプログラムのコマンドに書き換えてください。
: Here -B \e[2J clears the screen before the menu, -b \e[m\e[2J resets the
: attributes and clears it when pick ends. EDIT, CALC, FILER, PUZZLE, CHESS
: and CARDS stand in for your own programs: put their commands in their place.
:END
