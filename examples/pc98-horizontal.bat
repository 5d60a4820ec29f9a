@ECHO OFF
:PICK = -z H -c 3 -C 20 -L 10,6 -a N -H %d\s -h %d\s -B \e[>5h\e[>1h\e[2J -b \e[m\e[2J\e[>5l\e[>1l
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
: -B はメニューを出す前に画面を消し（\e[2J）、カーソル（\e[>5h）と
: ファンクションキーの表示（\e[>1h）を消します。-b は pick が終わるときに
: 画面を消して、両方を元に戻します。
: 数字キーでも項目にカーソルを移せます（-a N）。
: EDIT、CALC、DB、MAIL、TERM、PAINT、MUSIC、GAMES は仮の名前です。
: お使いのプログラムのコマンドに書き換えてください。
: Here -B clears the screen (\e[2J) and hides the cursor (\e[>5h) and the
: function-key line (\e[>1h) before the menu; -b clears the screen when
: pick ends and shows both again.
: The digit keys move the cursor to an entry too (-a N).
: EDIT, CALC, DB, MAIL, TERM, PAINT, MUSIC and GAMES stand in for your own
: programs: put their commands in their place.
:END
