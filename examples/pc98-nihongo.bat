@ECHO OFF
:PICK = -D -N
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
●フロッピーの初期化
FORMAT A:
GOTO TOP
●終了
:END
