// A generated set of real problems: random positions around the defender's
// king, each with a mate in one found by search (every legal move of the
// attacker tried, tsshogi's legality test, mate confirmed by shogiops), written
// as a readable source for tools/make_dia.py with the solution in the N-ARCH
// notation.
//
//   node generate.mjs COUNT SEED > source.txt

import { pathToFileURL } from 'node:url';
import { Color, PieceType, Position, Square, formatMove, handPieceTypes } from 'tsshogi';
import { parseSfen } from 'shogiops/sfen';
import { parseUsi } from 'shogiops/util';
import { hasLegalMove } from './check.mjs';
import { FULL_SET, HAND_KINDS, baseKind, positionToSfen } from './expected.mjs';

const KIND_KANJI = {
  P: '歩', L: '香', N: '桂', S: '銀', G: '金', B: '角', R: '飛', K: '玉',
  '+P': 'と', '+L': '杏', '+N': '圭', '+S': '全', '+B': '馬', '+R': '龍',
};
const BOARD_KINDS = ['P', 'L', 'N', 'S', 'G', 'B', 'R', '+P', '+L', '+N', '+S', '+B', '+R'];
const ATTACKER_KINDS = ['S', 'S', 'G', 'G', 'B', 'R', 'N', 'L', 'P', '+B', '+R', '+S', '+P'];

export function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// A rank where the piece of this side can still move (no dead pawn, lance or knight).
function canStand(kind, side, rank) {
  const r = side === 'b' ? rank : 10 - rank;
  if (kind === 'P' || kind === 'L') return r >= 2;
  if (kind === 'N') return r >= 3;
  return true;
}

function randomPosition(rand) {
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const left = { ...FULL_SET };
  const board = new Map();
  const pawnFiles = { b: new Set(), w: new Set() };
  const kingFile = 1 + Math.floor(rand() * 9);
  const kingRank = 1 + Math.floor(rand() * 3);
  board.set(`${kingFile}${kingRank}`, { side: 'w', kind: 'K' });
  const place = (side, kind, spread, below) => {
    const base = baseKind(kind);
    if (left[base] === 0) return;
    for (let tries = 0; tries < 20; tries++) {
      const file = kingFile + Math.floor(rand() * (2 * spread + 1)) - spread;
      const rank = kingRank + Math.floor(rand() * (spread + below + 1)) - spread;
      if (file < 1 || file > 9 || rank < 1 || rank > 9 || board.has(`${file}${rank}`)) continue;
      if (!canStand(kind, side, rank)) continue;
      if (kind === 'P' && pawnFiles[side].has(file)) continue;
      if (kind === 'P') pawnFiles[side].add(file);
      board.set(`${file}${rank}`, { side, kind });
      left[base]--;
      return;
    }
  };
  const defenders = Math.floor(rand() * 4);
  for (let i = 0; i < defenders; i++) place('w', pick(BOARD_KINDS), 2, 0);
  const attackers = 1 + Math.floor(rand() * 4);
  for (let i = 0; i < attackers; i++) place('b', pick(ATTACKER_KINDS), 3, 3);
  const hands = { b: Object.fromEntries(HAND_KINDS.map((k) => [k, 0])), w: null };
  const inHand = Math.floor(rand() * 3);
  for (let i = 0; i < inHand; i++) {
    const kind = pick(['G', 'S', 'R', 'B', 'N', 'L', 'P']);
    if (left[kind] > 0) { hands.b[kind]++; left[kind]--; }
  }
  hands.w = left; // the defender holds the rest of the set
  return { board, hands };
}

// Every legal move of the side to move.
function legalMoves(position) {
  const moves = [];
  for (const from of position.board.listSquaresByColor(position.color)) {
    for (const to of Square.all) {
      const move = position.createMove(from, to);
      if (!move) continue;
      if (position.isValidMove(move)) moves.push(move);
      const promoted = move.withPromote();
      if (promoted.promote && position.isValidMove(promoted)) moves.push(promoted);
    }
  }
  const hand = position.hand(position.color);
  for (const type of handPieceTypes) {
    if (hand.count(type) === 0) continue;
    for (const to of Square.all) {
      const move = position.createMove(type, to);
      if (move && position.isValidMove(move)) moves.push(move);
    }
  }
  return moves;
}

function mates(position) {
  return legalMoves(position).filter((move) => {
    const after = position.clone();
    after.doMove(move, { ignoreValidation: true });
    if (!after.checked || hasLegalMove(after)) return false;
    const ops = parseSfen('standard', position.sfen, false);
    if (ops.isErr) return false;
    const md = parseUsi(move.usi);
    if (!ops.value.isLegal(md)) return false;
    ops.value.play(md);
    return ops.value.isCheckmate();
  });
}

const DIRECTION = /[右左直上引寄]/;

// An attacker's 同 by 飛, 角 or 歩 to ranks 1 to 3, or by 香 to rank 2: the
// old notation leaves its promotion unwritten, the converter adds it.
export function promotesByRule(move) {
  const kind = { [PieceType.ROOK]: 3, [PieceType.BISHOP]: 3, [PieceType.PAWN]: 3, [PieceType.LANCE]: 2 }[move.pieceType];
  return move.color === Color.BLACK && kind !== undefined && (kind === 2 ? move.to.rank === 2 : move.to.rank <= 3);
}

// The move in the N-ARCH notation: "22金", "23銀右生", "33桂合", "12角下成",
// "同金", "同飛" (promoting by the rule above) or "同飛生". lastMove, the
// move before, gives the 同 of a move to the same square.
export function narchText(position, move, rand, lastMove = undefined) {
  let text = formatMove(position, move, { lastMove }).replace(/^[☗☖]/, '').replace('同　', '同');
  text = text.replace(/^([１-９])([一二三四五六七八九])/, (_, f, r) => `${'１２３４５６７８９'.indexOf(f) + 1}${'一二三四五六七八九'.indexOf(r) + 1}`);
  text = text.replace('成香', '杏').replace('成桂', '圭').replace('成銀', '全');
  const byRule = text.startsWith('同') && promotesByRule(move);
  if (text.endsWith('打')) text = text.slice(0, -1) + '合';
  else if (text.endsWith('不成')) text = text.slice(0, -2) + (byRule || rand() < 0.5 ? '生' : '');
  else if (byRule && text.endsWith('成') && rand() < 0.5) text = text.slice(0, -1);
  if (text.includes('引') && rand() < 0.5) text = text.replace('引', '下');
  return text;
}

// A problem of the readable source; lines are its solution lines, whole.
export function sourceBlock(n, board, hands, lines, moves = 1) {
  const rows = [];
  for (let rank = 1; rank <= 9; rank++) {
    let row = '|';
    for (let file = 9; file >= 1; file--) {
      const cell = board.get(`${file}${rank}`);
      row += cell ? `${cell.side === 'w' ? 'v' : ' '}${KIND_KANJI[cell.kind]}` : ' ・';
    }
    rows.push(`${row}|`);
  }
  const hand = HAND_KINDS.filter((k) => hands.b[k]).map((k) => `${KIND_KANJI[k]}${hands.b[k]}`).join(' ') || 'なし';
  return ['problem', `title: 生成${n}`, `moves: ${moves}`, `hand: ${hand}`, 'board:', ...rows, ...lines.map((l) => `solution: ${l}`), 'end', ''].join('\n');
}

// Returns { source, problems: [{ sfen, usi, text }], tried }; the same object
// for the same count and seed (the search takes seconds, several test groups
// use one set; do not change it).
const generated = new Map();
export function generateMateInOne(count, seed) {
  const key = `${count} ${seed}`;
  if (!generated.has(key)) generated.set(key, searchMateInOne(count, seed));
  return generated.get(key);
}

function searchMateInOne(count, seed) {
  const rand = random(seed);
  const blocks = [];
  const problems = [];
  let tried = 0;
  while (problems.length < count) {
    tried++;
    const { board, hands } = randomPosition(rand);
    const sfen = positionToSfen({ board, hands }, 'b');
    const position = Position.newBySFEN(sfen);
    const reversed = Position.newBySFEN(positionToSfen({ board, hands }, 'w'));
    if (!position || !reversed || reversed.checked) continue; // the defender already in check
    if (parseSfen('standard', sfen, false).isErr) continue;
    const found = mates(position);
    if (found.length === 0) continue;
    // Prefer a mate that needs a direction word or 打, then any.
    const marked = found.filter((m) => DIRECTION.test(formatMove(position, m)) || formatMove(position, m).endsWith('打'));
    const pool = marked.length && rand() < 0.8 ? marked : found;
    const move = pool[Math.floor(rand() * pool.length)];
    const text = narchText(position, move, rand);
    problems.push({ sfen, usi: [move.usi], text, written: formatMove(position, move) });
    blocks.push(sourceBlock(problems.length, board, hands, [`${text}まで1手詰`]));
  }
  return { source: blocks.join('\n'), problems, tried };
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const { source } = generateMateInOne(Number(process.argv[2] || 300), Number(process.argv[3] || 1));
  process.stdout.write(source);
}
