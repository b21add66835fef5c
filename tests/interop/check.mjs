// Reads the converter's problem files with two independent shogi libraries
// and checks what they read against a position worked out by the caller.
//
//   node check.mjs --sample examples/sample.txt DIR     every check, on DIR/*.KI2 (or .BOD)
//   node check.mjs --dia NAME.dia DIR                  position and hands only
//
// tsshogi reads the files (importKI2 for .KI2, importKIF and importKI2 for
// .BOD, after Shift_JIS decoding). It is lenient: it skips lines it does not
// know and neither checks turn marks nor legality while importing, so this
// check counts the turn marks itself, matches each to the move read, replays
// every move on tsshogi's Position with its legality test, and tests the final
// position of a problem whose ending claims a mate for checkmate, with tsshogi
// and with shogiops.

import { readFileSync, readdirSync } from 'node:fs';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { Color, Move, PieceType, Square, handPieceTypes, importKI2, importKIF } from 'tsshogi';
import { parseSfen } from 'shogiops/sfen';
import { parseUsi } from 'shogiops/util';
import {
  HAND_KINDS, claimsMate, countInRange, expectedFromDia, expectedFromSample,
} from './expected.mjs';

const TSSHOGI_KIND = {
  [PieceType.PAWN]: 'P', [PieceType.LANCE]: 'L', [PieceType.KNIGHT]: 'N', [PieceType.SILVER]: 'S',
  [PieceType.GOLD]: 'G', [PieceType.BISHOP]: 'B', [PieceType.ROOK]: 'R', [PieceType.KING]: 'K',
  [PieceType.PROM_PAWN]: '+P', [PieceType.PROM_LANCE]: '+L', [PieceType.PROM_KNIGHT]: '+N',
  [PieceType.PROM_SILVER]: '+S', [PieceType.HORSE]: '+B', [PieceType.DRAGON]: '+R',
};
const MOVE_PIECE_KIND = {
  歩: 'P', 香: 'L', 桂: 'N', 銀: 'S', 金: 'G', 角: 'B', 飛: 'R', 玉: 'K', 王: 'K',
  と: '+P', 杏: '+L', 成香: '+L', 圭: '+N', 成桂: '+N', 全: '+S', 成銀: '+S', 馬: '+B', 龍: '+R', 竜: '+R',
};
const MARKS = '▲△▼▽☗☖';
const ATTACKER_MARKS = '▲▼☗';

export function decodeShiftJis(bytes) {
  return new TextDecoder('shift_jis').decode(bytes);
}

export function positionFromTsshogi(position) {
  const board = new Map();
  for (const square of Square.all) {
    const piece = position.board.at(square);
    if (piece) board.set(`${square.file}${square.rank}`, { side: piece.color === Color.BLACK ? 'b' : 'w', kind: TSSHOGI_KIND[piece.type] });
  }
  const hands = { b: {}, w: {} };
  for (const kind of HAND_KINDS) {
    const type = handPieceTypes.find((t) => TSSHOGI_KIND[t] === kind);
    hands.b[kind] = position.blackHand.count(type);
    hands.w[kind] = position.whiteHand.count(type);
  }
  return { board, hands };
}

const SIDE_NAME = { b: '先手', w: '後手' };

// Differences between the expected position and the one read. Hand counts the
// expected position cannot hold (a record with more pieces of a kind than the
// set) are not compared; they are returned as notes with the count read.
export function comparePositions(expected, read) {
  const differences = [];
  const unrepresentable = [];
  for (let file = 1; file <= 9; file++) {
    for (let rank = 1; rank <= 9; rank++) {
      const key = `${file}${rank}`;
      const e = expected.board.get(key);
      const r = read.board.get(key);
      const show = (c) => (c ? `${c.side === 'w' ? 'v' : ''}${c.kind}` : 'empty');
      if (show(e) !== show(r)) differences.push(`square ${key}: expected ${show(e)}, read ${show(r)}`);
    }
  }
  for (const side of ['b', 'w']) {
    for (const kind of HAND_KINDS) {
      const e = expected.hands[side][kind];
      const r = read.hands[side][kind];
      if (!countInRange(kind, e)) unrepresentable.push({ side, kind, expected: e, read: r });
      else if (e !== r) differences.push(`${SIDE_NAME[side]}の持駒 ${kind}: expected ${e}, read ${r}`);
    }
  }
  return { differences, unrepresentable };
}

// The move section: the lines behind the attacker's hand line that are not
// comments ("*"). Returns the turn-marked moves as written, in order, with
// the text of the section that follows no mark.
// A square is two ASCII digits (24) or, as --standard writes it, a full-width
// file digit and a kanji rank (２四); either is returned as "24".
const MOVE_TOKEN = /^([▲△▼▽☗☖])([1-9][1-9]|[１-９][一二三四五六七八九]|同)(成香|成桂|成銀|[歩香桂銀金角飛玉王と杏圭全馬龍竜])([左右直]?)([上引寄行]?)(不成|成|打)?/;

function asciiSquare(square) {
  if (!/^[１-９]/.test(square)) return square;
  return `${'１２３４５６７８９'.indexOf(square[0]) + 1}${'一二三四五六七八九'.indexOf(square[1]) + 1}`;
}

export function writtenMoves(text) {
  const lines = text.split(/\r?\n/);
  const handLine = lines.findIndex((l) => l.startsWith('先手の持駒'));
  const section = handLine < 0 ? [] : lines.slice(handLine + 1).filter((l) => !l.startsWith('*'));
  const moves = [];
  const rest = [];
  for (const line of section) {
    const first = [...line].findIndex((c) => MARKS.includes(c));
    if (first < 0) {
      if (line.trim()) rest.push(line);
      continue;
    }
    const chars = [...line];
    if (first > 0) rest.push(chars.slice(0, first).join(''));
    // Split behind each mark.
    let start = first;
    for (let i = first + 1; i <= chars.length; i++) {
      if (i === chars.length || MARKS.includes(chars[i])) {
        const token = chars.slice(start, i).join('');
        const m = MOVE_TOKEN.exec(token);
        moves.push({
          text: m ? m[0] : token,
          mark: token[0],
          to: m ? asciiSquare(m[2]) : null,
          kind: m ? MOVE_PIECE_KIND[m[3]] : null,
          promotion: m ? m[6] === '成' : null,
          drop: m ? m[6] === '打' : null,
          tail: m ? token.slice(m[0].length) : '',
        });
        if (m && token.length > m[0].length) rest.push(token.slice(m[0].length));
        start = i;
      }
    }
  }
  return { moves, rest, sectionLines: section };
}

// The ending as written: the first "まで…" text of the move section.
export function writtenEnding(rest) {
  for (const text of rest) {
    const i = text.indexOf('まで');
    if (i >= 0) return text.slice(i).trim();
  }
  return null;
}

export function endingClaimsMate(ending) {
  return ending !== null && ending.startsWith('まで') && claimsMate(ending);
}

// All legal moves of the side to move, with tsshogi's legality test.
export function hasLegalMove(position) {
  const squares = Square.all;
  for (const from of position.board.listSquaresByColor(position.color)) {
    for (const to of squares) {
      const move = position.createMove(from, to);
      if (!move) continue;
      if (position.isValidMove(move) || position.isValidMove(move.withPromote())) return true;
    }
  }
  const hand = position.hand(position.color);
  for (const type of handPieceTypes) {
    if (hand.count(type) === 0) continue;
    for (const to of squares) {
      const move = position.createMove(type, to);
      if (move && position.isValidMove(move)) return true;
    }
  }
  return false;
}

export function shogiopsPosition(sfen) {
  const result = parseSfen('standard', sfen, false);
  if (result.isErr) return { error: String(result.error.message || result.error) };
  return { position: result.value };
}

function formatMove(move) {
  return move instanceof Move ? move.usi : JSON.stringify(move);
}

// Reads one problem file. Returns { record, readers, failures } where readers
// lists what each reader made of the file.
export function readProblemFile(bytes, name) {
  const text = decodeShiftJis(bytes);
  const failures = [];
  const isBod = /\.bod$/i.test(name);
  let record = null;
  const attempts = isBod ? [['importKIF', importKIF], ['importKI2', importKI2]] : [['importKI2', importKI2]];
  const sfens = [];
  for (const [readerName, reader] of attempts) {
    const result = reader(text);
    if (result instanceof Error) {
      failures.push({ kind: 'read', message: `${readerName} rejects the file: ${result.name}: ${result.message}` });
      continue;
    }
    record = record || result;
    sfens.push([readerName, result.initialPosition.sfen]);
  }
  if (sfens.length === 2 && sfens[0][1] !== sfens[1][1]) {
    failures.push({ kind: 'position', message: `importKIF and importKI2 read different positions: ${sfens[0][1]} / ${sfens[1][1]}` });
  }
  return { text, record, failures };
}

// Checks one problem file against its expected problem
//   { position, moves?, mateClaimed? }
// With options.moves false (a database whose moves are not real play), only
// the position and the hands are checked.
export function checkProblemFile(bytes, name, expected, options = {}) {
  const checkMoves = options.moves !== false;
  const { text, record, failures } = readProblemFile(bytes, name);
  const notes = [];
  const result = { name, failures, notes, sfen: null, moveCount: 0, ending: null };
  if (!record) return result;

  const initial = record.initialPosition;
  result.sfen = initial.sfen;
  if (initial.color !== Color.BLACK) failures.push({ kind: 'position', message: `the reader gives the first move to ${initial.color}, not to 先手` });
  const { differences, unrepresentable } = comparePositions(expected.position, positionFromTsshogi(initial));
  for (const d of differences) failures.push({ kind: 'position', message: d });
  for (const u of unrepresentable) {
    notes.push({ kind: 'hand-count', message: `${SIDE_NAME[u.side]}の持駒 ${u.kind}: the record gives ${u.expected}, the reader reads ${u.read}` });
  }
  if (!checkMoves) return result;

  // Moves as read, up to the first special move (the ending).
  const readMoves = [];
  let special = null;
  for (const node of record.moves.slice(1)) {
    if (node.move instanceof Move) readMoves.push(node.move);
    else {
      special = node.move;
      break;
    }
  }
  result.moveCount = readMoves.length;
  result.usi = readMoves.map((m) => m.usi);
  result.drops = readMoves.filter((m) => !(m.from instanceof Square)).length;
  result.readerEnding = special;
  const { moves: written, rest } = writtenMoves(text);
  result.ending = writtenEnding(rest);
  if (written.length !== readMoves.length) {
    failures.push({ kind: 'count', message: `${written.length} turn marks in the file, ${readMoves.length} moves read` });
  }
  if (expected.moves !== undefined && expected.moves !== written.length) {
    failures.push({ kind: 'count', message: `${written.length} turn marks in the file, the problem has ${expected.moves} moves` });
  }
  const claimed = /^まで([0-9]+)手/.exec(result.ending || '');
  if (claimed && Number(claimed[1]) !== readMoves.length) {
    failures.push({ kind: 'count', message: `the ending '${result.ending}' names ${claimed[1]} moves, ${readMoves.length} were read` });
  }

  // Replay with tsshogi's legality test, and the same moves with shogiops'.
  const position = initial.clone();
  let ops = shogiopsPosition(initial.sfen);
  if (ops.error) notes.push({ kind: 'shogiops', message: `shogiops refuses the initial position: ${ops.error}` });
  let previousTo = null;
  for (let i = 0; i < readMoves.length; i++) {
    const move = readMoves[i];
    const w = written[i];
    const label = `move ${i + 1} ${w ? w.text : '?'} (read ${formatMove(move)})`;
    const side = position.color === Color.BLACK ? 'b' : 'w';
    if (w) {
      const markSide = ATTACKER_MARKS.includes(w.mark) ? 'b' : 'w';
      if (markSide !== side) failures.push({ kind: 'mark', message: `${label}: marked ${w.mark}, but ${SIDE_NAME[side]} moves` });
      if (w.to === null) {
        failures.push({ kind: 'notation', message: `${label}: not a move the check can read` });
      } else {
        const to = w.to === '同' ? previousTo : w.to;
        const readTo = `${move.to.file}${move.to.rank}`;
        if (to !== readTo) failures.push({ kind: 'notation', message: `${label}: written to ${to}, read to ${readTo}` });
        if (TSSHOGI_KIND[move.pieceType] !== w.kind) failures.push({ kind: 'notation', message: `${label}: written piece ${w.kind}, read ${TSSHOGI_KIND[move.pieceType]}` });
        if (move.promote !== w.promotion) failures.push({ kind: 'notation', message: `${label}: written ${w.promotion ? 'with' : 'without'} 成, read ${move.promote ? 'with' : 'without'}` });
        if (w.drop && move.from instanceof Square) failures.push({ kind: 'notation', message: `${label}: written as a drop, read as a move from ${move.from.file}${move.from.rank}` });
      }
    }
    previousTo = `${move.to.file}${move.to.rank}`;
    if (move.color !== position.color) failures.push({ kind: 'mark', message: `${label}: read for the wrong side` });
    if (!position.isValidMove(move)) failures.push({ kind: 'illegal', message: `${label}: illegal in ${position.sfen}` });
    if (ops.position) {
      const md = parseUsi(move.usi);
      if (md && ops.position.isLegal(md)) ops.position.play(md);
      else {
        failures.push({ kind: 'illegal', message: `${label}: shogiops finds it illegal` });
        ops = {}; // its position no longer follows the file
      }
    }
    position.doMove(move, { ignoreValidation: true });
  }

  result.finalSfen = position.sfen;
  const mateExpected = expected.mateClaimed === true;
  const mateClaimed = endingClaimsMate(result.ending);
  if (mateExpected && !mateClaimed) {
    failures.push({ kind: 'ending', message: `the problem ends in mate, the file's ending is ${result.ending === null ? 'missing' : `'${result.ending}'`}` });
  }
  if (mateClaimed || mateExpected) {
    const tsshogiMate = position.checked && !hasLegalMove(position);
    const final = shogiopsPosition(position.sfen);
    const shogiopsMate = final.position ? final.position.isCheckmate() : null;
    if (!tsshogiMate) failures.push({ kind: 'mate', message: `final position ${position.sfen} is not checkmate (tsshogi: ${position.checked ? 'a legal reply exists' : 'no check'})` });
    if (final.error) failures.push({ kind: 'mate', message: `shogiops refuses the final position ${position.sfen}: ${final.error}` });
    else if (!shogiopsMate) failures.push({ kind: 'mate', message: `final position ${position.sfen} is not checkmate for shogiops` });
    else if (!tsshogiMate) failures.push({ kind: 'mate', message: 'tsshogi and shogiops disagree on the final position' });
  }
  return result;
}

// Problem files of a folder, ordered by name.
export function problemFiles(dir) {
  return readdirSync(dir).filter((f) => /\.(ki2|bod)$/i.test(f)).sort().map((f) => join(dir, f));
}

// Checks a whole folder of converted problems against their expected list.
export function checkFolder(dir, expectedList, options) {
  const files = problemFiles(dir);
  const results = files.map((file, i) => {
    const expected = expectedList[i];
    if (!expected) return { name: basename(file), failures: [{ kind: 'count', message: 'no expected problem for this file' }], notes: [] };
    return checkProblemFile(readFileSync(file), basename(file), expected, options);
  });
  if (files.length !== expectedList.length) {
    results.push({ name: dir, failures: [{ kind: 'count', message: `${files.length} problem files, ${expectedList.length} problems expected` }], notes: [] });
  }
  return results;
}

function main(argv) {
  const [mode, source, dir] = argv;
  let expected;
  let options;
  if (mode === '--sample') {
    expected = expectedFromSample(readFileSync(source, 'utf8'));
    options = { moves: true };
  } else if (mode === '--dia') {
    expected = expectedFromDia(readFileSync(source));
    options = { moves: false };
  } else {
    console.error('usage: node check.mjs --sample SAMPLE.txt DIR | --dia NAME.dia DIR');
    return 2;
  }
  const results = checkFolder(dir, expected, options);
  let failed = 0;
  for (const r of results) {
    if (r.failures.length) failed++;
    console.log(`${r.failures.length ? 'FAIL' : 'ok  '} ${r.name}${r.moveCount ? ` ${r.moveCount} moves` : ''}${r.ending ? ` ${r.ending}` : ''}`);
    for (const f of r.failures) console.log(`     ${f.kind}: ${f.message}`);
    for (const n of r.notes) console.log(`     note ${n.kind}: ${n.message}`);
  }
  console.log(`${results.length - failed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  process.exitCode = main(process.argv.slice(2));
}

