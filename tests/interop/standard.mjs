// The --standard --exact output read by two readers: tsshogi (through
// check.mjs) and json-kifu-format, whose KI2 reader is strict: a line its
// grammar does not hold fails the whole file.
//
//   node standard.mjs SAMPLE.txt DIR     every check on DIR/*.KI2, one line per file
//
// json-kifu-format leaves the turn marks and the legality to the caller: it
// gives every move to the side whose turn it is and plays it without testing
// for check. So its moves are matched to the turn marks of the file and to the
// moves tsshogi reads, replayed with tsshogi's and shogiops' legality tests,
// and its final position (from its own player) is tested for mate by both.

import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { pathToFileURL } from 'node:url';
import jkf from 'json-kifu-format';
import { Position } from 'tsshogi';
import { parseUsi } from 'shogiops/util';
import {
  checkProblemFile, comparePositions, decodeShiftJis, endingClaimsMate, hasLegalMove, problemFiles,
  shogiopsPosition, writtenMoves,
} from './check.mjs';
import { HAND_KINDS, expectedFromSample, positionToSfen } from './expected.mjs';

const { JKFPlayer, Parsers } = jkf;

const CSA_KIND = {
  FU: 'P', KY: 'L', KE: 'N', GI: 'S', KI: 'G', KA: 'B', HI: 'R', OU: 'K',
  TO: '+P', NY: '+L', NK: '+N', NG: '+S', UM: '+B', RY: '+R',
};
const RANK_LETTER = 'abcdefghi';
const ATTACKER_MARKS = '▲▼☗';

function jkfSquare({ x, y }) {
  return `${x}${RANK_LETTER[y - 1]}`;
}

// A json-kifu-format move as USI (7g7f, 2b3c+, P*2d).
export function jkfMoveUsi(move) {
  const to = jkfSquare(move.to);
  if (!move.from) return `${CSA_KIND[move.piece]}*${to}`;
  return `${jkfSquare(move.from)}${to}${move.promote ? '+' : ''}`;
}

// The initial position of a json-kifu-format record in expected.mjs' form.
export function jkfPosition(record) {
  const data = record.initial && record.initial.data;
  if (!data) return null;
  const board = new Map();
  data.board.forEach((column, x) => column.forEach((cell, y) => {
    if (cell && cell.kind) board.set(`${x + 1}${y + 1}`, { side: cell.color === 0 ? 'b' : 'w', kind: CSA_KIND[cell.kind] });
  }));
  const hand = (h) => Object.fromEntries(HAND_KINDS.map((k) => [k, h[Object.keys(CSA_KIND).find((c) => CSA_KIND[c] === k)] || 0]));
  return { board, hands: { b: hand(data.hands[0]), w: hand(data.hands[1]) }, color: data.color };
}

// Where a grammar error of the reader points: "line N: text".
function errorPlace(error, text) {
  const line = error.location && error.location.start && error.location.start.line;
  if (!line) return '';
  return ` (line ${line}: '${text.split(/\r?\n/)[line - 1]}')`;
}

// Reads a file with json-kifu-format: { moves, special, finalSfen, position } or { error }.
export function readWithJkf(text) {
  let record;
  try {
    record = Parsers.parseKI2(text);
  } catch (e) {
    return { error: `json-kifu-format rejects the file: ${e.name}: ${e.message}${errorPlace(e, text)}` };
  }
  const moves = [];
  let special = null;
  for (const node of record.moves.slice(1)) {
    if (node.move) moves.push(node.move);
    else if (node.special) {
      special = node.special;
      break;
    }
  }
  let finalSfen = null;
  try {
    const player = new JKFPlayer(record);
    player.goto(Infinity);
    finalSfen = player.shogi.toSFENString(1);
  } catch (e) {
    return { error: `json-kifu-format cannot play the record: ${e.message}` };
  }
  return { record, moves, special, finalSfen, position: jkfPosition(record) };
}

function isMate(sfen) {
  const views = [];
  const position = Position.newBySFEN(sfen);
  views.push(['tsshogi', position ? position.checked && !hasLegalMove(position) : null]);
  const ops = shogiopsPosition(sfen);
  views.push(['shogiops', ops.position ? ops.position.isCheckmate() : null]);
  return views;
}

// Checks one --standard --exact problem file against
//   { position, moves?, mateClaimed?, usi? }   (usi: the solution's moves, when known)
// Failures of the json-kifu-format side carry "json-kifu-format" or "readers"
// kinds; those of tsshogi's side are check.mjs' kinds.
export function checkStandardFile(bytes, name, expected) {
  const result = checkProblemFile(bytes, name, expected, { moves: true });
  const { failures } = result;
  const text = decodeShiftJis(bytes);
  const fail = (kind, message) => failures.push({ kind, message: `json-kifu-format: ${message}` });

  // tsshogi: the ending must be read as a mate where it claims one.
  if (endingClaimsMate(result.ending) && !(result.readerEnding && result.readerEnding.type === 'mate')) {
    failures.push({ kind: 'ending', message: `tsshogi reads the ending '${result.ending}' as ${JSON.stringify(result.readerEnding)}` });
  }
  if (expected.usi && result.usi && result.usi.join(' ') !== expected.usi.join(' ')) {
    failures.push({ kind: 'solution', message: `tsshogi reads ${result.usi.join(' ')}, the solution is ${expected.usi.join(' ')}` });
  }

  const read = readWithJkf(text);
  result.jkf = read;
  if (read.error) {
    failures.push({ kind: 'read', message: read.error });
    return result;
  }
  if (!read.position) fail('position', 'no initial position read');
  else {
    if (read.position.color !== 0) fail('position', `the first move goes to color ${read.position.color}, not to 先手`);
    const { differences } = comparePositions(expected.position, read.position);
    for (const d of differences) fail('position', d);
  }

  const usi = read.moves.map(jkfMoveUsi);
  result.jkfUsi = usi;
  const { moves: written, rest } = writtenMoves(text);
  if (usi.length !== written.length) fail('count', `${written.length} turn marks in the file, ${usi.length} moves read`);
  if (result.usi && usi.join(' ') !== result.usi.join(' ')) {
    failures.push({ kind: 'readers', message: `json-kifu-format reads ${usi.join(' ')}, tsshogi reads ${result.usi.join(' ')}` });
  }
  if (expected.usi && usi.join(' ') !== expected.usi.join(' ')) {
    fail('solution', `reads ${usi.join(' ')}, the solution is ${expected.usi.join(' ')}`);
  }

  // Legality, and the marks, on the position it read.
  const start = read.position ? positionToSfen(read.position) : null;
  const position = start && Position.newBySFEN(start);
  let ops = start ? shogiopsPosition(start) : {};
  read.moves.forEach((move, i) => {
    const w = written[i];
    const label = `move ${i + 1} ${w ? w.text : '?'} (read ${usi[i]})`;
    if (w) {
      const markSide = ATTACKER_MARKS.includes(w.mark) ? 0 : 1;
      if (markSide !== move.color) fail('mark', `${label}: marked ${w.mark}, read for ${move.color === 0 ? '先手' : '後手'}`);
    }
    if (position) {
      const m = position.createMoveByUSI(usi[i]);
      if (!m || !position.isValidMove(m)) fail('illegal', `${label}: illegal for tsshogi in ${position.sfen}`);
      if (m) position.doMove(m, { ignoreValidation: true });
    }
    if (ops.position) {
      const md = parseUsi(usi[i]);
      if (md && ops.position.isLegal(md)) ops.position.play(md);
      else {
        fail('illegal', `${label}: illegal for shogiops`);
        ops = {};
      }
    }
  });

  // The ending and the final position, as json-kifu-format plays the record.
  const mateClaimed = endingClaimsMate(result.ending);
  if (mateClaimed && read.special !== 'TSUMI') fail('ending', `reads the ending '${result.ending}' as ${JSON.stringify(read.special)}`);
  if (!mateClaimed && read.special === 'TSUMI') fail('ending', `reads a mate, the file's ending is '${result.ending}'`);
  if (rest.some((t) => t.trim() && !t.trim().startsWith('まで'))) {
    fail('count', `text the check cannot place: ${JSON.stringify(rest)}`);
  }
  const finalBoard = read.finalSfen.split(' ').slice(0, 3).join(' ');
  if (result.finalSfen && finalBoard !== result.finalSfen.split(' ').slice(0, 3).join(' ')) {
    failures.push({ kind: 'readers', message: `final positions differ: json-kifu-format ${read.finalSfen}, tsshogi ${result.finalSfen}` });
  }
  if (mateClaimed || expected.mateClaimed) {
    for (const [library, mate] of isMate(read.finalSfen)) {
      if (mate === null) fail('mate', `${library} refuses the final position ${read.finalSfen}`);
      else if (!mate) fail('mate', `final position ${read.finalSfen} is not checkmate for ${library}`);
    }
  }
  return result;
}

export function checkStandardFolder(dir, expectedList) {
  const files = problemFiles(dir).filter((f) => /\.ki2$/i.test(f));
  const results = files.map((file, i) => {
    const expected = expectedList[i];
    if (!expected) return { name: basename(file), failures: [{ kind: 'count', message: 'no expected problem for this file' }], notes: [] };
    return checkStandardFile(readFileSync(file), basename(file), expected);
  });
  if (files.length !== expectedList.length) {
    results.push({ name: dir, failures: [{ kind: 'count', message: `${files.length} .KI2 files, ${expectedList.length} problems expected` }], notes: [] });
  }
  return results;
}

function main([source, dir]) {
  if (!source || !dir) {
    console.error('usage: node standard.mjs SAMPLE.txt DIR');
    return 2;
  }
  const results = checkStandardFolder(dir, expectedFromSample(readFileSync(source, 'utf8')));
  let failed = 0;
  for (const r of results) {
    if (r.failures.length) failed++;
    console.log(`${r.failures.length ? 'FAIL' : 'ok  '} ${r.name}${r.jkfUsi ? ` ${r.jkfUsi.join(' ')}` : ''}${r.ending ? ` ${r.ending}` : ''}`);
    for (const f of r.failures) console.log(`     ${f.kind}: ${f.message}`);
  }
  console.log(`${results.length - failed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  process.exitCode = main(process.argv.slice(2));
}
