// The verdicts of --check, and the readers' view of every problem called
// sound. The check's one promise is that "sound" is true: for such a problem
// the file the run wrote must be read by tsshogi (and, with --standard, by
// json-kifu-format as well) as exactly the moves the verdict counts, from the
// expected start position, every move legal, every attacker's move a check,
// and the last position checkmate for tsshogi and shogiops. The check's other
// verdicts are not confirmed: it may be stricter than the readers.
//
//   node verdicts.mjs RANZO32 NAME.dia [OPTION...]   runs --check on a copy, one line per sound verdict

import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { Position } from 'tsshogi';
import { parseUsi } from 'shogiops/util';
import { checkProblemFile, decodeShiftJis, shogiopsPosition } from './check.mjs';
import { expectedFromDia } from './expected.mjs';
import { checkStandardFile } from './standard.mjs';

const VERDICT = /^検査 ([0-9]{4,})：(.*)$/;
// "正しい手順です（3手詰）", possibly followed by notes in full-width parentheses.
const SOUND = /^正しい手順です（([0-9]+)手詰）((?:（[^（）]*）)*)$/;

// The verdict lines of a console: { verdicts: Map number -> { number, line,
// sound, moves, notes }, errors } where errors lists a problem with two
// verdicts and a line that reads as sound in a form the test does not know.
export function parseVerdicts(text) {
  const verdicts = new Map();
  const errors = [];
  for (const line of text.split(/\r?\n/)) {
    const v = VERDICT.exec(line);
    if (!v) continue;
    const number = Number(v[1]);
    const sound = SOUND.exec(v[2]);
    if (!sound && v[2].startsWith('正しい手順')) errors.push(`problem ${number}: a sound verdict in an unknown form: '${line}'`);
    if (verdicts.has(number)) errors.push(`problem ${number}: a second verdict '${line}'`);
    verdicts.set(number, { number, line, sound: Boolean(sound), moves: sound ? Number(sound[1]) : null, notes: sound ? sound[2] : '' });
  }
  return { verdicts, errors };
}

// The problem file of problem n: <prefix>0001.KI2, ..., <prefix>10000.KI2.
export function problemFileName(prefix, number) {
  return `${prefix}${String(number).padStart(4, '0')}.KI2`;
}

// Runs the converter with options (--check among them) on copies of the
// database files in a fresh folder under parent. The prefix of the problem
// files is the database name's first five bytes (ASCII names here). The exit
// status is returned, not judged: a run that stops early lacks verdicts.
export function runCheck(ranzo32, parent, files, options) {
  const dir = mkdtempSync(join(parent, 'check-'));
  for (const file of files) copyFileSync(file, join(dir, basename(file)));
  const name = basename(files[0]).replace(/\..*$/, '');
  const run = spawnSync(resolve(ranzo32), [...options, name], { cwd: dir, stdio: ['ignore', 'pipe', 'inherit'], maxBuffer: 1 << 26 });
  if (run.error) throw run.error;
  const status = run.signal ? `killed by ${run.signal}` : `exit status ${run.status}`;
  const console = decodeShiftJis(run.stdout);
  return { dir, prefix: name.slice(0, 5), options, status, console, ...parseVerdicts(console) };
}

// Every attacker's move (the odd ones) leaves the defender in check, for
// tsshogi and for shogiops.
function attackerChecks(sfen, usi) {
  const failures = [];
  const position = Position.newBySFEN(sfen);
  let ops = shogiopsPosition(sfen).position;
  usi.forEach((u, i) => {
    const move = position && position.createMoveByUSI(u);
    if (move) position.doMove(move, { ignoreValidation: true });
    const md = parseUsi(u);
    if (ops && md && ops.isLegal(md)) ops.play(md);
    else ops = null;
    if (i % 2 === 1) return;
    if (move && !position.checked) failures.push(`move ${i + 1} (${u}) gives no check for tsshogi`);
    if (ops && !ops.isCheck()) failures.push(`move ${i + 1} (${u}) gives no check for shogiops`);
  });
  return failures;
}

// What the readers make of one problem called sound: a list of failure texts.
export function confirmSound(run, verdict, expected) {
  const name = problemFileName(run.prefix, verdict.number);
  const path = join(run.dir, name);
  if (!expected) return [`no such problem in the database (${name})`];
  if (!existsSync(path)) return [`no file ${name}`];
  const bytes = readFileSync(path);
  const wanted = { position: expected.position, moves: verdict.moves, mateClaimed: true };
  const standard = run.options.includes('--standard');
  const result = standard ? checkStandardFile(bytes, name, wanted) : checkProblemFile(bytes, name, wanted, { moves: true });
  const failures = result.failures.map((f) => `${f.kind}: ${f.message}`);
  if (result.sfen === null) return failures; // the file was not read
  if (result.moveCount !== verdict.moves) failures.push(`count: tsshogi reads ${result.moveCount} moves, the verdict counts ${verdict.moves}`);
  if (standard && result.jkfUsi && result.jkfUsi.length !== verdict.moves) {
    failures.push(`count: json-kifu-format reads ${result.jkfUsi.length} moves, the verdict counts ${verdict.moves}`);
  }
  failures.push(...attackerChecks(result.sfen, result.usi).map((f) => `check: ${f}`));
  const header = /^手数：([0-9]+)/m.exec(decodeShiftJis(bytes));
  if (header && Number(header[1]) !== verdict.moves) failures.push(`count: the file's 手数 is ${header[1]}, the verdict counts ${verdict.moves}`);
  return failures;
}

// Every sound verdict of a run confirmed: failure lines naming the problem,
// the options and the reader's message.
export function unconfirmed(run, expectedList) {
  const lines = [];
  for (const verdict of run.verdicts.values()) {
    if (!verdict.sound) continue;
    for (const f of confirmSound(run, verdict, expectedList[verdict.number - 1])) {
      lines.push(`problem ${verdict.number} (${run.options.join(' ')}), called sound (${verdict.moves}手詰): ${f}`);
    }
  }
  return lines;
}

function main([ranzo32, dia, ...options]) {
  if (!ranzo32 || !dia) {
    console.error('usage: node verdicts.mjs RANZO32 NAME.dia [OPTION...]');
    return 2;
  }
  const files = [dia, dia.replace(/\.dia$/, '.tjn')].filter(existsSync);
  const run = runCheck(ranzo32, mkdtempSync(join(tmpdir(), 'ranzo-verdicts-')), files, ['--check', ...options]);
  const expected = expectedFromDia(readFileSync(dia));
  for (const e of run.errors) console.log(`ERROR ${e}`);
  for (const verdict of run.verdicts.values()) {
    if (!verdict.sound) continue;
    const failures = confirmSound(run, verdict, expected[verdict.number - 1]);
    console.log(`${failures.length ? 'FAIL' : 'ok  '} ${verdict.line}`);
    for (const f of failures) console.log(`     ${f}`);
  }
  console.log(`files in ${run.dir}`);
  return 0;
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  process.exitCode = main(process.argv.slice(2));
}
