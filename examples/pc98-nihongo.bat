@ECHO OFF
:PICK = -D -B \e[>5h\e[>1h\e[2J -b \e[m\e[2J\e[>5l\e[>1l
:TOP
PICK
GOTO END
●●ツール
●エディタ
EDIT
GOTO TOP
●表計算
CALC
GOTO TOP
●通信ソフト
COMM
GOTO TOP
●ファイルの一覧
DIR /W
PAUSE
GOTO TOP
●終了
: -B はメニューを出す前に画面を消し（\e[2J）、カーソル（\e[>5h）と
: ファンクションキーの表示（\e[>1h）を消します。-b は pick が終わるときに
: 画面を消して、両方を元に戻します。
: EDIT、CALC、COMM は仮の名前です。お使いのプログラムのコマンドに書き換えて
: ください。
:END
