// A generated database of real problems and of problems whose solution text is
// damaged the way old databases are, for the --check tests. It is built on a
// set of mates in one found by search (generate.mjs):
//
// - each mate in one, as found or with its text damaged: the promotion left
//   out of a move that must or may promote, the direction word dropped or
//   swapped (右/左, 上/下), the wrong piece;
// - on the same positions, an attacker's move that gives no check, and a check
//   that does not mate, each written as the solution;
// - three-move lines on the same positions, some with one more piece in the
//   attacker's hand: a check that does not mate, a reply, and a mate, either a
//   recapture (同) on the reply's square or a move near the king after its
//   escape, found by search with shogiops and replayed on tsshogi; written in
//   one line, split in two behind the second move so that the second line
//   begins with 同 (a recapture the old notation's rule promotes is written
//   without 成, as old databases do), or stopping before the mate.
//
//   node damaged.mjs SEED > source.txt

import { pathToFileURL } from 'node:url';
import { Position } from 'tsshogi';
import { parseSfen } from 'shogiops/sfen';
import { makeUsi, squareFile, squareRank } from 'shogiops/util';
import { pieceCanPromote, pieceForcePromote } from 'shogiops/variant/util';
import { hasLegalMove } from './check.mjs';
import { HAND_KINDS, positionFromSfen, positionToSfen } from './expected.mjs';
import { generateMateInOne, narchText, promotesByRule, random, sourceBlock } from './generate.mjs';

// At most this many problems of each kind.
export const KINDS = {
  'mate in one': 60,
  'promotion left out (must promote)': 20,
  'promotion left out (may promote)': 30,
  'direction word dropped': 20,
  'direction word swapped': 20,
  'wrong piece': 30,
  'no check': 25,
  'check, no mate': 25,
  'three moves': 30,
  'three moves, 同 opens the second line': 30,
  'stops before the mate': 20,
};

const THREE_MOVE_KINDS = ['three moves', 'three moves, 同 opens the second line', 'stops before the mate'];
const canPromote = pieceCanPromote('standard');
const mustPromote = pieceForcePromote('standard');

// Legal moves of the side to move onto the squares accepted, both ways where
// a promotion is allowed.
function movesOf(pos, accept = () => true) {
  const moves = [];
  for (const [from, dests] of pos.allMoveDests()) {
    const piece = pos.board.get(from);
    for (const to of dests) {
      if (!accept(to)) continue;
      if (canPromote(piece, from, to)) moves.push({ from, to, promotion: true });
      if (!mustPromote(piece, to)) moves.push({ from, to });
    }
  }
  for (const [name, dests] of pos.allDropDests()) {
    for (const to of dests) if (accept(to)) moves.push({ role: name.split(' ')[1], to });
  }
  return moves;
}

function played(pos, md) {
  const next = pos.clone();
  next.play(md);
  return next;
}

// Replays USI moves on tsshogi: the old-notation text of each, or null when a
// move is illegal there or, with mate, the last position is no checkmate.
function narchTexts(sfen, usi, mate, rand) {
  const position = Position.newBySFEN(sfen);
  const texts = [];
  let last;
  for (const u of usi) {
    const move = position.createMoveByUSI(u);
    if (!move || !position.isValidMove(move)) return null;
    texts.push(narchText(position, move, rand, last));
    position.doMove(move);
    last = move;
  }
  if (mate && !(position.checked && !hasLegalMove(position))) return null;
  return texts;
}

// The last move of the line is a promotion that the old notation's rule
// gives an attacker's 同 (generate.mjs): the split line of such a recapture
// is the case where the second line's 同 loses the promotion.
function lastPromotesByRule(sfen, usi) {
  const position = Position.newBySFEN(sfen);
  for (const u of usi.slice(0, -1)) position.doMove(position.createMoveByUSI(u));
  const move = position.createMoveByUSI(usi.at(-1));
  return move.promote && promotesByRule(move);
}

// Three-move lines of the position, with one more piece of kind Y (null: none)
// in the attacker's hand: a check that does not mate, a reply, and a mate,
// either a recapture on the reply's square (同) or, with kingMoves, a move
// near the king after the king's move. One line per check, a drop between
// tried with one piece per square; the search ends at the first recapture
// that the old notation's rule promotes.
function threeMoveLines(sfen, kind, kingMoves) {
  const position = positionFromSfen(sfen);
  if (kind) {
    if (position.hands.w[kind] === 0) return [];
    position.hands.w[kind]--;
    position.hands.b[kind]++;
  }
  const start = positionToSfen(position, 'b');
  const parsed = parseSfen('standard', start, false);
  if (parsed.isErr) return [];
  const pos = parsed.value;
  const mates = (p) => (md) => played(p, md).isCheckmate();
  const lines = [];
  for (const check of movesOf(pos)) {
    const p1 = played(pos, check);
    if (!p1.isCheck() || p1.isCheckmate()) continue;
    const king = p1.kingsOf('gote').first();
    const dropped = new Set();
    for (const reply of movesOf(p1)) {
      if ('role' in reply) {
        if (dropped.has(reply.to)) continue;
        dropped.add(reply.to);
      }
      const p2 = played(p1, reply);
      let mate = movesOf(p2, (to) => to === reply.to).find(mates(p2));
      const recapture = mate !== undefined;
      if (!mate && kingMoves && reply.from === king) {
        const near = (to) => Math.max(Math.abs(squareFile(to) - squareFile(reply.to)), Math.abs(squareRank(to) - squareRank(reply.to))) <= 2;
        mate = movesOf(p2, near).find(mates(p2));
      }
      if (mate) {
        const line = { position, sfen: start, usi: [check, reply, mate].map(makeUsi), recapture };
        lines.push(line);
        if (recapture && lastPromotesByRule(line.sfen, line.usi)) return lines;
        break;
      }
    }
  }
  return lines;
}

// Returns { source, problems: [{ kind, position, lines, moves, usi }] } in
// source order (problem n is problems[n - 1]): what is made of the mates in one
// of base (generate.mjs' generateMateInOne), picked and shuffled with seed.
export function generateDamaged(base, seed) {
  const rand = random(seed);
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const problems = [];
  const add = (kind, position, lines, moves, usi) => {
    if (full(kind)) return;
    problems.push({ kind, position, lines, moves, usi });
  };
  const one = (text) => [`${text}まで1手詰`];
  const full = (kind) => problems.filter((p) => p.kind === kind).length >= KINDS[kind];

  for (const { sfen, usi, text } of base.problems) {
    const position = positionFromSfen(sfen);
    add('mate in one', position, one(text), 1, usi);
    const move = Position.newBySFEN(sfen).createMoveByUSI(usi[0]);
    if (move.promote && text.endsWith('成')) {
      const forced = move.to.rank <= { pawn: 1, lance: 1, knight: 2 }[move.pieceType];
      add(forced ? 'promotion left out (must promote)' : 'promotion left out (may promote)', position, one(text.slice(0, -1)), 1, usi);
    }
    if (/[右左直上引下寄]/.test(text)) add('direction word dropped', position, one(text.replace(/[右左直上引下寄]/g, '')), 1, usi);
    if (/[右左上引下]/.test(text)) {
      add('direction word swapped', position, one(text.replace(/[右左上引下]/, (c) => ({ 右: '左', 左: '右', 上: '下', 下: '上', 引: '上' })[c])), 1, usi);
    }
    const piece = text.startsWith('同') ? text[1] : text[2];
    const other = pick([...'歩香桂銀金角飛と杏圭全馬龍'].filter((c) => c !== piece));
    add('wrong piece', position, one(text.replace(/^(\d\d|同)./, `$1${other}`)), 1, usi);

    // Another move of the attacker, the first in a random order that gives no
    // check, and the first that checks without mate.
    const pos = parseSfen('standard', sfen, false).value;
    const others = movesOf(pos);
    const tests = { 'no check': (p) => !p.isCheck(), 'check, no mate': (p) => p.isCheck() && !p.isCheckmate() };
    for (const [kind, test] of Object.entries(tests)) {
      if (full(kind)) continue;
      for (let i = others.length - 1; i >= 0; i--) {
        const j = Math.floor(rand() * (i + 1));
        [others[i], others[j]] = [others[j], others[i]];
        if (!test(played(pos, others[i]))) continue;
        const other = makeUsi(others[i]);
        const texts = narchTexts(sfen, [other], false, rand);
        if (texts) add(kind, position, one(texts[0]), 1, [other]);
        break;
      }
    }

    if (THREE_MOVE_KINDS.every(full)) continue;
    const lines = threeMoveLines(sfen, pick([null, ...HAND_KINDS]), !full('three moves') || !full('stops before the mate'));
    const recaptures = lines.filter((l) => l.recapture);
    const ruled = recaptures.filter((l) => lastPromotesByRule(l.sfen, l.usi));
    const three = (kind, list, write) => {
      if (!list.length) return;
      const line = pick(list);
      const texts = narchTexts(line.sfen, line.usi, true, rand);
      if (texts) add(kind, line.position, write(texts), 3, line.usi);
    };
    three('three moves', lines, (t) => [`${t.join('')}まで3手詰`]);
    // The old way: a recapture the rule promotes is written without 成.
    three('three moves, 同 opens the second line', ruled.length ? ruled : recaptures, (t) => [`${t[0]}${t[1]}/`, `${ruled.length ? t[2].replace(/成$/, '') : t[2]}まで3手詰`]);
    three('stops before the mate', lines, (t) => [`${t[0]}${t[1]}まで3手詰`]);
  }

  // Shuffled, so that the kinds stand side by side in the database.
  for (let i = problems.length - 1; i > 0; i--) {
    const j = Math.floor(rand() * (i + 1));
    [problems[i], problems[j]] = [problems[j], problems[i]];
  }
  const source = problems.map((p, i) => sourceBlock(i + 1, p.position.board, p.position.hands, p.lines, p.moves)).join('\n');
  return { source, problems };
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const seed = Number(process.argv[2] || 1);
  process.stdout.write(generateDamaged(generateMateInOne(300, seed), seed).source);
}
