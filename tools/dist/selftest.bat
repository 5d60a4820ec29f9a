ECHO OFF
: SELFTEST.BAT: pick の自己診断。キーを押す必要はなく、数秒で終わります。
:   使い方: SELFTEST [結果を書くドライブ（A: など）またはディレクトリ]
IF "%1"=="/C" GOTO CALLED
IF "%1"=="/A" GOTO ARGS
GOTO START
REM t-list
SET PM=%PT%
IF ERRORLEVEL 1 GOTO NG
IF "%PM%"=="L1" GOTO OK
GOTO NG
REM t-early
SET PM=%PT%
IF ERRORLEVEL 1 GOTO NG
IF "%PM%"=="E1" GOTO OK
GOTO NG
: pick を名前で（画面を出さずに）動かし、バッチファイルが選んだ項目の
: 次の行から続くことを一つずつ確かめます。
REM t-512
SET PM=%PT%
IF ERRORLEVEL 1 GOTO NG
IF "%PM%"=="B1" GOTO OK
GOTO NG
: 上の項目の行は 512 バイト目にまたがっています（pick は 512 バイトずつ
: 読みます）。項目の次の行の SET PM=%PT% は、pick が行の頭に戻したときに
: だけ働きます。項目（t- で始まる名前）の行とその後の行は変えないでください。
: 結果は画面と PICKTEST.TXT に書きます。PICKTEST.TXT を書く場所は引数で、
: なければ環境変数 TEMP です。どちらもなければ画面だけです。このディスク
: には書かないので、書き込み禁止のフロッピーからでも試せます。
:START
SET PT=X1
SET PM=X1
SET PF=0
SET RP=NUL
IF NOT "%TEMP%"=="" SET RP=%TEMP%\PICKTEST.TXT
IF NOT "%1"=="" SET RP=%1\PICKTEST.TXT
IF NOT "%PM%"=="X1" GOTO NOENV
IF "%RP%"=="" GOTO NOENV
ECHO pick の自己診断（SELFTEST.BAT）
ECHO pick の自己診断（SELFTEST.BAT）> %RP%
VER >> %RP%
ECHO COMMAND.COM: %COMSPEC% >> %RP%
DIR %COMSPEC% >> %RP%
:E0
SET PT=E1
SET PM=
PICK -Z t-early
GOTO FELL
:B0
SET PT=B1
SET PM=
PICK -Z t-512
GOTO FELL
:Z0
SET PT=Z1
SET PM=
PICK -Z t-late
GOTO FELL
:P0
SET PT=P1
:PLOOP
SET PM=
PICK -Z t-%PT%
GOTO FELL
REM t-P1
SET PM=%PT%
IF ERRORLEVEL 1 GOTO NG
IF NOT "%PM%"=="P1" GOTO NG
SET PT=P2
GOTO PLOOP
REM t-P2
SET PM=%PT%
IF ERRORLEVEL 1 GOTO NG
IF "%PM%"=="P2" GOTO OK
GOTO NG
:C0
SET PT=C0
CALL %0 /C
IF "%PT%"=="C0" GOTO NOCALL
IF "%PT%"=="C2" GOTO OKC2
GOTO NGC2
:A0
SET PT=A0
CALL %0 /A 1 2 3 4 5 6 7 8 9 10 11
IF "%PT%"=="A2" GOTO OKA2
GOTO NGA2
:L0
IF "%RP%"=="NUL" GOTO NOLIST
SET PT=L1
SET PM=
ECHO PICK -O:>> %RP%
PICK -O >> %RP%
IF ERRORLEVEL 1 GOTO NG
PICK -Z < %RP%
GOTO FELL
:OK
GOTO OK%PT%
:NG
GOTO NG%PT%
:OKE1
ECHO ok  ファイルの先頭近くの項目を名前で選ぶ
ECHO ok  ファイルの先頭近くの項目を名前で選ぶ>> %RP%
GOTO B0
:NGE1
ECHO NG  ファイルの先頭近くの項目を名前で選ぶ
ECHO NG  ファイルの先頭近くの項目を名前で選ぶ>> %RP%
SET PF=1
GOTO B0
:OKB1
ECHO ok  512 バイト目にまたがる項目
ECHO ok  512 バイト目にまたがる項目>> %RP%
GOTO Z0
:NGB1
ECHO NG  512 バイト目にまたがる項目
ECHO NG  512 バイト目にまたがる項目>> %RP%
SET PF=1
GOTO Z0
:OKZ1
ECHO ok  ファイルの最後の項目
ECHO ok  ファイルの最後の項目>> %RP%
GOTO P0
:NGZ1
ECHO NG  ファイルの最後の項目
ECHO NG  ファイルの最後の項目>> %RP%
SET PF=1
GOTO P0
:OKP2
ECHO ok  項目からメニューに戻って、もう一度選ぶ
ECHO ok  項目からメニューに戻って、もう一度選ぶ>> %RP%
GOTO C0
:NGP1
:NGP2
ECHO NG  項目からメニューに戻って、もう一度選ぶ
ECHO NG  項目からメニューに戻って、もう一度選ぶ>> %RP%
SET PF=1
GOTO C0
:OKC2
ECHO ok  CALL で呼んだバッチファイルの中で選ぶ
ECHO ok  CALL で呼んだバッチファイルの中で選ぶ>> %RP%
GOTO A0
:NGC2
ECHO NG  CALL で呼んだバッチファイルの中で選ぶ
ECHO NG  CALL で呼んだバッチファイルの中で選ぶ>> %RP%
SET PF=1
GOTO A0
:NOCALL
ECHO --  CALL で呼べないので、CALL を使う 2 項目を省きます（MS-DOS 3.3 より前？）
ECHO --  CALL で呼べないので、CALL を使う 2 項目を省きます（MS-DOS 3.3 より前？）>> %RP%
GOTO L0
:OKA2
ECHO ok  引数の多いバッチファイル（%%1～%%9 と SHIFT）
ECHO ok  引数の多いバッチファイル（%%1～%%9 と SHIFT）>> %RP%
GOTO L0
:NGA2
ECHO NG  引数の多いバッチファイル（%%1～%%9 と SHIFT）
ECHO NG  引数の多いバッチファイル（%%1～%%9 と SHIFT）>> %RP%
SET PF=1
GOTO L0
:OKL1
ECHO ok  -O の一覧を名前として読み戻す
ECHO ok  -O の一覧を名前として読み戻す>> %RP%
GOTO VERDICT
:NGL1
ECHO NG  -O の一覧を名前として読み戻す
ECHO NG  -O の一覧を名前として読み戻す>> %RP%
SET PF=1
GOTO VERDICT
:NOLIST
ECHO --  結果を書く場所がないので、-O の一覧の項目を省きます
GOTO VERDICT
:FELL
IF ERRORLEVEL 251 GOTO NG
IF ERRORLEVEL 250 GOTO R250
IF ERRORLEVEL 14 GOTO NG
IF ERRORLEVEL 13 GOTO R13
IF ERRORLEVEL 12 GOTO R12
IF ERRORLEVEL 11 GOTO R11
IF ERRORLEVEL 10 GOTO R10
GOTO NG
:R10
ECHO NG  pick はこの MS-DOS では動きません（終了コード 10、3.x と 5.x だけ）
ECHO NG  pick はこの MS-DOS では動きません（終了コード 10、3.x と 5.x だけ）>> %RP%
GOTO STOP
:R11
ECHO NG  pick はこの COMMAND.COM を知りません（終了コード 11）
ECHO NG  pick はこの COMMAND.COM を知りません（終了コード 11）>> %RP%
GOTO STOP
:R12
ECHO NG  pick は実行中のバッチファイルを見つけられません（終了コード 12）
ECHO NG  pick は実行中のバッチファイルを見つけられません（終了コード 12）>> %RP%
GOTO STOP
:R13
ECHO NG  pick は COMMAND.COM を見つけられません（終了コード 13）
ECHO NG  pick は COMMAND.COM を見つけられません（終了コード 13）>> %RP%
GOTO STOP
:R250
ECHO NG  この PICK.EXE は 386 版です。8086 版で試してください（終了コード 250）
ECHO NG  この PICK.EXE は 386 版です。8086 版で試してください（終了コード 250）>> %RP%
GOTO STOP
:NOENV
ECHO 環境変数の領域が足りません。COMMAND /E:1024 などで広げてください。
GOTO CLEAN
:VERDICT
IF "%PF%"=="1" GOTO STOP
ECHO 結果: 正常
ECHO 結果: 正常>> %RP%
IF NOT "%RP%"=="NUL" ECHO 結果のファイル: %RP%
GOTO CLEAN
:STOP
ECHO 結果: 異常（NG の項目を見てください）
ECHO 結果: 異常（NG の項目を見てください）>> %RP%
IF NOT "%RP%"=="NUL" ECHO 結果のファイル: %RP%（これを送ってください）
:CLEAN
SET PT=
SET PM=
SET PF=
SET RP=
GOTO LAST
:CALLED
SET PT=C1
SET PM=
PICK -Z t-called
GOTO LAST
REM t-called
SET PM=%PT%
IF ERRORLEVEL 1 GOTO LAST
IF "%PM%"=="C1" SET PT=C2
GOTO LAST
:ARGS
SET PT=A1
SET PM=
SHIFT
SHIFT
SHIFT
PICK -Z t-args
GOTO LAST
REM t-args
SET PM=%PT%
IF ERRORLEVEL 1 GOTO LAST
IF NOT "%9"=="11" GOTO LAST
IF "%PM%"=="A1" SET PT=A2
GOTO LAST
REM t-late
SET PM=%PT%
IF ERRORLEVEL 1 GOTO NG
IF "%PM%"=="Z1" GOTO OK
GOTO NG
:LAST
