@ECHO OFF
:PICK = -B \e[>5h\e[>1h\e[2J -b \e[m\e[2J\e[>5l\e[>1l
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
REM Files of this directory
DIR /W
PAUSE
GOTO TOP
REM Version of MS-DOS
VER
PAUSE
GOTO TOP
REM Quit
: -B はメニューを出す前に画面を消し（\e[2J）、カーソル（\e[>5h）と
: ファンクションキーの表示（\e[>1h）を消します。-b は pick が終わるときに
: 画面を消して、両方を元に戻します。
: EDIT、CALC、COMM は仮の名前です。お使いのプログラムのコマンドに書き換えて
: ください。
: Here -B clears the screen (\e[2J) and hides the cursor (\e[>5h) and the
: function-key line (\e[>1h) before the menu; -b clears the screen when
: pick ends and shows both again.
: EDIT, CALC and COMM stand in for your own programs: put their commands in
: their place.
:END
