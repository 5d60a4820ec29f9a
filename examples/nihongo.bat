@ECHO OFF
:PICK = -D -B \e[>5h\e[>1h\e[2J -b \e[m\e[2J\e[>5l\e[>1l
:TOP
PICK
GOTO END
●●ツール
●エディタ
EDIT
GOTO TOP
●電卓
CALC
GOTO TOP
●●ゲーム
●パズル
PUZZLE
GOTO TOP
●将棋
SHOGI
GOTO TOP
●終了
GOTO END
: -B はメニューを出す前に画面を消し（\e[2J）、カーソル（\e[>5h）と
: ファンクションキーの表示（\e[>1h）を消します。-b は pick が終わるときに
: 画面を消して、両方を元に戻します。
: EDIT、CALC、PUZZLE、SHOGI は仮の名前です。お使いのプログラムのコマンドに
: 書き換えてください。
:END
