// The files of --format=kif|csa|jkf and the lines of --sfen-list read by
// tsshogi (every format), json-kifu-format (KIF, CSA, JKF) and shogiops (SFEN,
// CSA, and the legality of every move read). Each file is compared with what the
// converter resolved, the moves of its SFEN line, and with a position worked
// out without the converter:
//
// - parsed: the reader takes the file, with the expected start position and
//   both hands;
// - same moves: exactly the resolved moves, move by move (as USI), every one
//   legal for shogiops from that position;
// - mate: where the moves end in checkmate (shogiops and tsshogi both say so),
//   the reader reads the ending as mate (tsshogi's "mate", JKF's TSUMI), and
//   it reads no mate anywhere else. SFEN lines have no ending.
//
// The direction words of the JKF moves (relative) are compared with those
// json-kifu-format works out for the same moves read from the KIF file.
//
//   node formats.mjs DIR PREFIX      one line per problem of DIR (a run with every format)

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import jkf from 'json-kifu-format';
import { Move, Position, Record, SpecialMoveType, importCSA, importJKFString, importKIF } from 'tsshogi';
import { normalizedCsaLines, parseCsaHeader, parseCsaMoveOrDrop } from 'shogiops/notation/csa';
import { makeSfen } from 'shogiops/sfen';
import { makeUsi, parseUsi } from 'shogiops/util';
import { comparePositions, decodeShiftJis, hasLegalMove, positionFromTsshogi, shogiopsPosition } from './check.mjs';
import { expectedFromDia } from './expected.mjs';
import { jkfMoveUsi, jkfPosition } from './standard.mjs';

const { JKFPlayer, Parsers } = jkf;

// The problem file of each format: name and how its bytes read as text.
export const FORMATS = {
  kif: { extension: '.kif', text: decodeShiftJis },
  csa: { extension: '.csa', text: decodeShiftJis },
  jkf: { extension: '.jkf', text: (b) => new TextDecoder('utf-8', { fatal: true }).decode(b) },
};
export const UTF8_FORMATS = {
  kif: { extension: '.kifu', text: FORMATS.jkf.text },
  csa: { extension: '.csa', text: FORMATS.jkf.text },
};

export function fileName(prefix, number, extension) {
  return `${prefix}${String(number).padStart(4, '0')}${extension}`;
}

// What tsshogi makes of a text: { position, moves (USI), mate } or { error }.
export function readWithTsshogi(format, text) {
  const importers = { kif: importKIF, csa: importCSA, jkf: importJKFString, sfen: (t) => Record.newByUSI(t) };
  const record = importers[format](text);
  if (record instanceof Error) return { error: `tsshogi: ${record.name}: ${record.message}` };
  const moves = [];
  let mate = false;
  for (const node of record.moves) {
    if (node.move instanceof Move) moves.push(node.move.usi);
    else if (node.ply > 0 && node.move.type === SpecialMoveType.MATE) mate = true;
  }
  return { position: positionFromTsshogi(record.initialPosition), moves, mate };
}

// What json-kifu-format makes of a text, through its player (which fills in
// the squares of 同 and checks each move against the board).
export function readWithJsonKifu(format, text) {
  let player;
  try {
    if (format === 'jkf') player = JKFPlayer.parseJKF(text);
    else if (format === 'kif') player = new JKFPlayer(Parsers.parseKIF(text));
    else player = new JKFPlayer(Parsers.parseCSA(text));
    player.goto(Infinity);
  } catch (e) {
    return { error: `json-kifu-format: ${e.name || 'Error'}: ${e.message}` };
  }
  const moves = [];
  let mate = false;
  for (const node of player.kifu.moves.slice(1)) {
    if (node.move) moves.push(jkfMoveUsi(node.move));
    else if (node.special === 'TSUMI') mate = true;
  }
  return { position: jkfPosition(player.kifu), moves, mate };
}

// What shogiops makes of a CSA text: its header read, its moves played (each
// one it cannot read or play ends them), %TSUMI as the mate.
export function readCsaWithShogiops(text) {
  const header = parseCsaHeader(text);
  if (header.isErr) return { error: `shogiops: ${header.error.message || header.error}` };
  const position = positionFromTsshogi(Position.newBySFEN(makeSfen(header.value)));
  const pos = header.value;
  const moves = [];
  let mate = false;
  for (const line of normalizedCsaLines(text)) {
    if (line === '%TSUMI') mate = true;
    if (!/^[+-]\d{4}[A-Z]{2}$/.test(line)) continue;
    const move = parseCsaMoveOrDrop(pos, line.slice(1));
    if (!move || !pos.isLegal(move)) return { error: `shogiops: move ${moves.length + 1} ${line} is not legal` };
    moves.push(makeUsi(move));
    pos.play(move);
  }
  return { position, moves, mate };
}

// The direction words of a JKF file (relative) against those json-kifu-format
// works out itself for the moves of the KIF file, which carry none: the
// moves where either has some, and where they differ.
export function compareRelatives(kifText, jkfText) {
  const written = JSON.parse(jkfText).moves.slice(1).filter((m) => m.move).map((m) => m.move.relative || '');
  let worked;
  try {
    worked = new JKFPlayer(Parsers.parseKIF(kifText)).kifu.moves.slice(1).filter((m) => m.move).map((m) => m.move.relative || '');
  } catch (e) {
    return { compared: 0, differences: [`json-kifu-format: ${e.message}`] };
  }
  const differences = [];
  let compared = 0;
  written.forEach((r, i) => {
    if (!r && !worked[i]) return;
    compared++;
    if (r !== worked[i]) differences.push(`move ${i + 1}: relative ${r || 'none'}, json-kifu-format's ${worked[i] || 'none'}`);
  });
  return { compared, differences };
}

// Whether the USI moves play legally from sfen for shogiops, and where they
// end: { legal, mate (shogiops and tsshogi agree), error }.
export function playWithShogiops(sfen, moves) {
  const ops = shogiopsPosition(sfen);
  if (ops.error) return { error: `shogiops: ${ops.error}` };
  const pos = ops.position;
  for (const [i, usi] of moves.entries()) {
    const move = parseUsi(usi);
    if (!move || !pos.isLegal(move)) return { error: `shogiops: move ${i + 1} ${usi} is not legal` };
    pos.play(move);
  }
  const ts = Position.newBySFEN(sfen);
  for (const usi of moves) ts.doMove(ts.createMoveByUSI(usi));
  const tsMate = ts.checked && !hasLegalMove(ts);
  if (tsMate !== pos.isCheckmate()) return { error: 'shogiops and tsshogi disagree on the final position' };
  return { mate: pos.isCheckmate() };
}

// Every check of one problem's files. expected: expectedFromDia's entry;
// sfenLine: the problem's line of the SFEN list; texts: format -> text.
// Returns { failures: [string], results: { 'format reader': { parsed, sameMoves, mate } } }.
export function checkProblem(expected, sfenLine, texts) {
  const failures = [];
  const results = {};
  const reference = readWithTsshogi('sfen', sfenLine);
  if (reference.error) return { failures: [`the SFEN line: ${reference.error}`], results };
  const resolved = reference.moves;
  const start = sfenLine.replace(/^sfen /, '').replace(/ moves .*$/, '');
  const played = playWithShogiops(start, resolved);
  if (played.error) failures.push(`the resolved moves: ${played.error}`);
  // shogiops parses the SFEN and plays the moves (above); tsshogi reads the
  // line as a record, and every file with both readers.
  results['sfen shogiops'] = { parsed: !played.error, sameMoves: !played.error, mate: null };
  const readings = [['sfen', 'tsshogi', reference]];
  for (const [format, text] of Object.entries(texts)) {
    readings.push([format, 'tsshogi', readWithTsshogi(format, text)]);
    // The files as they are: json-kifu-format 5.5.0 knows CSA 2.x alone.
    readings.push([format, 'json-kifu-format', readWithJsonKifu(format, text)]);
    if (format === 'csa') readings.push([format, 'shogiops', readCsaWithShogiops(text)]);
  }
  const mate = Boolean(played.mate) && resolved.length > 0;
  for (const [format, reader, read] of readings) {
    const key = `${format} ${reader}`;
    const r = { parsed: false, sameMoves: false, mate: format === 'sfen' ? null : false };
    results[key] = r;
    if (read.error) {
      failures.push(`${key}: ${read.error}`);
      continue;
    }
    const differences = comparePositions(expected.position, read.position).differences;
    if (differences.length) failures.push(`${key}: position: ${differences.join(', ')}`);
    r.parsed = differences.length === 0;
    r.sameMoves = read.moves.length === resolved.length && read.moves.every((m, i) => m === resolved[i]);
    if (!r.sameMoves) failures.push(`${key}: moves ${read.moves.join(' ')}, resolved ${resolved.join(' ')}`);
    if (format === 'sfen') continue;  // a line of moves has no ending
    r.mate = read.mate === mate;
    if (!r.mate) failures.push(`${key}: mate read ${read.mate}, the moves end in mate: ${mate}`);
  }
  let relatives = 0;
  if (texts.kif !== undefined && texts.jkf !== undefined) {
    const r = compareRelatives(texts.kif, texts.jkf);
    relatives = r.compared;
    for (const d of r.differences) failures.push(`jkf: ${d}`);
  }
  return { failures, results, resolved, mate: Boolean(played.mate), relatives };
}

// Checks the run of dir (problem files of every format and PREFIX.sfen) for
// the database dia. Returns one entry per problem: { number, failures, results, resolved, mate }.
export function checkRun(dirs, prefix, dia) {
  const expected = expectedFromDia(readFileSync(dia));
  const lines = readFileSync(join(dirs.sfen, `${prefix}.sfen`), 'latin1').split('\r\n');
  if (lines.at(-1) === '') lines.pop();
  if (lines.length !== expected.length) throw new Error(`${lines.length} SFEN lines for ${expected.length} problems`);
  return expected.map((e, i) => {
    const texts = {};
    for (const [format, dir] of Object.entries(dirs)) {
      if (format === 'sfen') continue;
      const { extension, text } = dir.utf8 ? UTF8_FORMATS[format] : FORMATS[format];
      texts[format] = text(readFileSync(join(dir.path, fileName(prefix, i + 1, extension))));
    }
    return { number: i + 1, ...checkProblem(e, lines[i], texts) };
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const [dir, prefix] = process.argv.slice(2);
  const dirs = { sfen: dir, kif: { path: dir }, csa: { path: dir }, jkf: { path: dir } };
  for (const r of checkRun(dirs, prefix, join(dir, `${prefix}.dia`))) {
    console.log(`${r.number}: ${r.failures.length ? r.failures.join('; ') : `${r.resolved.length} moves${r.mate ? ', mate' : ''}`}`);
  }
}
