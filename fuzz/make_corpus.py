#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds come from real markup: every paragraph of book/quillmoor.book and
book/placeholder.book as the reader assembles it, the markup examples of
docs/book-format.md, a hand-written line for every command form, and saved-state
records. Run it again after the books change; files it did not write (the inputs of
regression tests, named regression-*) are left alone.

    python3 fuzz/make_corpus.py
"""

import hashlib
import os
import random
import re
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
BOOKS = ["book/quillmoor.book", "book/placeholder.book"]
PARAGRAPH_TEXT_LIMIT = 779  # the paragraph buffer without its NUL
BOOK_SEED_LIMIT = 12000  # the book target's inputs stay well below its -max_len


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def split_words(text):
    """The words of a paragraph as the book compiler splits them: runs of non-blank
    characters, where a double-quoted argument of a command stays one word (a line break
    inside it, with the blanks around it, becomes one blank)."""
    text = re.sub(r"[ \t]*\r?\n[ \t]*", "\n", text.replace("\t", " "))
    words = []
    word = ""
    in_command = False
    in_quote = False
    for c in text:
        if c == "\n":
            c = " "
        if c == " " and not in_quote:
            if word:
                words.append(word)
            word = ""
            continue
        word += c
        if c == "<" and not in_quote:
            in_command = True
        elif c == ">" and not in_quote:
            in_command = False
        elif c == '"' and in_command:
            in_quote = not in_quote
    if word:
        words.append(word)
    return words


def paragraphs(source):
    """(number, assembled text) for every @paragraph of a book source."""
    result = []
    number = None
    lines = []

    def finish():
        if number is not None:
            words = split_words("\n".join(lines))
            result.append((number, "".join(w + " " for w in words)))

    for line in source.split("\n"):
        if line.startswith("#"):
            continue
        if line.startswith("@"):
            finish()
            number = None
            lines = []
            m = re.match(r"@paragraph\s+(\d+)\s*$", line)
            if m:
                number = int(m.group(1))
            continue
        if number is not None:
            lines.append(line)
    finish()
    return result


# One line for every form of every command, and the cases at the edges of the scanner.
COMMAND_SEEDS = [
    "<H>The Heron Quill<J> <V 12> The quill is <l %1>. <U> <G>",
    "<H>My <a>Title<J> text <G>",
    "one two <U> three <P> four <T> five <G>",
    "a <U> b",
    "x { y } z <G>",
    "<U } more <G>",
    "<A 1 <U> <G>",
    "<A 3> <A3> <A  3> <A> <C> <G>",
    "<B> bold <M \"bold button\" 4> <D> light <G>",
    "<W 0> left <W 1> centre <W 2> right <W 7> <G>",
    "<V 5> <v 5> beside <V> <V 50> <V 51> <v -1> <G>",
    "<n 12> <p 0> <n 146> <p 32767> <G>",
    "<N %1> <N %1 > <N %1 \"take\" 20> <Q %0> <Q %0 3 12> <G>",
    "<R %0 2> <R %0 9> <r %0 -5> <r %0 1> <R %0 -1> <R %1 %0> <R %1 z> <G>",
    "<R %0 1 \"Dip it in the ink\" 11> <r %1 -1 7 12> <G>",
    "<s *0> <u *0 \"Again\">{ the restart point } after <G>",
    "<u *1 \"none\">{ skipped } <s *5> <G>",
    "<O (%0 = 2)>{ A <U>} <o (%0 = 1)>{ B <U>} <E>{ C <U>} <G>",
    "<E>{ never } <o (%0 = 0)>{ never } <O>{ empty } <G>",
    "<O ((X %0) & (%1 = 0))>{ both } <O !(X %1)>{ not held } <G>",
    "<M \"Go on\" 5> <M \"Go on\"5> <M $3 5> <M 3 5> <m \"Back\" 9> <g \"Look\" 9> <G>",
    "<L \"Try\" (10) 5 6> <L \"Try again\" (20) 1> <G>",
    "<d \"Roll\" (20) 1 (30) 2 (50) 3 4> <d \"Roll\" (20) 1 (30) 2 4> <d \"x\" (200) 1 (100) 2 (100) 3 4> <G>",
    "<S (yes) 10 (no) 11 12> <S (blue sky) 7 8> <S () 1 2> <G>",
    "<S (a very long answer of many letters) 1 (b) 2 (c) 3 4> <G>",
    "<M \"\" 0> <M \"" + "L" * 120 + "\" 1> <G>",
    "<x> <9> < A 1> <> <F> <I> <K> <Y> <G>",
    "<H>heading <l %0> <u *0 \"x\"> more<J> <G>",
    "<H>never closed <M \"in heading\" 1> <G>",
    "}}}>>>{{{<<<> <G>",
    "w" * 310 + " <G>",
    "<" + "A" * 420 + "> <G>",
    " ".join(["word"] * 60) + " <G>",
    "".join("<M %d %d>" % (i % 7, i) for i in range(101)) + "<G>",
    "".join("<S (a) %d %d>" % (i, i) for i in range(101)) + "<G>",
    "".join("<U>" for _ in range(200)) + "<G>",
    "".join("<V %d>" % (i % 51) for i in range(60)) + "<G>",
    # A full display list, then controls, which are still made but have no place on it.
    "<U>" * 400 + "<M \"late\" 1> <S (a) 1 2> <V 1> <G>",
    "<U>" * 398 + "<M 0 0> <M 1 1> <N %0 \"x\" 2> <G>",
    # A heading past the word buffer, by letters and by blanks.
    "<H>" + "w" * 310 + "<J> <G>",
    "<H>" + "<a>" * 305 + "<J> <G>",
    "<H>" + "<l %0>" * 60 + "<J> <G>",
    "<s *0>" + "<u *0 \"again\">" * 70 + "<G>",
]

CONDITION_SEEDS = [
    "(%0 = 2)", "(%0 x 1)", "(%0 y 2)", "(%0 x %0)", "(X %0)", "(%0 X)",
    "( % 0 = 2 )", "(%0=2)", "((%1 = 5) & (X %0))", "((%0 = 2) | (X %1))",
    "!(X %1)", "((X %0) & (%1 = 0))", "((%0 = 1) | (%0 = 2) | (%0 = 3))",
    "%0 = 2", "", "(%0 = (2))", "((((((((((((%0 = 1))))))))))))",
    "(%0 = 1) & (%1 = 1) & (%0 = 1) & (%1 = 1) & (%0 = 1) & (%1 = 1) & (%0 = 1)",
    "(%0 = 1) | (%1 = 1) | (%0 = 1) | (%1 = 1) | (%0 = 1) | (%1 = 1)",
    "(%99 = 0)", "(X %32767)", "(%0 = 65535)", "(%0 = 99999999)", ")))", "(((",
    "!!!!!!!!!!!!(X %0)", "(= = = = = = = = = = = =)", "(x y x y x y x y x y x y)",
    "&&&&", "||||", "(%1 y %0) & !(%0 x %1)",
]


def write_corpus(target, seeds):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.startswith("seed-"):
            os.remove(os.path.join(folder, name))
    for data in seeds:
        if isinstance(data, str):
            data = data.encode("utf-8")
        name = "seed-" + hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    print("%s: %d seeds" % (target, len(set(seeds))))


def markup_in(text):
    """The commands and paragraph-like lines of a markdown document's examples."""
    found = []
    for block in re.findall(r"```\n(.*?)```", text, re.S):
        if "<" in block:
            found.append(block)
    for code in re.findall(r"`([^`]*<[^`]*>[^`]*)`", text):
        found.append(code)
    return found


def scan_seeds():
    seeds = []
    for path in BOOKS:
        for _, text in paragraphs(read(path)):
            seeds.append(text[:PARAGRAPH_TEXT_LIMIT])
    for block in markup_in(read("docs/book-format.md")):
        seeds.append(" ".join(split_words(block))[:PARAGRAPH_TEXT_LIMIT])
    seeds.extend(COMMAND_SEEDS)
    return seeds


def condition_seeds():
    conditions = set(CONDITION_SEEDS)
    sources = [read(p) for p in BOOKS] + [read("docs/book-format.md")]
    for text in sources:
        for m in re.finditer(r"<[Oo] ?([^>]*)>", text):
            conditions.add(m.group(1))
    seeds = []
    # Item states first: value and held of item 0, then of item 1.
    states = [b"\x00\x00\x00\x00", b"\x02\x01\x00\x00", b"\x01\x00\x03\x01", b"\xff\x01\xfe\x00"]
    for i, c in enumerate(sorted(conditions)):
        seeds.append(states[i % len(states)] + (" " + c if i % 2 else c).encode("utf-8"))
    return seeds


def record(paragraph, marker=84, sound=1, items=((0, 0), (0, 0)), snapshot=(0, 0, 0, 0),
           saved=0, reserved=0):
    data = bytearray([reserved] * 72)
    struct.pack_into("<hB", data, 0, paragraph, sound)
    struct.pack_into("<I", data, 28, marker)
    for i, (value, held) in enumerate(items):
        data[36 + 16 * i] = value
        data[37 + 16 * i] = held
    data[64:68] = bytes(snapshot)
    data[68] = saved
    return bytes(data)


def saved_state_seeds():
    seeds = [b"", b"\x02", b"\x02\x00", b"\x02\x00\x01", b"\x39\x00\x00" + bytes(68)]
    for p in (2, 3, 11, 12, 57, 147, 0, 148, -5, 1, 6, 7, 8, 32767):
        seeds.append(record(p))
    seeds.append(record(57, marker=83))
    seeds.append(record(40, items=((2, 1), (1, 1)), snapshot=(1, 3, 1, 2), saved=1))
    seeds.append(record(40, items=((255, 7), (200, 255)), snapshot=(9, 255, 255, 99), saved=3))
    seeds.append(record(3, items=((1, 1), (0, 1)), snapshot=(1, 250, 0, 250), saved=1))
    seeds.append(record(2, sound=0, reserved=0xA5))
    seeds.append(record(57, reserved=0xFF) + bytes(range(128)))
    return seeds


def session_seeds():
    """Event sequences (see runSession in fuzz/drivers.h): the opening sequence, then
    choices, menu commands, icons, answers, keys and sizes; and random ones."""
    opening = bytes([6, 100, 6, 100, 6, 100])
    seeds = [opening]
    for first in range(4):
        walk = bytearray(opening)
        for step in range(60):
            walk += bytes([0, (first + step) % 5])  # a click on one of the first buttons
            if step % 7 == 3:
                walk += bytes([1, step % 2, step % 4])  # an answer in the first field
            if step % 11 == 5:
                walk += bytes([2, step % 15, 1])  # a menu command, confirmed
            if step % 13 == 6:
                walk += bytes([3, step % 6])  # an icon
        seeds.append(bytes(walk))
    seeds.append(opening + bytes([2, 8, 1, 0, 0, 2, 1, 0, 0, 0]))  # Exit, then a second run
    seeds.append(opening + bytes([7, 70, 60, 4, 1, 4, 2, 8, 30, 9, 0, 10, 11, 0]))
    rng = random.Random(1)
    for length in (64, 128, 256, 512, 1024):
        for _ in range(3):
            seeds.append(bytes(rng.randrange(256) for _ in range(length)))
    return seeds


def book_sources(path):
    """The book whole when it is small; else its header and tables with a few of its
    paragraphs at a time."""
    source = read(path)
    if len(source) <= BOOK_SEED_LIMIT:
        return [source]
    first = source.index("\n@paragraph ")
    head, body = source[:first + 1], source[first + 1:]
    pieces = re.split(r"(?m)^(?=@paragraph )", body)
    seeds = []
    chunk = head
    for piece in pieces:
        if len(chunk) + len(piece) > BOOK_SEED_LIMIT:
            seeds.append(chunk)
            chunk = head
        chunk += piece
    seeds.append(chunk)
    return seeds


def book_seeds():
    seeds = []
    for path in BOOKS + ["tests/books/errors.book", "tests/books/preview.book"]:
        seeds.extend(book_sources(path))
    head = read("book/placeholder.book")
    head = head[:head.index("\n@paragraph ") + 1]
    for block in markup_in(read("docs/book-format.md")):
        if block.lstrip().startswith("@paragraph"):
            seeds.append(head + block)
    return seeds


def main():
    write_corpus("scan", scan_seeds())
    write_corpus("condition", condition_seeds())
    write_corpus("saved_state", saved_state_seeds())
    write_corpus("session", session_seeds())
    write_corpus("book", book_seeds())
    return 0


if __name__ == "__main__":
    sys.exit(main())
