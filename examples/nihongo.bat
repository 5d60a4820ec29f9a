@ECHO OFF
:PICK = -D -N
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
: EDIT、CALC、PUZZLE、SHOGI は仮の名前です。お使いのプログラムのコマンドに
: 書き換えてください。EDIT は MS-DOS 5 のエディタです。
:END
