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
:END
