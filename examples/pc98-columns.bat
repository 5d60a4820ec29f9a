@ECHO OFF
:PICK = -c 2 -r 4 -P :: -J 20,3 -U (%d)\s -B \e[>5h\e[>1h\e[2J -b \e[m\e[2J\e[>5l\e[>1l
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
: -B はメニューを出す前に画面を消し（\e[2J）、カーソル（\e[>5h）と
: ファンクションキーの表示（\e[>1h）を消します。-b は pick が終わるときに
: 画面を消して、両方を元に戻します。
: EDIT、CALC、DB、WP、COMM、PRSET、PUZZLE、SHOGI、IGO は仮の名前です。
: お使いのプログラムのコマンドに書き換えてください。
: Here -B clears the screen (\e[2J) and hides the cursor (\e[>5h) and the
: function-key line (\e[>1h) before the menu; -b clears the screen when
: pick ends and shows both again.
: EDIT, CALC, DB, WP, COMM, PRSET, PUZZLE, SHOGI and IGO stand in for your
: own programs: put their commands in their place.
:END
