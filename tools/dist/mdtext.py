#!/usr/bin/env python3
"""Turns one of pick's Markdown documents into a DOS text file: Shift-JIS,
CR LF line ends, no line wider than 78 columns, a double-byte character
counting as two columns (as it takes two cells on the PC-9800's screen).

    mdtext.py INPUT.md OUTPUT.TXT [--title TEXT]

Headings are underlined, paragraphs and list items are filled to the width
(Japanese text breaks between any two characters, but not before closing
punctuation or after opening brackets), tables become aligned columns (or
one block per row when the columns cannot fit), code blocks keep their
lines. Links keep their text, pictures are left out. A character that has
no Shift-JIS code stops the conversion with its line number.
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
            w = 1 if ch == NBSP else len(sjis(ch))
            _width_cache[ch] = w
        total += w
    return total


def is_wide(ch):
    return ch != NBSP and width(ch) == 2


# ---------------------------------------------------------------- inline

def render_inline(text, ascii_punct):
    """Markdown inline markup to plain text. Code spans keep their blanks as
    non-breaking ones; a span with a blank at either end is quoted, so that
    the blank stays visible."""
    out = []
    i = 0
    n = len(text)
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
            shown = code.replace(" ", NBSP)
            if code == "" or code[0] == " " or code[-1] == " ":
                shown = '"' + shown + '"'
            out.append(shown)
            i = end + run
            continue
        if c == "!" and text.startswith("![", i):
            m = re.match(r"!\[([^\]]*)\]\(([^)]*)\)", text[i:])
            if m:
                i += m.end()
                continue
        if c == "[":
            m = re.match(r"\[((?:[^\[\]]|\[[^\]]*\])*)\]\(([^)\s]*)\)", text[i:])
            if m:
                label = render_inline(m.group(1), ascii_punct)
                target = m.group(2)
                if re.match(r"[a-z]+://", target):
                    label += f" ({target})"
                out.append(label)
                i += m.end()
                continue
        if c in "*_":
            run = len(text[i:]) - len(text[i:].lstrip(c))
            # Emphasis markers: dropped when they open or close a span.
            prev = text[i - 1] if i else " "
            nxt = text[i + run] if i + run < n else " "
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
    # A blank written after Japanese closing punctuation (say after the end
    # of a bold sentence) is no blank in Japanese text.
    result = re.sub(r"([、。，．」』）])[ ]+(?=[^\x00-\x7f])", r"\1", result)
    if ascii_punct:
        result = "".join(ASCII_PUNCTUATION.get(ch, ch) for ch in result)
    return "".join(SUBSTITUTES.get(ch, ch) for ch in result)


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
    if a == " " or b == " ":
        return False
    if not (is_wide(a) or is_wide(b)):
        return False
    if b in NO_START or a in NO_END:
        return False
    return True


def fill(text, first_indent, rest_indent, limit=WIDTH):
    """Greedy filling of text into lines at most limit wide, the first line
    beginning with first_indent, the others with rest_indent."""
    lines = []
    for part in text.split("\n"):
        lines.extend(_fill_one(part.strip(" "), first_indent if not lines else rest_indent,
                               rest_indent, limit))
    return [line.replace(NBSP, " ").rstrip() for line in lines]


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
        if ch == " " or (k > 0 and break_allowed(text, k)):
            best = max(best, cur)
            cur = 0 if ch == " " else width(ch)
        else:
            cur += width(ch)
    return max(best, cur)


def render_table(rows, ascii_punct, indent):
    head = [render_inline(c, ascii_punct) for c in rows[0]]
    body = [[render_inline(c, ascii_punct) for c in r] for r in rows[2:]]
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


LIST_ITEM = re.compile(r"^( *)([-*+]|\d+[.)]) +(.*)$")


def convert(markdown, ascii_punct=False, title=None):
    src = markdown.replace("\r\n", "\n").split("\n")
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
            if stripped.startswith("<!--"):
                while i < n and "-->" not in src[i]:
                    i += 1
                i += 1
                continue
            if stripped.startswith("```"):
                j = i + 1
                while j < n and not src[j].strip().startswith("```"):
                    j += 1
                blank()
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
                text = render_inline(m.group(2), ascii_punct)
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
            if re.match(r"^!\[[^\]]*\]\([^)]*\)$", stripped):
                i += 1
                continue
            if stripped.startswith("|"):
                j = i
                rows = []
                while j < n and src[j].strip().startswith("|"):
                    rows.append(split_row(src[j]))
                    j += 1
                blank()
                out.extend(render_table(rows, ascii_punct, ""))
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
                out.extend(fill(render_inline(join_source_lines(quote), ascii_punct), "  ", "  "))
                out.append("")
                i = j
                continue
            if LIST_ITEM.match(line):
                i = render_list(src, i, out, ascii_punct)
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
            out.extend(fill(render_inline(join_source_lines(para), ascii_punct), "", ""))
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
            s.startswith(">") or bool(LIST_ITEM.match(line)))


def render_list(src, i, out, ascii_punct):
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
            text.append(l)
            j += 1
        out.extend(fill(render_inline(join_source_lines(text), ascii_punct),
                        depth_indent + bullet, depth_indent + " " * len(bullet)))
        i = j
        if nested_at is not None:
            if src[nested_at].strip().startswith("```"):
                k = nested_at + 1
                while k < n and not src[k].strip().startswith("```"):
                    k += 1
                block = [l[content_col:] if l.startswith(" " * content_col) else l.strip()
                         for l in src[nested_at + 1:k]]
                out.extend(render_code(block, depth_indent + " " * len(bullet)))
                i = k + 1
            else:
                i = render_list(src, nested_at, out, ascii_punct)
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
