#!/usr/bin/env python3
"""Turns one of pick's Markdown documents into a DOS text file: Shift-JIS,
CR LF line ends, no line wider than 78 columns, a double-byte character
counting as two columns (as it takes two cells on the PC-9800's screen).

    mdtext.py INPUT.md OUTPUT.TXT [--title TEXT]

Headings are underlined, paragraphs and list items are filled to the width,
tables become aligned columns (or one block per row when the columns cannot
fit), code blocks keep their lines, indented. Japanese text breaks between
any two characters, but not before closing punctuation or after opening
brackets, not between a number and the word it counts, and never inside
code or a short bracketed pair. Code stays marked: 「...」 in Japanese text,
quotes in English. Bold text marks its block with ※ in Japanese (a bold
label before a colon stays plain) and becomes *...* in English. Links keep
their text. A picture becomes the text screen that the caller draws for it
(a conversion without one stops), and a ```screen block is a screen drawn
by hand: both stand without indentation, so that their columns are the
screen's. A character that has no Shift-JIS code stops the conversion with
its line number.

Parts of a document for one place only: the lines between <!-- TAG --> and
<!-- /TAG --> are kept only when TAG is among the tags given; so is the
text of a comment that begins with <!-- TAG on a line of its own (a
comment hides it from Markdown readers). Other comments are left out.
"""

import re
import sys

WIDTH = 78

# Characters whose Shift-JIS form is another code point (the mapping tables
# of JIS and of the DOS code page differ), or that Shift-JIS lacks and that
# have a plain stand-in.
SUBSTITUTES = {
    "\u2013": "-",        # en dash
    "\u00b7": "\u30fb",   # middle dot -> katakana middle dot
    "\u301c": "\uff5e",   # wave dash
    "\u2016": "\u2225",   # double vertical line
    "\u2212": "\uff0d",   # minus sign
    "\u00a2": "\uffe0",
    "\u00a3": "\uffe1",
    "\u00ac": "\uffe2",
    "\u00a5": "\\",       # yen sign: 5Ch is the yen sign on a Japanese screen
}
# In the English text, typographic punctuation becomes ASCII.
ASCII_PUNCTUATION = {
    "\u2014": "--", "\u2026": "...", "\u00d7": "x", "\u2018": "'", "\u2019": "'",
    "\u201c": '"', "\u201d": '"', "\u2192": "->", "\u2190": "<-", "\u00b7": "-",
}

# No line begins with these, and none ends with the opening ones.
NO_START = set("、。，．・：；？！ー）」』】〕〉》］｝ゝゞヽヾぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々～…,.;:!?)]}%")
NO_END = set("（「『【〔〈《［｛([{")

NBSP = "\u00a0"   # a blank that never breaks a line (inside code spans)
GLUE = "\u2060"   # no line break on either side of it; takes no column
EMPHASIS = "\ue000"   # the block holds bold text (Japanese: marked with ※)
# A bracketed pair at most this wide inside is never broken.
SHORT_BRACKETS = 20
BRACKETS = {"（": "）", "(": ")", "「": "」", "『": "』", "【": "】", "［": "］", "[": "]"}


class ConversionError(Exception):
    pass


def sjis(ch):
    """The Shift-JIS bytes of one character (after substitution)."""
    try:
        b = ch.encode("cp932")
    except UnicodeEncodeError:
        raise ConversionError(f"no Shift-JIS code for {ch!r} (U+{ord(ch):04X})")
    if len(b) == 2 and not (0x81 <= b[0] <= 0x84 or 0x87 <= b[0] <= 0x9F or 0xE0 <= b[0] <= 0xEA):
        # The IBM extensions of the DOS code page: no PC-9800 shows them.
        raise ConversionError(f"{ch!r} (U+{ord(ch):04X}) is not in the PC-9800's character set")
    return b


_width_cache = {}


def width(text):
    total = 0
    for ch in text:
        w = _width_cache.get(ch)
        if w is None:
            # Widths are asked of text that is not yet substituted.
            w = 0 if ch in (GLUE, EMPHASIS) else 1 if ch == NBSP else \
                len(sjis(SUBSTITUTES.get(ch, ch)))
            _width_cache[ch] = w
        total += w
    return total


def is_wide(ch):
    return ch != NBSP and width(ch) == 2


def glued(text):
    """text that no line break may split."""
    return GLUE.join(text.replace(" ", NBSP))


def code_mark(code, japanese):
    """Code as it shows in running text: 「code」 in Japanese; in English
    between double quotes, or single ones (or backquotes) when the code
    holds the other kind."""
    if japanese:
        return glued("「" + code + "」")
    for q in ('"', "'", "`"):
        if q not in code:
            return glued(q + code + q)
    return glued(code)


# ---------------------------------------------------------------- inline

def render_inline(text, ascii_punct, names=None):
    """Markdown inline markup to plain text. Code is marked (code_mark) and
    cannot be broken; a code span that names a file of the repository
    gives the name that names maps it to. ascii_punct: English text."""
    japanese = not ascii_punct
    names = names or {}
    out = []
    i = 0
    n = len(text)
    bold_open = False
    while i < n:
        c = text[i]
        if c == "\\" and i + 1 < n and text[i + 1] in "\\`*_{}[]()#+-.!|<>":
            out.append(text[i + 1])
            i += 2
            continue
        if c == "`":
            run = len(text[i:]) - len(text[i:].lstrip("`"))
            fence = "`" * run
            end = text.find(fence, i + run)
            if end < 0:
                out.append(fence)
                i += run
                continue
            code = text[i + run:end]
            if run > 1 and code.startswith(" ") and code.endswith(" ") and code.strip():
                code = code[1:-1]
            out.append(code_mark(names.get(code, code), japanese))
            i = end + run
            continue
        if c == "!" and text.startswith("![", i):
            m = re.match(r"!\[([^\]]*)\]\(([^)]*)\)", text[i:])
            if m:
                raise ConversionError(f"a picture inside text: {m.group(0)}")
        if c == "[":
            m = re.match(r"\[((?:[^\[\]]|\[[^\]]*\])*)\]\(([^)\s]*)\)", text[i:])
            if m:
                label = render_inline(m.group(1), ascii_punct, names)
                target = m.group(2)
                if re.match(r"[a-z]+://", target):
                    label += f" ({target})"
                out.append(label)
                i += m.end()
                continue
        if c in "*_":
            run = len(text[i:]) - len(text[i:].lstrip(c))
            prev = text[i - 1] if i else " "
            nxt = text[i + run] if i + run < n else " "
            if c == "*" and run == 2 and not (prev.isspace() and nxt.isspace()):
                # Bold: in Japanese the block is marked, unless the bold
                # text is the block's label (at its start, before a colon).
                closing = text.find("**", i + 2)
                if not bold_open and japanese:
                    label = i == 0 and closing > 0 and text[closing + 2:closing + 3] in (":", "：")
                    if not label:
                        out.append(EMPHASIS)
                elif not japanese:
                    out.append("*")
                bold_open = not bold_open
                i += run
                continue
            # Emphasis markers: dropped when they open or close a span.
            if c == "*" or not (prev.isalnum() and nxt.isalnum()):
                if not (prev.isspace() and nxt.isspace()):
                    i += run
                    continue
            out.append(c * run)
            i += run
            continue
        if c == "<":
            m = re.match(r"<(/?[a-zA-Z][a-zA-Z0-9]*)[^>]*>", text[i:])
            if m:
                if m.group(1).lower() == "br":
                    out.append("\n")
                i += m.end()
                continue
        out.append(c)
        i += 1
    result = "".join(out)
    if japanese:
        # No blank between Japanese text and a bracket (say after the end
        # of a bold sentence, or around code in 「」).
        result = re.sub(r"([、。，．」』）])[ ]+(?=[^\x00-\x7f])", r"\1", result)
        result = re.sub(r"(?<=[^\x00-\x7f]) +(?=「)", "", result)
        result = glue_short_brackets(result)
    if ascii_punct:
        result = "".join(ASCII_PUNCTUATION.get(ch, ch) for ch in result)
    return "".join(SUBSTITUTES.get(ch, ch) for ch in result)


def glue_short_brackets(text):
    """Glues every bracketed pair whose inside is at most SHORT_BRACKETS
    columns wide, so that no line breaks inside it."""
    out = []
    i = 0
    while i < len(text):
        close = BRACKETS.get(text[i])
        if close:
            j = text.find(close, i + 1)
            inner = text[i + 1:j] if j > 0 else ""
            if j > 0 and text[i] not in inner and width(inner) <= SHORT_BRACKETS:
                out.append(glued(text[i:j + 1]))
                i = j + 1
                continue
        out.append(text[i])
        i += 1
    return "".join(out)


def join_source_lines(lines):
    """The lines of a paragraph as one text: a line end between two
    Japanese characters joins them without a blank."""
    text = ""
    for line in lines:
        line = line.strip()
        if not line:
            continue
        if text and not (is_wide_source(text[-1]) and is_wide_source(line[0])):
            text += " "
        text += line
    return text


def is_wide_source(ch):
    try:
        return is_wide(SUBSTITUTES.get(ch, ch))
    except ConversionError:
        return False


# ---------------------------------------------------------------- filling

def break_allowed(text, k):
    """A line may break between text[k-1] and text[k] (neither a blank)."""
    a, b = text[k - 1], text[k]
    if a == " " or b == " " or a == GLUE or b == GLUE:
        return False
    if not (is_wide(a) or is_wide(b)):
        return False
    if b in NO_START or a in NO_END:
        return False
    # A number and the word that counts it stay together (4行, 2バイト).
    if a.isascii() and (a.isdigit() or a == "%"):
        return False
    return True


def blank_breaks(text, k):
    """A line may break at the blank text[k]: not between a number (or a
    % sign) and the Japanese word after it, as in "4 行目" or "% 指定", and
    not before a lone letter or digit that Japanese text follows, as the S
    of "ESC S、", which would begin a line alone."""
    a = text[k - 1] if k else " "
    b = text[k + 1] if k + 1 < len(text) else " "
    c = text[k + 2] if k + 2 < len(text) else " "
    if b.isascii() and b.isalnum() and (is_wide(c) or c in NO_START):
        return False
    return not ((a.isascii() and (a.isdigit() or a == "%")) and is_wide(b))


def fill(text, first_indent, rest_indent, limit=WIDTH):
    """Greedy filling of text into lines at most limit wide, the first line
    beginning with first_indent, the others with rest_indent."""
    lines = []
    for part in text.split("\n"):
        lines.extend(_fill_one(part.strip(" "), first_indent if not lines else rest_indent,
                               rest_indent, limit))
    return [line.replace(NBSP, " ").replace(GLUE, "").rstrip() for line in lines]


def _fill_one(text, first_indent, rest_indent, limit):
    lines = []
    indent = first_indent
    text = re.sub(r" +", " ", text)
    while True:
        room = limit - width(indent)
        if room < 2:
            raise ConversionError("indentation leaves no room for text")
        if width(text) <= room:
            lines.append(indent + text)
            return lines
        # The last break opportunity that keeps the line within room.
        best = None
        w = 0
        for k, ch in enumerate(text):
            if k > 0:
                if text[k] == " ":
                    if blank_breaks(text, k):
                        best = (k, k + 1)
                elif break_allowed(text, k):
                    best = (k, k)
            w += width(ch)
            if w > room:
                break
        if best is None or best[0] == 0:
            # No break within the width: break at the width itself.
            w = 0
            k = 0
            while k < len(text) and w + width(text[k]) <= room:
                w += width(text[k])
                k += 1
            best = (k, k)
        lines.append(indent + text[:best[0]].rstrip(" "))
        text = text[best[1]:].lstrip(" ")
        indent = rest_indent
        if not text:
            return lines


def pad(text, cells):
    return text + " " * (cells - width(text))


# ---------------------------------------------------------------- tables

def split_row(line):
    line = line.strip()
    if line.startswith("|"):
        line = line[1:]
    if line.endswith("|") and not line.endswith("\\|"):
        line = line[:-1]
    cells, cur, i, in_code = [], "", 0, 0
    while i < len(line):
        c = line[i]
        if c == "\\" and i + 1 < len(line) and line[i + 1] == "|":
            cur += "\\|"
            i += 2
            continue
        if c == "`":
            in_code = not in_code
        if c == "|" and not in_code:
            cells.append(cur)
            cur = ""
        else:
            cur += c
        i += 1
    cells.append(cur)
    return [c.strip() for c in cells]


def longest_piece(text):
    """The widest stretch of a cell that cannot be broken."""
    best, cur = 0, 0
    for k, ch in enumerate(text):
        if (ch == " " and blank_breaks(text, k)) or (k > 0 and break_allowed(text, k)):
            best = max(best, cur)
            cur = 0 if ch == " " else width(ch)
        else:
            cur += width(ch)
    return max(best, cur)


def table_cell(text, o):
    """A cell's text. A cell that is one code span and nothing else needs no
    marks, unless a blank at its edge must show."""
    m = re.fullmatch(r"`([^`]+)`", text)
    if m and m.group(1).strip() == m.group(1):
        return glued(o.names.get(m.group(1), m.group(1)))
    return o.inline(text).replace(EMPHASIS, "")


def render_table(rows, o, indent):
    head = [table_cell(c, o) for c in rows[0]]
    body = [[table_cell(c, o) for c in r] for r in rows[2:]]
    ncol = len(head)
    body = [(r + [""] * ncol)[:ncol] for r in body]
    everything = [head] + body
    gap = 2
    room = WIDTH - width(indent) - gap * (ncol - 1)
    natural = [max(width(r[c]) for r in everything) for c in range(ncol)]
    minimum = [max(max(longest_piece(r[c]) for r in everything), 4) for c in range(ncol)]
    minimum = [min(m, n) for m, n in zip(minimum, natural)]
    if sum(natural) <= room:
        widths = natural
    elif sum(minimum) <= room and ncol <= 4:
        # Give each column its unbreakable minimum, then share the rest in
        # proportion to what each column would need beyond it.
        widths = minimum[:]
        spare = room - sum(widths)
        want = [n - m for n, m in zip(natural, minimum)]
        total_want = sum(want)
        for c in range(ncol):
            widths[c] += spare * want[c] // total_want if total_want else 0
    else:
        return render_table_as_blocks(head, body, indent)
    out = []
    wrapped = any(width(r[c]) > widths[c] for r in everything for c in range(ncol))

    def emit(row):
        cols = [fill(row[c], "", "", widths[c]) if row[c] else [""] for c in range(ncol)]
        for k in range(max(len(x) for x in cols)):
            parts = [pad(cols[c][k] if k < len(cols[c]) else "", widths[c]) for c in range(ncol)]
            out.append((indent + (" " * gap).join(parts)).rstrip())

    emit(head)
    out.append((indent + (" " * gap).join("-" * w for w in widths)).rstrip())
    for i, row in enumerate(body):
        if wrapped and i:
            out.append("")
        emit(row)
    return out


def render_table_as_blocks(head, body, indent):
    """A table too wide for columns: each row as a block, its first cell
    as the block's heading, the other cells as "header: text" lines."""
    out = []
    for i, row in enumerate(body):
        if i:
            out.append("")
        out.extend(fill(row[0], indent, indent + "  "))
        for c in range(1, len(head)):
            if not row[c]:
                continue
            label = f"{head[c]}: " if head[c] else ""
            out.extend(fill(label + row[c], indent + "  ", indent + "    "))
    return out


# ---------------------------------------------------------------- blocks

def render_code(lines, indent):
    lines = [l.rstrip().expandtabs(8) for l in lines]
    for l in lines:
        width(l)  # every character must have a code
    # Four blanks in front, fewer when a line would not fit, and the
    # common leading blanks dropped when even that is not enough.
    longest = max((width(l) for l in lines), default=0)
    for lead in (indent + "    ", indent + "  ", indent, ""):
        if longest + width(lead) <= WIDTH:
            return [(lead + l).rstrip() if l else "" for l in lines]
    common = min((len(l) - len(l.lstrip(" ")) for l in lines if l.strip()), default=0)
    lines = [l[common:] for l in lines]
    longest = max((width(l) for l in lines), default=0)
    if longest + width(indent) <= WIDTH:
        return [(indent + l).rstrip() if l else "" for l in lines]
    # Still too wide: a line of the form "command   comment" goes on under
    # its comment column.
    out = []
    for l in lines:
        l = indent + l
        if width(l) <= WIDTH:
            out.append(l.rstrip())
            continue
        m = None
        for gap in re.finditer(r"\S( {2,})(?=\S)", l):
            if width(l[:gap.end()]) < WIDTH - 10:
                m = gap
        if not m:
            raise ConversionError(f"a code line is {width(l)} columns wide: {l!r}")
        column = width(l[:m.end()])
        out.extend(fill(l[m.end():], l[:m.end()], " " * column))
    return out


def render_screen(rows, caption_lines=()):
    """A screen as a figure: its caption, a rule, the rows as they are, at
    no indentation, so that a column of the figure is a column of the
    screen, and a rule."""
    rule = "-" * WIDTH
    for r in rows:
        if width(r) > WIDTH:
            raise ConversionError(f"a screen row is {width(r)} columns wide: {r!r}")
    return list(caption_lines) + [rule] + [r.rstrip() for r in rows] + [rule]


def crop_screen(rows):
    """The part of a drawn screen (rows of text, 80 columns) that a figure
    shows: from the first row with text to the last, and, when a row is
    wider than a line, without as many of the blank left columns (in steps
    of ten) as it takes. Returns (first row, last row, columns left out,
    the rows), rows counted from 1."""
    rows = [r.rstrip() for r in rows]
    used = [k for k, r in enumerate(rows) if r.strip()]
    if not used:
        raise ConversionError("the screen is empty")
    top, bottom = used[0], used[-1]
    shown = rows[top:bottom + 1]
    left = min(len(r) - len(r.lstrip(" ")) for r in shown if r.strip())
    right = max(width(r) for r in shown)
    cut = 0
    while right - cut > WIDTH:
        cut += 10
    if cut > left:
        raise ConversionError(f"a screen row is {right} columns wide and its text begins in column {left + 1}")
    return top + 1, bottom + 1, cut, [r[cut:] for r in shown]


def screen_caption(alt, source, first, last, cut, japanese):
    if japanese:
        where = f"{source} の画面の {first}-{last} 行目" + (f"、左端 {cut} 桁を省略" if cut else "")
        return fill(glue_short_brackets(f"【画面】{alt}（{where}）"), "", "  ")
    where = f"{source}, rows {first}-{last} of the screen" + (
        f", the left {cut} columns left out" if cut else "")
    return fill(f"Screen: {alt} ({where})", "", "  ")


def picture(o, alt, target):
    """The figure that stands for a picture: the screen that o.screens
    draws for it."""
    drawn = o.screens(target) if o.screens else None
    if not drawn:
        raise ConversionError(f"no screen for the picture {target}")
    rows, source = drawn
    first, last, cut, shown = crop_screen(rows)
    alt = o.inline(alt).replace(EMPHASIS, "")
    return render_screen(shown, screen_caption(alt, source, first, last, cut, not o.ascii))


IMAGE = re.compile(r"^!\[([^\]]*)\]\(([^)]*)\)$")
LIST_ITEM = re.compile(r"^( *)([-*+]|\d+[.)]) +(.*)$")


class Options:
    def __init__(self, ascii_punct, names, screens):
        self.ascii = ascii_punct
        self.names = names or {}
        self.screens = screens

    def inline(self, text):
        return render_inline(text, self.ascii, self.names)


def select_parts(src, tags):
    """The source lines for these tags (see the module's note)."""
    out = []
    i = 0
    n = len(src)
    while i < n:
        s = src[i].strip()
        m = re.fullmatch(r"<!-- ([a-z0-9-]+) -->", s)
        if m:
            close = f"<!-- /{m.group(1)} -->"
            j = i + 1
            while j < n and src[j].strip() != close:
                j += 1
            if j >= n:
                raise ConversionError(f"line {i + 1}: {s} has no {close}")
            if m.group(1) in tags:
                out.extend(select_parts(src[i + 1:j], tags))
            i = j + 1
            continue
        m = re.fullmatch(r"<!-- ([a-z0-9-]+)", s)
        if m:
            j = i + 1
            while j < n and src[j].strip() != "-->":
                j += 1
            if m.group(1) in tags:
                out.extend(select_parts(src[i + 1:j], tags))
            i = j + 1
            continue
        if s.startswith("<!--"):
            while i < n and "-->" not in src[i]:
                i += 1
            i += 1
            continue
        out.append(src[i])
        i += 1
    return out


def mark_emphasis(text):
    """A block's text and whether it held bold text (to be marked)."""
    return text.replace(EMPHASIS, ""), EMPHASIS in text


def convert(markdown, ascii_punct=False, title=None, tags=(), names=None, screens=None):
    """The lines of the text file. names maps a code span's text (a file
    of the repository) to the name that stands for it; screens(target)
    gives (the rows of a drawn screen, what drew them) for a picture."""
    o = Options(ascii_punct, names, screens)
    src = select_parts(markdown.replace("\r\n", "\n").split("\n"), set(tags))
    out = []

    def blank():
        if out and out[-1] != "":
            out.append("")

    if title:
        out.extend(fill(title, "", ""))
        out.append("")
    i = 0
    n = len(src)
    while i < n:
        line = src[i]
        lineno = i + 1
        try:
            stripped = line.strip()
            if not stripped:
                i += 1
                continue
            if stripped.startswith("```"):
                j = i + 1
                while j < n and not src[j].strip().startswith("```"):
                    j += 1
                blank()
                if stripped[3:].strip() == "screen":
                    out.extend(render_screen(src[i + 1:j]))
                else:
                    out.extend(render_code(src[i + 1:j], ""))
                out.append("")
                i = j + 1
                continue
            if line.startswith("    ") or line.startswith("\t"):
                j = i
                block = []
                while j < n and (src[j].startswith("    ") or src[j].startswith("\t") or not src[j].strip()):
                    block.append(src[j].expandtabs(4)[4:])
                    j += 1
                while block and not block[-1].strip():
                    block.pop()
                blank()
                out.extend(render_code(block, ""))
                out.append("")
                i = j
                continue
            m = re.match(r"^(#{1,6}) +(.*?) *#*$", stripped)
            if m:
                level = len(m.group(1))
                text = o.inline(m.group(2)).replace(EMPHASIS, "")
                blank()
                if level <= 2 and out:
                    out.append("")
                head = fill(text, "", "")
                out.extend(head)
                if level <= 3:
                    out.append(("=" if level <= 2 else "-") * min(WIDTH, max(width(h) for h in head)))
                out.append("")
                i += 1
                continue
            m = IMAGE.match(stripped)
            if m:
                blank()
                out.extend(picture(o, m.group(1), m.group(2)))
                out.append("")
                i += 1
                continue
            if stripped.startswith("|"):
                j = i
                rows = []
                while j < n and src[j].strip().startswith("|"):
                    rows.append(split_row(src[j]))
                    j += 1
                blank()
                out.extend(render_table(rows, o, ""))
                out.append("")
                i = j
                continue
            if stripped.startswith(">"):
                j = i
                quote = []
                while j < n and src[j].strip().startswith(">"):
                    quote.append(src[j].strip()[1:].strip())
                    j += 1
                blank()
                text = o.inline(join_source_lines(quote)).replace(EMPHASIS, "")
                out.extend(fill(text, "  ", "  "))
                out.append("")
                i = j
                continue
            if LIST_ITEM.match(line):
                i = render_list(src, i, out, o)
                out.append("")
                continue
            if re.match(r"^(-{3,}|\*{3,}|_{3,})$", stripped):
                blank()
                out.append("-" * WIDTH)
                out.append("")
                i += 1
                continue
            j = i
            para = []
            while j < n and src[j].strip() and not starts_block(src[j]):
                para.append(src[j])
                j += 1
            text, marked = mark_emphasis(o.inline(join_source_lines(para)))
            out.extend(fill(text, "※", "  ") if marked else fill(text, "", ""))
            out.append("")
            i = j
        except ConversionError as e:
            raise ConversionError(f"line {lineno}: {e}")
    while out and out[-1] == "":
        out.pop()
    for k, l in enumerate(out):
        if width(l) > WIDTH:
            raise ConversionError(f"output line {k + 1} is {width(l)} columns wide: {l!r}")
    return out


def starts_block(line):
    s = line.strip()
    return (s.startswith("```") or s.startswith("|") or s.startswith("#") or
            s.startswith(">") or bool(LIST_ITEM.match(line)) or bool(IMAGE.match(s)))


def render_list(src, i, out, o):
    """A list and the lists inside it. Returns the index after it."""
    n = len(src)
    while i < n:
        m = LIST_ITEM.match(src[i])
        if not m:
            break
        base = len(m.group(1))
        marker = m.group(2)
        bullet = "- " if marker in "-*+" else marker + " "
        depth_indent = " " * (2 * (base // 2))
        content_col = len(m.group(1)) + len(m.group(2)) + 1
        text = [m.group(3)]
        pictures = []
        j = i + 1
        nested_at = None
        while j < n:
            l = src[j]
            if not l.strip():
                # A blank line ends the item unless indented text follows.
                if j + 1 < n and src[j + 1].startswith(" " * max(content_col, 2)) and src[j + 1].strip():
                    j += 1
                    continue
                break
            mm = LIST_ITEM.match(l)
            if mm:
                if len(mm.group(1)) > base:
                    nested_at = j
                break
            if l.startswith(" " * content_col) and l.strip().startswith("```"):
                nested_at = j
                break
            if starts_block(l) and not l.startswith(" "):
                break
            picture_line = IMAGE.match(l.strip())
            if picture_line:
                pictures.append(picture_line)
            else:
                text.append(l)
            j += 1
        body, marked = mark_emphasis(o.inline(join_source_lines(text)))
        if marked and bullet == "- ":
            # The note mark takes the bullet's place (both two columns).
            out.extend(fill(body, depth_indent + "※", depth_indent + "  "))
        else:
            out.extend(fill(("※" if marked else "") + body,
                            depth_indent + bullet, depth_indent + " " * len(bullet)))
        for p in pictures:
            out.append("")
            out.extend(picture(o, p.group(1), p.group(2)))
            out.append("")
        i = j
        if nested_at is not None:
            if src[nested_at].strip().startswith("```"):
                k = nested_at + 1
                while k < n and not src[k].strip().startswith("```"):
                    k += 1
                block = [l[content_col:] if l.startswith(" " * content_col) else l.strip()
                         for l in src[nested_at + 1:k]]
                if src[nested_at].strip()[3:].strip() == "screen":
                    out.extend(render_screen(block))
                else:
                    out.extend(render_code(block, depth_indent + " " * len(bullet)))
                i = k + 1
            else:
                i = render_list(src, nested_at, out, o)
            # The item may go on after what was nested in it.
        if i < n and not src[i].strip():
            k = i
            while k < n and not src[k].strip():
                k += 1
            if k < n and LIST_ITEM.match(src[k]) and len(LIST_ITEM.match(src[k]).group(1)) >= base:
                i = k
                continue
            break
        if i < n:
            mm = LIST_ITEM.match(src[i])
            if not mm or len(mm.group(1)) < base:
                break
    return i


def encode(lines):
    """The lines as a DOS text file: Shift-JIS, CR LF."""
    out = bytearray()
    for l in lines:
        for ch in l:
            out += sjis(ch)
        out += b"\r\n"
    return bytes(out)


def main(argv):
    args = argv[1:]
    title = None
    if "--title" in args:
        k = args.index("--title")
        title = args[k + 1]
        del args[k:k + 2]
    ascii_punct = False
    if "--ascii-punctuation" in args:
        args.remove("--ascii-punctuation")
        ascii_punct = True
    if len(args) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    source, target = args
    with open(source, encoding="utf-8") as f:
        text = f.read()
    try:
        data = encode(convert(text, ascii_punct=ascii_punct, title=title))
    except ConversionError as e:
        print(f"{source}: {e}", file=sys.stderr)
        return 1
    with open(target, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
