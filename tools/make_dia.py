#!/usr/bin/env python3
"""Builds an N-ARCH problem database (NAME.dia + NAME.tjn) from a readable source.

Usage:
    python3 tools/make_dia.py SOURCE OUTBASE [--eol crlf|lf]

SOURCE is a UTF-8 text file; OUTBASE.dia receives one 330-byte record per
problem and OUTBASE.tjn the solution lines ("N MOVETEXT" and a line end) in
Shift_JIS (code page 932). Nothing is written unless the whole source is sound.

Source format:

    # comment lines start with '#'; blank lines are ignored
    problem
    title: 春の詰将棋            10 bytes at most (Shift_JIS)
    author: 作者不詳              12 bytes
    magazine: 架空詰棋誌          20 bytes
    page: 12                     6 bytes
    date: 199004                 6 bytes
    moves: 3                     0..999, stored as three digits (003)
    remarks: ...                 18 bytes
    classification: 0            one byte
    completeness: 0              one byte
    source: 作品集                16 bytes
    hand: 金1 歩3                 attacker's pieces in hand; "なし" or empty: none
    board:
    | ・ ・ ・ ・ ・ ・v桂v玉v香|
    ... nine rows, rank 1 at the top, file 9 at the left
    solution: 24飛同玉23金まで3手詰     zero or more lines, kept in order
    end

Every key but solution may appear once per problem; board is required.
Missing text keys give a field of spaces, a missing move count 000, missing
codes "0", a missing hand no pieces. A board row is nine squares of two
characters each: a side mark (space: attacker, "v": defender) and a piece
kanji, or " ・" for an empty square. The bars at both ends are optional, and
behind the closing bar the rank numeral (一..九) of the diagram may follow.
A hand item is a piece kanji with an optional count (default 1).
"""

import argparse
import sys

RECORD_SIZE = 330

# (key, offset, width) of the text fields of a record.
TEXT_FIELDS = [
    ("author", 106, 12),
    ("magazine", 122, 20),
    ("page", 145, 6),
    ("date", 151, 6),
    ("remarks", 174, 18),
    ("title", 192, 10),
    ("source", 206, 16),
]
CODE_FIELDS = [("classification", 202), ("completeness", 203)]
MOVES_OFFSET = 159
HAND_OFFSET = 0
BOARD_OFFSET = 10
KNOWN_KEYS = ({name for name, _, _ in TEXT_FIELDS}
              | {name for name, _ in CODE_FIELDS}
              | {"moves", "hand", "board", "solution"})

# Board kanji -> (record letter, unpromoted kind). The letter is lower case
# for the attacker's pieces and upper case for the defender's.
BOARD_PIECES = {
    "歩": ("j", "歩"), "香": ("h", "香"), "桂": ("g", "桂"), "銀": ("f", "銀"),
    "金": ("d", "金"), "角": ("s", "角"), "飛": ("a", "飛"), "玉": ("q", "玉"),
    "と": ("n", "歩"), "杏": ("b", "香"), "圭": ("v", "桂"), "全": ("c", "銀"),
    "馬": ("x", "角"), "龍": ("z", "飛"),
}
EMPTY_SQUARE = " "          # any byte outside the letter table means empty
FULL_SET = {"歩": 18, "香": 4, "桂": 4, "銀": 4, "金": 4, "角": 2, "飛": 2}
# Hand bytes 0..5 hold one digit each in this order; bytes 6..7 the pawns.
HAND_ORDER = ["飛", "角", "金", "銀", "桂", "香"]
RANK_NUMERALS = "一二三四五六七八九"
NO_HAND = ("", "なし")


class SourceError(Exception):
    pass


def fail(line_no, problem_no, message):
    where = "line %d" % line_no
    if problem_no is not None:
        where += ", problem %d" % problem_no
    raise SourceError("%s: %s" % (where, message))


def encode_text(text, line_no, problem_no, field):
    try:
        data = text.encode("cp932")
    except UnicodeEncodeError as exc:
        fail(line_no, problem_no, "field '%s': character '%s' has no Shift_JIS form"
             % (field, exc.object[exc.start:exc.end]))
    for byte in data:
        if byte < 0x20 or byte == 0x7F:
            fail(line_no, problem_no, "field '%s': control byte 0x%02X not allowed"
                 % (field, byte))
    return data


def parse_board_row(raw, line_no, problem_no, rank):
    """Returns the nine squares of one row, file 9 first, as (kanji, attacker) or None."""
    row = raw.rstrip(" \t")
    if row.lstrip(" \t").startswith("|"):
        row = row.lstrip(" \t")
        row = row[1:]
        end = row.rfind("|")
        if end < 0:
            fail(line_no, problem_no, "board rank %d: closing '|' missing" % rank)
        tail = row[end + 1:].strip(" \t")
        row = row[:end]
        if tail and tail != RANK_NUMERALS[rank - 1]:
            fail(line_no, problem_no, "board rank %d: unexpected '%s' behind the row"
                 % (rank, tail))
    elif "|" in row:
        fail(line_no, problem_no, "board rank %d: opening '|' missing" % rank)
    if len(row) != 18:
        fail(line_no, problem_no,
             "board rank %d: expected 9 squares of 2 characters, got %d characters: '%s'"
             % (rank, len(row), row))
    squares = []
    for i in range(9):
        mark, piece = row[2 * i], row[2 * i + 1]
        file_no = 9 - i
        if mark == " " and piece == "・":
            squares.append(None)
            continue
        if mark not in (" ", "v"):
            fail(line_no, problem_no, "board square %d%d: side mark '%s' is neither ' ' nor 'v'"
                 % (file_no, rank, mark))
        if piece not in BOARD_PIECES:
            fail(line_no, problem_no, "board square %d%d: unknown piece '%s'"
                 % (file_no, rank, piece))
        squares.append((piece, mark == " "))
    return squares


def check_board(board, hand, line_no, problem_no):
    """board[file][rank] = (kanji, attacker) or None. Refuses impossible positions."""
    used = dict((kind, hand.get(kind, 0)) for kind in FULL_SET)
    kings = {True: 0, False: 0}
    pawn_files = set()
    for file_no in range(1, 10):
        for rank in range(1, 10):
            cell = board[file_no][rank]
            if cell is None:
                continue
            piece, attacker = cell
            kind = BOARD_PIECES[piece][1]
            if kind == "玉":
                kings[attacker] += 1
            else:
                used[kind] += 1
            # ranks still ahead of the piece, seen from its owner
            ahead = rank - 1 if attacker else 9 - rank
            if (piece in ("歩", "香") and ahead < 1) or (piece == "桂" and ahead < 2):
                fail(line_no, problem_no, "board square %d%d: %s%s cannot stand there"
                     % (file_no, rank, "" if attacker else "v", piece))
            if piece == "歩":
                if (file_no, attacker) in pawn_files:
                    fail(line_no, problem_no, "board file %d: two %s pawns (二歩)"
                         % (file_no, "attacker's" if attacker else "defender's"))
                pawn_files.add((file_no, attacker))
    for attacker, count in kings.items():
        if count > 1:
            fail(line_no, problem_no, "board: %d kings of the %s"
                 % (count, "attacker" if attacker else "defender"))
    for kind, count in used.items():
        if count > FULL_SET[kind]:
            fail(line_no, problem_no, "board and hand use %d %s, the set has %d"
                 % (count, kind, FULL_SET[kind]))


def parse_hand(value, line_no, problem_no):
    hand = {}
    if value in NO_HAND:
        return hand
    for item in value.split():
        kind, digits = item[0], item[1:]
        if kind not in FULL_SET:
            fail(line_no, problem_no, "field 'hand': unknown piece '%s' in '%s'" % (kind, item))
        if digits and not (digits.isascii() and digits.isdigit()):
            fail(line_no, problem_no, "field 'hand': bad count in '%s'" % item)
        count = int(digits) if digits else 1
        if kind in hand:
            fail(line_no, problem_no, "field 'hand': %s given twice" % kind)
        if count > FULL_SET[kind]:
            fail(line_no, problem_no, "field 'hand': %d %s, the set has %d"
                 % (count, kind, FULL_SET[kind]))
        hand[kind] = count
    return hand


def build_record(problem):
    """problem: dict of parsed values. Returns the 330 bytes."""
    rec = bytearray(b" " * RECORD_SIZE)
    hand = problem["hand"]
    digits = "".join(str(hand.get(kind, 0)) for kind in HAND_ORDER)
    digits += "%02d" % hand.get("歩", 0)
    digits += "%02d" % sum(hand.values())
    rec[HAND_OFFSET:HAND_OFFSET + 10] = digits.encode("ascii")
    board = problem["board"]
    for file_no in range(1, 10):
        group = BOARD_OFFSET + 10 * (file_no - 1)
        for rank in range(1, 10):
            cell = board[file_no][rank]
            if cell is None:
                letter = EMPTY_SQUARE
            else:
                piece, attacker = cell
                letter = BOARD_PIECES[piece][0]
                if not attacker:
                    letter = letter.upper()
            rec[group + rank - 1] = ord(letter)
        rec[group + 9] = ord("/")
    for name, offset, width in TEXT_FIELDS:
        data = problem["texts"].get(name, b"")
        rec[offset:offset + width] = data.ljust(width, b" ")
    for name, offset in CODE_FIELDS:
        rec[offset:offset + 1] = problem["codes"].get(name, b"0")
    rec[MOVES_OFFSET:MOVES_OFFSET + 3] = b"%03d" % problem["moves"]
    assert len(rec) == RECORD_SIZE
    return bytes(rec)


def parse_source(lines):
    """lines: the decoded source lines. Returns the list of problems."""
    problems = []
    current = None
    seen = set()
    board_rows = None           # collecting board rows when not None
    board_line = 0
    for line_no, raw in enumerate(lines, 1):
        raw = raw.rstrip("\r")
        stripped = raw.strip(" \t")
        if not stripped or stripped.startswith("#"):
            continue
        problem_no = len(problems) + 1 if current is not None else None
        if board_rows is not None:
            board_rows.append(parse_board_row(raw, line_no, problem_no, len(board_rows) + 1))
            if len(board_rows) == 9:
                board = [[None] * 10 for _ in range(10)]
                for rank, row in enumerate(board_rows, 1):
                    for i, cell in enumerate(row):
                        board[9 - i][rank] = cell
                current["board"] = board
                current["board_line"] = board_line
                board_rows = None
            continue
        if stripped == "problem":
            if current is not None:
                fail(line_no, problem_no, "'problem' before the 'end' of the previous problem")
            current = {"hand": {}, "texts": {}, "codes": {}, "moves": 0,
                       "board": None, "solution": []}
            seen = set()
            continue
        if stripped == "end":
            if current is None:
                fail(line_no, None, "'end' without 'problem'")
            if current["board"] is None:
                fail(line_no, problem_no, "field 'board' missing")
            check_board(current["board"], current["hand"], current["board_line"], problem_no)
            problems.append(current)
            current = None
            continue
        if current is None:
            fail(line_no, None, "'%s' outside a problem (a problem begins with 'problem')"
                 % stripped)
        key, colon, value = stripped.partition(":")
        key = key.strip(" \t")
        value = value.strip(" \t")
        if not colon:
            fail(line_no, problem_no, "expected 'key: value', got '%s'" % stripped)
        if key not in KNOWN_KEYS:
            fail(line_no, problem_no, "unknown key '%s'" % key)
        if key != "solution":
            if key in seen:
                fail(line_no, problem_no, "field '%s' given twice" % key)
            seen.add(key)
        if key == "board":
            if value:
                fail(line_no, problem_no, "field 'board': the rows go on the lines below 'board:'")
            board_rows = []
            board_line = line_no
        elif key == "hand":
            current["hand"] = parse_hand(value, line_no, problem_no)
        elif key == "moves":
            if not (value.isascii() and value.isdigit()) or int(value) > 999:
                fail(line_no, problem_no, "field 'moves': '%s' is not a number 0..999" % value)
            current["moves"] = int(value)
        elif key == "solution":
            current["solution"].append(encode_text(value, line_no, problem_no, key))
        elif key in dict(CODE_FIELDS):
            data = encode_text(value, line_no, problem_no, key)
            if len(data) != 1:
                fail(line_no, problem_no, "field '%s': '%s' is not one byte" % (key, value))
            current["codes"][key] = data
        else:
            width = [w for name, _, w in TEXT_FIELDS if name == key][0]
            data = encode_text(value, line_no, problem_no, key)
            if len(data) > width:
                fail(line_no, problem_no, "field '%s': '%s' takes %d bytes in Shift_JIS, at most %d fit"
                     % (key, value, len(data), width))
            current["texts"][key] = data
    last_line = len(lines) - (1 if lines and lines[-1] == "" else 0)
    if board_rows is not None:
        fail(last_line, len(problems) + 1, "field 'board': only %d of 9 rows" % len(board_rows))
    if current is not None:
        fail(last_line, len(problems) + 1, "'end' missing at the end of the source")
    return problems


# The solution reader takes at most 999 bytes per line, its line end included.
MAX_SOLUTION_LINE = 999


def build_solutions(problems, eol):
    out = bytearray()
    for number, problem in enumerate(problems, 1):
        for text in problem["solution"]:
            line = b"%d " % number + text + eol
            if len(line) > MAX_SOLUTION_LINE:
                raise SourceError("problem %d: a solution line of %d bytes is longer than %d"
                                  % (number, len(line), MAX_SOLUTION_LINE))
            out += line
    return bytes(out)


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Build NAME.dia and NAME.tjn from a readable problem source.")
    parser.add_argument("source", help="UTF-8 source file")
    parser.add_argument("outbase", help="output base name (OUTBASE.dia, OUTBASE.tjn)")
    parser.add_argument("--eol", choices=("crlf", "lf"), default="crlf",
                        help="line end of the solution file (default crlf)")
    args = parser.parse_args(argv)
    try:
        with open(args.source, encoding="utf-8-sig") as f:
            lines = f.read().split("\n")
    except (OSError, UnicodeDecodeError) as exc:
        print("make_dia.py: cannot read %s: %s" % (args.source, exc), file=sys.stderr)
        return 1
    try:
        problems = parse_source(lines)
        dia = b"".join(build_record(p) for p in problems)
        tjn = build_solutions(problems, b"\r\n" if args.eol == "crlf" else b"\n")
    except SourceError as exc:
        print("make_dia.py: %s: %s" % (args.source, exc), file=sys.stderr)
        return 1
    try:
        with open(args.outbase + ".dia", "wb") as f:
            f.write(dia)
        with open(args.outbase + ".tjn", "wb") as f:
            f.write(tjn)
    except OSError as exc:
        print("make_dia.py: cannot write: %s" % exc, file=sys.stderr)
        return 1
    print("%s.dia: %d problems, %s.tjn: %d solution lines"
          % (args.outbase, len(problems), args.outbase,
             sum(len(p["solution"]) for p in problems)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
