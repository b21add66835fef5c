#!/usr/bin/env python3
"""Generates a large database for measurements: OUTBASE.dia with N records and
OUTBASE.tjn with three to five solution lines for each problem.

    python3 bench/make_database.py N OUTBASE [--seed S] [--no-solutions]

The positions are random but look like problems: a defender's king near the
top, a few defenders around it, a few attackers below, pieces in hand. The
texts are Shift_JIS; solution lines hold a few moves each and end in a
closing line.
"""
import argparse
import random

AUTHORS = ["山田太郎", "佐藤一郎", "鈴木花子", "高橋次郎", "田中三郎", "伊藤四郎"]
MAGAZINES = ["詰将棋研究", "将棋月報", "近代将棋", "詰棋界"]
TITLES = ["春の詰将棋", "雪の朝", "夏木立", "秋風", "月影"]
SOURCES = ["作品集第一集", "作品集第二集", "詰棋選集"]
PIECES = "jhgfdsa"  # 歩 香 桂 銀 金 角 飛
MOVES = ["24飛", "同玉", "23金", "13角成", "同香", "22銀生", "31玉", "21金合", "12歩", "33桂上"]


def field(text, width):
    data = text.encode("cp932")
    assert len(data) <= width, text
    return data + b" " * (width - len(data))


def record(rng):
    board = [[b" "] * 9 for _ in range(9)]
    board[rng.randrange(0, 3)][0] = b"Q"  # the defender's king on ranks 1, files 1..3
    for _ in range(rng.randrange(2, 6)):
        board[rng.randrange(9)][rng.randrange(0, 4)] = rng.choice(PIECES.upper()).encode()
    for _ in range(rng.randrange(1, 5)):
        board[rng.randrange(9)][rng.randrange(2, 7)] = rng.choice(PIECES + "zx").encode()
    hand = [rng.choice([0, 0, 1]) for _ in range(6)] + [rng.choice([0, 0, 1, 2])]
    counts = "".join(str(c) for c in hand[:6]) + "%02d" % hand[6] + "%02d" % sum(hand)
    position = b"".join(b"".join(board[f]) + b"/" for f in range(9))
    rec = counts.encode() + position + b"  " + b" " * 4
    rec += field(rng.choice(AUTHORS), 12) + b" " * 4 + field(rng.choice(MAGAZINES), 20) + b" " * 3
    rec += field(str(rng.randrange(1, 200)), 6) + b"%04d%02d" % (rng.randrange(1950, 2000), rng.randrange(1, 13))
    rec += b"  " + b"%03d" % rng.choice([1, 3, 5, 7, 9]) + b" " * 12
    rec += field("", 18) + field(rng.choice(TITLES), 10) + rng.choice(b"0123").to_bytes(1, "big") + b"0"
    rec += b"  " + field(rng.choice(SOURCES), 16) + b" " * 80 + b" " * 28
    assert len(rec) == 330, len(rec)
    return rec


def solution(rng, number):
    lines = []
    for _ in range(rng.randrange(2, 5)):
        lines.append("%d %s/" % (number, "".join(rng.choice(MOVES) for _ in range(rng.randrange(2, 5)))))
    lines.append("%d %sまで%d手詰" % (number, "".join(rng.choice(MOVES) for _ in range(2)), rng.randrange(3, 12)))
    return "".join(line + "\r\n" for line in lines).encode("cp932")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("count", type=int)
    parser.add_argument("outbase")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--no-solutions", action="store_true")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    with open(args.outbase + ".dia", "wb") as dia:
        for _ in range(args.count):
            dia.write(record(rng))
    if not args.no_solutions:
        with open(args.outbase + ".tjn", "wb") as tjn:
            for number in range(1, args.count + 1):
                tjn.write(solution(rng, number))


if __name__ == "__main__":
    main()
