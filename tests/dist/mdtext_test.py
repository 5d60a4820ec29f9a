#!/usr/bin/env python3
"""The Markdown-to-DOS-text conversion of tools/dist/mdtext.py on small
documents: code and warnings stay marked, Japanese lines break where
Japanese text may break, parts for one place only, pictures as screens.

    mdtext_test.py

Exit status 0 when every case holds, 1 with the failing cases listed.
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # the modules it imports leave no __pycache__ in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "dist"))
import mdtext  # noqa: E402

# A Japanese sentence long enough to be broken, with the thing under test
# placed where the break would fall.
PAD = "あ" * 33


def lines_of(md, **kw):
    return mdtext.convert(md, **kw)


def screen(target):
    if target != "img/menu.png":
        return None
    rows = [""] * 4 + [" " * 19 + "Editor", "", " " * 19 + "> Calculator"] + [""] * 18
    return rows, "MENU.BAT"


def wide_screen(target):
    return [" " * 30 + "x" * 50], "WIDE.BAT"


# (what, Markdown, options, test of the lines)
CASES = [
    ("code in Japanese text is in 「」, with no blank around it",
     "pick は `-o` を指定すると `PICK` の次から続きます。", {},
     lambda L: L == ["pick は「-o」を指定すると「PICK」の次から続きます。"]),
    ("a code span's blanks show between the brackets",
     "マーカーは `REM ` です。", {}, lambda L: L == ["マーカーは「REM 」です。"]),
    ("English code is quoted, with the other kind of quote when it holds one",
     'Write `-U "Page %d"` or `PICK -O`.', {"ascii_punct": True},
     lambda L: L == ['Write \'-U "Page %d"\' or "PICK -O".']),
    ("code is never broken, not even between two Japanese characters",
     PAD + "（`-L 桁,行`）です。", {},
     lambda L: any("（「-L 桁,行」）" in l for l in L)),
    ("a number stays with its counter",
     "あ" * 34 + " 4 行目です。", {},
     lambda L: not re.search(r"[0-9]$", L[0]) and "4 行目" in "".join(L)),
    ("a lone letter that Japanese text follows does not begin a line",
     "あ" * 37 + "ESC S、f·10 は ESC Z です。", {},
     lambda L: all(not re.match(r"S、", l) for l in L) and "ESC S、" in "".join(L)),
    ("a number stays with its counter without a blank too",
     "あ" * 37 + "2バイト", {}, lambda L: not re.search(r"[0-9]$", L[0])),
    ("a short bracketed pair is never broken",
     "あ" * 35 + "（既定値 20 バイト）です。", {},
     lambda L: any("（既定値 20 バイト）" in l for l in L)),
    ("a substituted character inside a short bracketed pair is measured as substituted",
     "あ" * 30 + "（f·1〜f·10）です。", {},
     lambda L: any("（f・1～f・10）" in l for l in L)),
    ("a bold warning marks its paragraph with ※",
     "**各項目の行は必ず `GOTO` で終えてください**。そうしないと次へ進みます。", {},
     lambda L: L[0].startswith("※各項目の行は必ず「GOTO」で終えてください。")),
    ("a bold warning in a list item takes the bullet's place",
     "- 比較は**大文字と小文字を区別します**。\n- 次の項目", {},
     lambda L: L == ["※比較は大文字と小文字を区別します。", "- 次の項目"]),
    ("a bold label before a colon stays plain",
     "1. **項目行**: マーカーで始まる行。", {}, lambda L: L == ["1. 項目行: マーカーで始まる行。"]),
    ("English bold text is *marked*",
     "**Case counts.** Always.", {"ascii_punct": True}, lambda L: L == ["*Case counts.* Always."]),
    ("a repository part is left out, a disk part kept",
     "A\n\n<!-- repository -->\nB `examples/x.bat`\n<!-- /repository -->\n<!-- disk\nC\n-->\n\nD",
     {"tags": {"disk"}}, lambda L: L == ["A", "", "C", "", "D"]),
    ("without the disk tag the disk part stays hidden",
     "A\n<!-- disk\nC\n-->", {}, lambda L: L == ["A"]),
    ("a repository name in code gives the disk's name",
     "See `examples/pc98-basic.bat`.", {"ascii_punct": True, "names": {"examples/pc98-basic.bat": "BASIC.BAT"}},
     lambda L: L == ['See "BASIC.BAT".']),
    ("a picture becomes the screen drawn for it, captioned, columns as on the screen",
     "- 例:\n\n  ![メニュー](img/menu.png)\n", {"screens": screen},
     lambda L: L[2] == "【画面】メニュー（MENU.BAT の画面の 5-7 行目）" and L[3] == "-" * 78
     and L[4] == " " * 19 + "Editor" and L[6] == " " * 19 + "> Calculator" and L[7] == "-" * 78),
    ("a screen wider than a line loses blank left columns, and says how many",
     "![w](img/w.png)", {"screens": wide_screen, "ascii_punct": True},
     lambda L: "the left 10 columns left out" in L[0] and L[2] == " " * 20 + "x" * 50),
    ("a screen block drawn by hand keeps its columns",
     "```screen\n         > Calculator\n```", {},
     lambda L: L == ["-" * 78, "         > Calculator", "-" * 78]),
    ("code blocks stay indented",
     "```\nPICK\n```", {}, lambda L: L == ["    PICK"]),
]


def main():
    failed = 0
    for what, md, options, test in CASES:
        try:
            got = lines_of(md, **options)
            ok = test(got)
        except mdtext.ConversionError as e:
            got, ok = f"ConversionError: {e}", False
        if not ok:
            failed += 1
            print(f"FAIL {what}\n  got: {got!r}")
    # A picture with nothing to draw it stops the conversion.
    try:
        mdtext.convert("![x](img/x.png)")
        failed += 1
        print("FAIL a picture without a screen is dropped without a word")
    except mdtext.ConversionError as e:
        if "img/x.png" not in str(e):
            failed += 1
            print(f"FAIL a picture without a screen: {e}")
    print(f"{'FAIL' if failed else 'ok  '} mdtext: {len(CASES) + 1 - failed} of {len(CASES) + 1} cases")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
