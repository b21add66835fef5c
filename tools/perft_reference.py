#!/usr/bin/env python3
"""A slow, plain second counter of move sequences (perft), written apart from
the engine in src/shogi, to establish the expected counts of its tests.

    python3 tools/perft_reference.py "SFEN" DEPTH [--divide]

It shares no code or method with the engine: the board is a dict of
(file, rank) -> (side, piece name), a move is legal when no reply of the
opponent could take the mover's king, and a pawn drop mates when it leaves
the opponent in check without a legal reply of any kind. Side "b" (upper
case) moves towards rank 1.
"""
import sys

GOLD = [(0, -1), (-1, -1), (1, -1), (-1, 0), (1, 0), (0, 1)]
DIAG = [(-1, -1), (1, -1), (-1, 1), (1, 1)]
ORTH = [(0, -1), (0, 1), (-1, 0), (1, 0)]
# Offsets seen from side "b": (file change, rank change); rank -1 is forward.
STEPS = {
    "P": [(0, -1)], "L": [], "N": [(-1, -2), (1, -2)],
    "S": [(0, -1), (-1, -1), (1, -1), (-1, 1), (1, 1)], "G": GOLD,
    "B": [], "R": [], "K": DIAG + ORTH,
    "+P": GOLD, "+L": GOLD, "+N": GOLD, "+S": GOLD, "+B": ORTH, "+R": DIAG,
}
SLIDES = {"L": [(0, -1)], "B": DIAG, "R": ORTH, "+B": DIAG, "+R": ORTH}
PROMOTABLE = {"P", "L", "N", "S", "B", "R"}
HAND_ORDER = ["R", "B", "G", "S", "N", "L", "P"]


def parse(sfen):
    fields = sfen.split()
    board = {}
    for r, row in enumerate(fields[0].split("/"), start=1):
        f = 9
        plus = False
        for c in row:
            if c.isdigit():
                f -= int(c)
            elif c == "+":
                plus = True
            else:
                board[(f, r)] = ("b" if c.isupper() else "w", ("+" if plus else "") + c.upper())
                plus = False
                f -= 1
    hands = {"b": {k: 0 for k in HAND_ORDER}, "w": {k: 0 for k in HAND_ORDER}}
    if len(fields) > 2 and fields[2] != "-":
        n = ""
        for c in fields[2]:
            if c.isdigit():
                n += c
            else:
                hands["b" if c.isupper() else "w"][c.upper()] += int(n) if n else 1
                n = ""
    return board, hands, fields[1]


def other(side):
    return "w" if side == "b" else "b"


def forward(side, off):
    return off if side == "b" else (-off[0], -off[1])


def on_board(sq):
    return 1 <= sq[0] <= 9 and 1 <= sq[1] <= 9


def far_rank(side, rank):
    """1 for the rank farthest from the side, 9 for its own back rank."""
    return rank if side == "b" else 10 - rank


def must_promote(side, name, to):
    far = far_rank(side, to[1])
    return (name in ("P", "L") and far == 1) or (name == "N" and far <= 2)


def destinations(board, sq, side, name):
    for off in STEPS[name]:
        df, dr = forward(side, off)
        to = (sq[0] + df, sq[1] + dr)
        if on_board(to) and board.get(to, ("", ""))[0] != side:
            yield to
    for off in SLIDES.get(name, []):
        df, dr = forward(side, off)
        to = (sq[0] + df, sq[1] + dr)
        while on_board(to):
            occupant = board.get(to)
            if occupant is None:
                yield to
            else:
                if occupant[0] != side:
                    yield to
                break
            to = (to[0] + df, to[1] + dr)


def pseudo_moves(board, hands, side):
    """(from or None, to, name, promote)."""
    moves = []
    for sq, (s, name) in list(board.items()):
        if s != side:
            continue
        for to in destinations(board, sq, side, name):
            zone = far_rank(side, sq[1]) <= 3 or far_rank(side, to[1]) <= 3
            if name in PROMOTABLE and zone:
                moves.append((sq, to, name, True))
            if not must_promote(side, name, to):
                moves.append((sq, to, name, False))
    for name in HAND_ORDER:
        if hands[side][name] <= 0:
            continue
        for f in range(1, 10):
            if name == "P" and any(board.get((f, r)) == (side, "P") for r in range(1, 10)):
                continue
            for r in range(1, 10):
                if (f, r) not in board and not must_promote(side, name, (f, r)):
                    moves.append((None, (f, r), name, False))
    return moves


def play(board, hands, side, move):
    frm, to, name, promote = move
    board = dict(board)
    hands = {s: dict(h) for s, h in hands.items()}
    if frm is None:
        hands[side][name] -= 1
    else:
        del board[frm]
        if to in board:
            taken = board[to][1].lstrip("+")
            if taken != "K":
                hands[side][taken] += 1
        if promote:
            name = "+" + name
    board[to] = (side, name)
    return board, hands


def king_can_be_taken(board, hands, side):
    """Could side's opponent, moving now, take side's king?"""
    kings = [sq for sq, p in board.items() if p == (side, "K")]
    if not kings:
        return False
    for frm, to, _, _ in pseudo_moves(board, hands, other(side)):
        if frm is not None and to == kings[0]:
            return True
    return False


def legal_moves(board, hands, side):
    result = []
    for move in pseudo_moves(board, hands, side):
        b, h = play(board, hands, side, move)
        if king_can_be_taken(b, h, side):
            continue
        if move[0] is None and move[2] == "P" and king_can_be_taken(b, h, other(side)):
            if not legal_moves(b, h, other(side)):
                continue  # the pawn drop mates
        result.append(move)
    return result


def perft(board, hands, side, depth):
    moves = legal_moves(board, hands, side)
    if depth == 1:
        return len(moves)
    return sum(perft(*play(board, hands, side, m), other(side), depth - 1) for m in moves)


def main():
    sfen, depth = sys.argv[1], int(sys.argv[2])
    board, hands, side = parse(sfen)
    if "--divide" in sys.argv:
        for m in legal_moves(board, hands, side):
            b, h = play(board, hands, side, m)
            print(m, perft(b, h, other(side), depth - 1) if depth > 1 else 1)
    for d in range(1, depth + 1):
        print(d, perft(board, hands, side, d))


if __name__ == "__main__":
    main()
