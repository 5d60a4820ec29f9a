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
●フロッピーの初期化 (B:)
ECHO ドライブ B: のフロッピーディスクを初期化します。
ECHO 中止するときは、STOP キーか CTRL+C を押してください。
PAUSE
FORMAT B:
GOTO TOP
●終了
: EDIT、CALC、COMM は仮の名前です。お使いのプログラムのコマンドに書き換えて
: ください。EDIT は MS-DOS 5 のエディタです。FORMAT はドライブ B: の
: フロッピーディスクを初期化します。実行する前に確かめます。
:END
