// The texts of the check's findings: the reason, then what to do. "%1" to
// "%9" stand for the finding's arguments.
#include "check/check_texts.h"

namespace sim {

namespace {

// One row of the table below, filled by position. The four texts share one type, so the compiler
// accepts them in a wrong order: keep English reason and remedy first, then the Japanese pair. All
// four draw on the same argument list of a finding, so a number must mean the same thing in each
// of them, while word order may differ. The row for a bad byte has "byte %1 at column %2" in
// English and names %2 before %1 in Japanese.
struct Texts {
  // Picks the word printed before the reason, and is what severity_of hands out. It belongs to the
  // kind, so two findings of one kind cannot differ in it.
  Severity severity;
  // Written without closing punctuation, since format_finding puts "; " after it. Quotes around an
  // argument are part of the pattern.
  const char* reason;
  // Also without a full stop, and nothing but the line end follows it. It may use arguments that
  // the reason leaves out: the row for a title above the line that runs pick names %1 to %3 in its
  // reason and the marker %4 only here.
  const char* todo;
  // May hold several sentences with "。" between them, but the last one stays open because
  // format_finding closes it.
  const char* reason_ja;
  // Left open at its end like the Japanese reason, for the same closing "。".
  const char* todo_ja;
};

// In the order of Kind.
const Texts TEXTS[] = {
    {ERROR, "the file is UTF-8, not Shift-JIS (\"%1\")",
     "convert it with pick-sim --to-dos",
     "ファイルが Shift-JIS ではなく UTF-8 です（「%1」）",
     "pick-sim --to-dos で変換してください"},
    {ERROR, "byte %1 at column %2 is no Shift-JIS character",
     "write the file in Shift-JIS",
     "%2 桁目のバイト %1 は Shift-JIS の文字ではありません",
     "Shift-JIS で書いてください"},
    {ERROR, "the line ends in LF alone (%1 lines of the file do): COMMAND.COM reads a line up to its CR",
     "write CR LF line ends (pick-sim --to-dos)",
     "行末が LF だけです（ファイルの %1 行）。COMMAND.COM は CR までを 1 行として読みます",
     "行末を CR LF にしてください（pick-sim --to-dos）"},
    {ERROR, "the line ends in CR without LF: COMMAND.COM takes the next byte for the LF",
     "write CR LF line ends (pick-sim --to-dos)",
     "行末が LF のない CR です。COMMAND.COM は次のバイトを LF として読み捨てます",
     "行末を CR LF にしてください（pick-sim --to-dos）"},
    {ERROR, "this last line runs pick but does not end in CR LF: COMMAND.COM ends the batch file when it "
            "reads the end of the file, before the line runs, so pick finds no batch file (exit 12)",
     "end the line with CR LF",
     "pick を実行するこの最後の行が CR LF で終わっていません。COMMAND.COM はファイルの終わりを読んだところで、"
     "行を実行する前にバッチファイルを終えるので、pick はバッチファイルを見つけられません（終了コード 12）",
     "行末に CR LF を付けてください"},
    {ERROR, "this last line does not end in CR LF: COMMAND.COM ends the batch file when it reads the end "
            "of the file, so its GOTO does nothing",
     "end the line with CR LF",
     "この最後の行が CR LF で終わっていません。COMMAND.COM はファイルの終わりを読んだところでバッチファイルを終える"
     "ので、この行の GOTO は何もしません",
     "行末に CR LF を付けてください"},
    {ERROR, "Ctrl-Z inside the file: pick and COMMAND.COM stop reading here, and %1 more lines are lost",
     "remove the Ctrl-Z",
     "ファイルの途中に Ctrl-Z があります。pick と COMMAND.COM はここで読むのをやめ、残りの %1 行は読まれません",
     "Ctrl-Z を取り除いてください"},
    {WARNING, "COMMAND.COM reads this line as %1 bytes and runs only the first 127 of them",
     "shorten it or split it into two commands",
     "COMMAND.COM はこの行を %1 バイトとして読み、最初の 127 バイトしか実行しません",
     "短くするか、2 つのコマンドに分けてください"},
    {WARNING, "the commands of \"%1\" run on into the entry \"%2\" (line %3)",
     "end them with GOTO",
     "「%1」のコマンドが次の項目「%2」（%3 行目）へそのまま続きます",
     "GOTO で終えてください"},
    {WARNING, "the commands of \"%1\" end with EXIT (line %4), which ends only a COMMAND.COM started "
              "with /C: the one of the DOS prompt reads on into the entry \"%2\" (line %3)",
     "end them with GOTO",
     "「%1」のコマンドは EXIT（%4 行目）で終わりますが、EXIT が終えるのは /C で起動した COMMAND.COM だけです。"
     "DOS のプロンプトの COMMAND.COM は次の項目「%2」（%3 行目）へ読み進みます",
     "GOTO で終えてください"},
    {ERROR, "the title \"%1\" stands above the line that runs pick (line %2): it is entry %3 of the menu, "
            "and choosing it runs pick again",
     "end its commands with GOTO, or write the line so that it does not begin with the entry marker \"%4\"",
     "pick を実行する行（%2 行目）より上にあるタイトル「%1」がメニューの %3 番目の項目になり、選ぶと pick がもう一度"
     "実行されます",
     "そのコマンドを GOTO で終えるか、項目の印「%4」で始まらないように書いてください"},
    {WARNING, "the title \"%1\" stands above the line that runs pick (line %2): it is entry %3 of the menu, "
              "and its commands end with EXIT (line %5), which ends only a COMMAND.COM started with /C: at "
              "the DOS prompt choosing it runs pick again",
     "end its commands with GOTO, or write the line so that it does not begin with the entry marker \"%4\"",
     "pick を実行する行（%2 行目）より上にあるタイトル「%1」がメニューの %3 番目の項目になります。そのコマンドは "
     "EXIT（%5 行目）で終わりますが、EXIT が終えるのは /C で起動した COMMAND.COM だけなので、DOS のプロンプトでは"
     "選ぶと pick がもう一度実行されます",
     "そのコマンドを GOTO で終えるか、項目の印「%4」で始まらないように書いてください"},
    {ERROR, "GOTO %1: the file has no label :%1, so COMMAND.COM ends it with \"Label not found\"",
     "add the label or correct the name",
     "GOTO %1: ラベル :%1 がないため、COMMAND.COM は「Label not found」でバッチファイルを終えます",
     "ラベルを書き足すか、名前を直してください"},
    {ERROR, "GOTO %1: COMMAND.COM compares only the first 8 characters, %2, and no label begins with them, "
            "so it ends the batch file with \"Label not found\"",
     "add the label or correct the name",
     "GOTO %1: COMMAND.COM は最初の 8 文字（%2）しか比べず、それで始まるラベルがないため、「Label not found」で"
     "バッチファイルを終えます",
     "ラベルを書き足すか、名前を直してください"},
    {ERROR, "GOTO %1: COMMAND.COM reads the name only up to the \"%2\", as %3, and the file has no label :%3 "
            "(a label's name goes on up to a blank), so it ends the batch file with \"Label not found\"",
     "use a name without \"%2\" for the label and the GOTO",
     "GOTO %1: COMMAND.COM は名前を「%2」の手前まで（%3）しか読まず、ラベル :%3 がないため（ラベルの名前は空白まで"
     "続きます）、「Label not found」でバッチファイルを終えます",
     "ラベルと GOTO に「%2」を含まない名前を使ってください"},
    {ERROR, "GOTO %1 goes to the label :%2 at line %3: COMMAND.COM compares only the first 8 characters, %4",
     "give the labels names that differ in their first 8 characters",
     "GOTO %1 は %3 行目のラベル :%2 へ飛びます。COMMAND.COM は最初の 8 文字（%4）しか比べません",
     "最初の 8 文字が異なるラベル名にしてください"},
    {ERROR, "GOTO %1 goes to the label :%2 at line %3: COMMAND.COM reads the name only up to the \"%4\", as %5",
     "use a name without \"%4\" for the label and the GOTO",
     "GOTO %1 は %3 行目のラベル :%2 へ飛びます。COMMAND.COM は名前を「%4」の手前まで（%5）しか読みません",
     "ラベルと GOTO に「%4」を含まない名前を使ってください"},
    {WARNING, "the label :%1 is at line %2 already, and GOTO takes the first",
     "give one of them another name",
     "ラベル :%1 は %2 行目にもあり、GOTO は最初のほうへ飛びます",
     "どちらかの名前を変えてください"},
    {WARNING, "the labels :%1 (line %2) and :%3 both read as :%4 to COMMAND.COM, which compares 8 characters: "
              "GOTO %3 goes to line %2",
     "give them names that differ in their first 8 characters",
     "ラベル :%1（%2 行目）と :%3 は、8 文字までしか比べない COMMAND.COM にはどちらも :%4 です。GOTO %3 は %2 行目"
     "へ飛びます",
     "最初の 8 文字が異なる名前にしてください"},
    {WARNING, "the title is cut to %1 bytes: \"%2\"",
     "shorten it, or allow longer titles with -l",
     "タイトルが %1 バイトに切られます:「%2」",
     "短くするか、-l で長いタイトルを許してください"},
    {WARNING, "the page title is cut to %1 bytes: \"%2\"",
     "shorten it, or allow longer page titles with -m",
     "ページタイトルが %1 バイトに切られます:「%2」",
     "短くするか、-m で長いページタイトルを許してください"},
    {WARNING, "the line is %1 bytes long and pick keeps its first 255, so the title is cut to %2 bytes: \"%3\"",
     "shorten it",
     "行の長さが %1 バイトで、pick は最初の 255 バイトしか使わないため、タイトルが %2 バイトに切られます:「%3」",
     "短くしてください"},
    {WARNING, "on page %1 the entry \"%2\" (%3 columns wide) runs into \"%4\" beside it",
     "shorten the title (-l) or set the columns further apart (-C)",
     "%1 ページの項目「%2」（%3 桁）が隣の「%4」に重なります",
     "タイトルを短くする (-l) か、列の間隔を広げてください (-C)"},
    {WARNING, "on page %1 the entry \"%2\" runs past column 80 and is cut by the screen's edge",
     "shorten the title (-l) or move the columns to the left (-L, -C)",
     "%1 ページの項目「%2」が 80 桁を越え、画面の端で切れます",
     "タイトルを短くする (-l) か、列を左へ寄せてください (-L, -C)"},
    {WARNING, "on page %1 the entry \"%2\" lies on row %3, below the screen's 25 rows",
     "use fewer rows a page (-r) or a smaller row step (-s)",
     "%1 ページの項目「%2」が %3 行目になり、画面の 25 行からはみ出します",
     "1 ページの行数 (-r) か行の間隔 (-s) を減らしてください"},
    {WARNING, "the page \"%1\" holds %2 entries (rows x columns: %3 x %4): from \"%5\" on they go on a page "
              "without a title",
     "start a new page title before it, or allow more rows (-r) or columns (-c)",
     "ページ「%1」に入るのは %2 項目（%3 行 %4 列）です。「%5」からはタイトルのない次のページに入ります",
     "その前に新しいページタイトルを置くか、行数 (-r) か列数 (-c) を増やしてください"},
    {WARNING, "the page title \"%1\" has no entries, so pick does not show it",
     "put entries after it or remove it",
     "ページタイトル「%1」には項目がないので、pick は表示しません",
     "後に項目を書くか、取り除いてください"},
    {WARNING, "pick takes no options from this line: an option line has \"=\" after :%1",
     "write it as \":%1 = %2\"",
     "pick はこの行からオプションを読みません。オプション行では :%1 の後に「=」が要ります",
     "「:%1 = %2」と書いてください"},
    {WARNING, "pick ignores \"%1\": it takes options up to the first word that does not begin with \"-\"",
     "write the options with \"-\", or remove the words",
     "pick は「%1」を無視します。オプションとして読むのは「-」で始まらない最初の単語の手前までです",
     "オプションを「-」で書くか、その単語を取り除いてください"},
    {WARNING, "the option line is %1 bytes long and pick keeps its first 255, so it loses \"%2\"",
     "shorten the line, or split the options over two option lines",
     "オプション行の長さが %1 バイトで、pick は最初の 255 バイトしか使わないため、「%2」は読まれません",
     "行を短くするか、オプションを 2 つのオプション行に分けてください"},
    {WARNING, "the option line is %1 bytes long and pick keeps its first 255, so it cuts \"%2\" to \"%3\"",
     "shorten the line, or split the options over two option lines",
     "オプション行の長さが %1 バイトで、pick は最初の 255 バイトしか使わないため、「%2」が「%3」に切られます",
     "行を短くするか、オプションを 2 つのオプション行に分けてください"},
    {ERROR, "pick refuses the options: %1",
     "correct the option",
     "pick がオプションを受け付けません: %1",
     "オプションを直してください"},
    {ERROR, "no line begins with the entry marker \"%1\": pick ends with \"has no titles\"",
     "write the entries as lines that begin with the marker",
     "項目の印「%1」で始まる行がありません。pick は「has no titles」で終わります",
     "項目を印で始まる行として書いてください"},
    {ERROR, "pick ends with exit code %1: %2",
     "see the manual's table of exit codes",
     "pick は終了コード %1 で終わります: %2",
     "マニュアルの終了コードの表を見てください"},
    {ERROR, "%1 runs out of memory reading this entry, %2 of %3 (its heap holds %4 bytes)",
     "split the menu into two batch files, or shorten the titles",
     "%1 はこの項目（%3 項目のうち %2 番目）を読むところでメモリが足りなくなります（ヒープ %4 バイト）",
     "メニューを 2 つのバッチファイルに分けるか、タイトルを短くしてください"},
    {ERROR, "%1 reads all %3 entries but runs out of memory laying out this one, %2, on the screen (its heap "
            "holds %4 bytes)",
     "split the menu into two batch files, or shorten the titles",
     "%1 は %3 項目をすべて読みますが、この項目（%2 番目）を画面に配置するところでメモリが足りなくなります（ヒープ "
     "%4 バイト）",
     "メニューを 2 つのバッチファイルに分けるか、タイトルを短くしてください"},
};

// Kinds count from 0 without gaps, so the last one plus 1 is the number of rows: 35 + 1 = 36. A
// forgotten or surplus row stops the build. Two rows in the wrong order do not, so a new kind
// needs its row at the matching place, and a kind added at the end of the enum must take over as
// the name used here.
static_assert(sizeof TEXTS / sizeof TEXTS[0] == OUT_OF_MEMORY_PLACING + 1, "a text for every kind");

std::string fill(const char* pattern, const std::vector<std::string>& args) {
  std::string out;
  for (const char* p = pattern; *p != '\0'; ++p) {
    // Looking at p[1] stays inside the string: p[0] is not the terminator, so p[1] is at worst the
    // terminator, which fails the range test. A '%' before anything but 1 to 9 is copied as text.
    // Only one digit is read, so "%10" would give the first argument followed by "0".
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      // The numbers start at 1 and the vector at 0: "%3" gives index 2.
      size_t n = (size_t)(p[1] - '1');
      // A number beyond the arguments given leaves nothing in the output, neither the value nor
      // the "%N", and the rest of the pattern still follows.
      if (n < args.size()) out += args[n];
      // Steps onto the digit; the loop's own increment then passes it. Without this the digit
      // would be printed after the argument.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

// The kind is used directly as the row number with no range check, so it must be one of the
// enumerators.
Severity severity_of(Kind kind) { return TEXTS[kind].severity; }

std::string format_finding(const std::string& path, const Finding& f, bool ja) {
  const Texts& t = TEXTS[f.kind];
  std::string where = path + ":" + (f.line > 0 ? std::to_string(f.line) + ":" : "");
  // Everything other than ERROR prints as a warning, so a further severity would need its own
  // branch here.
  std::string severity = t.severity == ERROR ? (ja ? "エラー" : "error") : (ja ? "警告" : "warning");
  // Both patterns get the full argument list, which lets the remedy refer to a number the reason
  // skipped. English joins the two parts with "; " and ends bare, while Japanese makes each a
  // sentence closed by "。". The line feed is part of the result, so lines can be written one after
  // another as they are.
  return where + " " + severity + ": " + fill(ja ? t.reason_ja : t.reason, f.args) + (ja ? "。" : "; ") +
         fill(ja ? t.todo_ja : t.todo, f.args) + (ja ? "。" : "") + "\n";
}

}  // namespace sim
