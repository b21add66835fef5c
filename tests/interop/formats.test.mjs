// --format=kif|csa|jkf and --sfen-list read by tsshogi, json-kifu-format and
// shogiops (formats.mjs): the sample database and a generated set of real and
// damaged problems, in Shift_JIS and in UTF-8.
//
//   RANZO32=build/release/ranzo32 node --test tests/interop/formats.test.mjs

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { generateDamaged } from './damaged.mjs';
import { generateMateInOne } from './generate.mjs';
import jkf from 'json-kifu-format';
import { RecordMetadataKey, importCSA, importJKFString, importKIF } from 'tsshogi';
import { expectedFromSample } from './expected.mjs';
import { FORMATS, asV22, checkRun, fileName } from './formats.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const ranzo32 = process.env.RANZO32;
const python = process.env.PYTHON || 'python3';

let work;
before(() => {
  assert.ok(ranzo32, 'RANZO32 names the built converter');
  work = mkdtempSync(join(tmpdir(), 'ranzo-formats-'));
});
after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

// Converts the database of source (the make_dia.py form) once per format and
// encoding, each run in a folder of its own; returns the folders for checkRun.
function convertAll(name, source) {
  const base = join(work, name);
  mkdirSync(base, { recursive: true });
  writeFileSync(join(base, 'source.txt'), source);
  execFileSync(python, [join(root, 'tools/make_dia.py'), join(base, 'source.txt'), join(base, 'db')], { stdio: 'ignore' });
  const run = (folder, options) => {
    const dir = join(base, folder);
    mkdirSync(dir);
    for (const f of ['db.dia', 'db.tjn']) copyFileSync(join(base, f), join(dir, f));
    execFileSync(resolve(ranzo32), [...options, 'db', 'p'], { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
    return dir;
  };
  const shiftJis = {
    sfen: run('sfen', ['--sfen-list']),
    kif: { path: run('kif', ['--format=kif']) },
    csa: { path: run('csa', ['--format=csa']) },
    jkf: { path: run('jkf', ['--format=jkf']) },
  };
  const utf8 = {
    sfen: shiftJis.sfen,
    kif: { path: run('kif-utf8', ['--format=kif', '--encoding=utf-8']), utf8: true },
    csa: { path: run('csa-utf8', ['--format=csa', '--encoding=utf-8']), utf8: true },
  };
  return { dia: join(base, 'db.dia'), shiftJis, utf8 };
}

// The table of docs/interop.md: for each format and reader, the problems parsed with
// the expected position, read with the resolved moves, read with the right ending.
function table(results) {
  const rows = new Map();
  for (const r of results) {
    for (const [key, v] of Object.entries(r.results)) {
      const row = rows.get(key) || { parsed: 0, sameMoves: 0, mate: 0, mateKnown: false, of: 0 };
      row.of++;
      row.parsed += v.parsed ? 1 : 0;
      row.sameMoves += v.sameMoves ? 1 : 0;
      if (v.mate !== null) {
        row.mateKnown = true;
        row.mate += v.mate ? 1 : 0;
      }
      rows.set(key, row);
    }
  }
  return [...rows].map(([k, r]) => `${k}: ${r.parsed}/${r.of} parsed, ${r.sameMoves}/${r.of} same moves, ${r.mateKnown ? `${r.mate}/${r.of}` : '-'} mate`);
}

function assertAllRead(results, t) {
  const failing = results.filter((r) => r.failures.length);
  for (const line of table(results)) t.diagnostic(line);
  t.diagnostic(`${results.length} problems, ${results.filter((r) => r.mate).length} ending in mate, ${results.filter((r) => r.resolved.length === 0).length} without moves, ${results.reduce((n, r) => n + r.relatives, 0)} JKF moves with direction words`);
  assert.equal(failing.length, 0, failing.slice(0, 10).map((r) => `problem ${r.number}: ${r.failures.join('; ')}`).join('\n'));
}

describe('sample database', () => {
  let run;
  before(() => {
    run = convertAll('sample', readFileSync(join(root, 'examples/sample.txt'), 'utf8'));
  });
  for (const encoding of ['shiftJis', 'utf8']) {
    test(`every format, ${encoding}: the position, the resolved moves and the mate`, (t) => {
      const results = checkRun(run[encoding], 'p', run.dia);
      assertAllRead(results, t);
      assert.ok(results.length >= 20 && results.every((r) => r.mate && r.resolved.length > 0), 'every sample problem resolves to its mate');
    });
  }

  // The texts are the files' own: what each reader keeps of them.
  test('the title reaches every reader', () => {
    const sample = expectedFromSample(readFileSync(join(root, 'examples/sample.txt'), 'utf8'));
    const dir = (format) => run.shiftJis[format].path;
    const text = (format, n) => FORMATS[format].text(readFileSync(join(dir(format), fileName('p', n, FORMATS[format].extension))));
    let titled = 0;
    for (const [i, problem] of sample.entries()) {
      if (!problem.title) continue;
      titled++;
      const n = i + 1;
      assert.equal(importKIF(text('kif', n)).metadata.getStandardMetadata(RecordMetadataKey.OPUS_NAME), problem.title, `problem ${n}, KIF`);
      assert.equal(jkf.Parsers.parseKIF(text('kif', n)).header['作品名'], problem.title, `problem ${n}, KIF`);
      assert.ok(importCSA(text('csa', n)).first.comment.split('\n').includes(`作品名：${problem.title}`), `problem ${n}, CSA`);
      assert.ok(jkf.Parsers.parseCSA(asV22(text('csa', n))).moves[0].comments.includes(`*作品名：${problem.title}`), `problem ${n}, CSA`);
      assert.equal(importJKFString(text('jkf', n)).metadata.getStandardMetadata(RecordMetadataKey.OPUS_NAME), problem.title, `problem ${n}, JKF`);
      assert.equal(jkf.JKFPlayer.parseJKF(text('jkf', n)).kifu.header['作品名'], problem.title, `problem ${n}, JKF`);
    }
    assert.ok(titled >= 10, `${titled} titled problems`);
  });
});

describe('generated problems, real and damaged', () => {
  let generated;
  let run;
  before(() => {
    generated = generateDamaged(generateMateInOne(300, 1), 2);
    run = convertAll('damaged', generated.source);
  });
  for (const encoding of ['shiftJis', 'utf8']) {
    test(`every format, ${encoding}: the position, the resolved moves and the mate`, (t) => {
      const results = checkRun(run[encoding], 'p', run.dia);
      assertAllRead(results, t);
      assert.ok(results.some((r) => r.mate) && results.some((r) => !r.mate && r.resolved.length > 0), 'mates and no mates');
      assert.ok(results.some((r) => r.resolved.length === 0), 'a problem whose first move does not resolve');
      if (encoding === 'shiftJis') assert.ok(results.reduce((n, r) => n + r.relatives, 0) >= 10, 'moves with direction words');
    });
  }

  // The resolution itself, against the moves the generator meant, where the
  // text is intact: the resolved moves are those moves, and they mate.
  test('intact solutions resolve to the generator\'s moves', () => {
    const results = checkRun(run.shiftJis, 'p', run.dia);
    const intact = { 'mate in one': 1, 'three moves': 3, 'three moves, 同 opens the second line': 3, 'stops before the mate': 2 };
    let compared = 0;
    generated.problems.forEach((p, i) => {
      if (!(p.kind in intact)) return;
      const r = results[i];
      assert.deepEqual(r.resolved, p.usi.slice(0, intact[p.kind]), `problem ${i + 1} (${p.kind})`);
      assert.equal(r.mate, p.kind !== 'stops before the mate', `problem ${i + 1} (${p.kind})`);
      compared++;
    });
    assert.ok(compared >= 100, `${compared} problems compared`);
  });
});
