// The converter's problem files read by independent shogi libraries.
//
//   RANZO32=build/release/ranzo32 node --test tests/interop/interop.test.mjs
//
// PYTHON names the Python 3 interpreter (default python3). The sample database
// and a generated one are built and converted in a temporary folder.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { checkFolder, checkProblemFile, endingClaimsMate, problemFiles, writtenMoves } from './check.mjs';
import {
  decodeRecord, expectedFromDia, expectedFromSample, positionFromSfen, positionToSfen,
} from './expected.mjs';
import { KINDS, generateDamaged } from './damaged.mjs';
import { generateMateInOne } from './generate.mjs';
import { checkStandardFile, checkStandardFolder } from './standard.mjs';
import { runCheck, unconfirmed } from './verdicts.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const ranzo32 = process.env.RANZO32;
const python = process.env.PYTHON || 'python3';
const fixtures = join(root, 'tests/fixtures/interop');
const GENERATED_PROBLEMS = 300;
const MATE_IN_ONE_PROBLEMS = 300;
const STANDARD = ['--standard', '--exact'];

function convert(dir, name, options = []) {
  // The converter prints Shift_JIS progress; only its exit status matters here.
  execFileSync(resolve(ranzo32), [...options, name], { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
}

function failuresText(results) {
  return results
    .filter((r) => r.failures.length)
    .map((r) => `${r.name}:\n${r.failures.map((f) => `  ${f.kind}: ${f.message}`).join('\n')}`)
    .join('\n');
}

let work;
before(() => {
  assert.ok(ranzo32, 'RANZO32 names the built converter');
  work = mkdtempSync(join(tmpdir(), 'ranzo-interop-'));
});
after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

describe('expected positions', () => {
  test('the sample source gives the board, the attacker\'s hand and the completed defender\'s hand', () => {
    const source = [
      'problem', 'moves: 3', 'hand: 飛1 歩2',
      'board:',
      '| ・ ・ ・ ・ ・ ・v香 ・v玉|一',
      '| ・ ・ ・ ・ ・ ・ 金 ・ ・|',
      '| ・ ・ ・ ・ ・ ・ ・ ・ と|',
      ...Array(5).fill('| ・ ・ ・ ・ ・ ・ ・ ・ ・|'),
      '|v龍 ・ ・ ・ ・ ・ ・ ・ ・|',
      'solution: 21飛12玉/', 'solution: 22飛成まで3手詰', 'end',
      'problem', 'board:', ...Array(9).fill(' ・ ・ ・ ・ ・ ・ ・ ・ ・'), 'solution: 24飛同玉まで逃れ', 'end',
    ].join('\n');
    const [first, second] = expectedFromSample(source);
    assert.equal(first.sfen, '6l1k/6G2/8+P/9/9/9/9/9/+r8 b R2P2b3g4s4n3l15p 1');
    assert.equal(first.moves, 3);
    assert.equal(first.mateClaimed, true);
    assert.equal(second.sfen, '9/9/9/9/9/9/9/9/9 b 2r2b4g4s4n4l18p 1');
    assert.equal(second.mateClaimed, false);
  });

  test('a record gives case-folded letters, signed digits and negative defender counts', () => {
    const record = Buffer.alloc(330, 0x20);
    record.write('1000000300', 0, 'latin1'); // one rook and three pawns in hand
    for (let g = 0; g < 9; g++) record[10 + 10 * g + 9] = 0x2f;
    record.write('Q', 10, 'latin1'); // file 1, rank 1: the defender's king
    record.write('z', 10 + 10 * 1 + 2, 'latin1'); // file 2, rank 3: the attacker's dragon
    record.write('A', 10 + 10 * 8 + 8, 'latin1'); // file 9, rank 9: the defender's rook
    record.write('k', 10 + 10 * 4 + 4, 'latin1'); // a letter that names no piece: empty
    const position = decodeRecord(record);
    assert.equal(position.hands.w.R, -1, 'three rooks: one more than the set');
    assert.equal(position.board.size, 3);
    const [entry] = expectedFromDia(record);
    assert.equal(entry.sfen, null, 'no SFEN holds a count of -1');
    position.hands.b.R = 0; // without the rook in hand the position is a real one
    position.hands.w.R = 0;
    assert.equal(positionToSfen(position), '8k/9/7+R1/9/9/9/9/9/r8 b 3P2b4g4s4n4l15p 1');

    record[50] = 0; // a NUL in the diagram blanks files 5 to 9 and nothing before
    const cut = decodeRecord(record);
    assert.deepEqual([...cut.board.keys()].sort(), ['11', '23']);
    assert.equal(cut.hands.b.R, 1);
  });

  test('SFEN positions round-trip', () => {
    for (const sfen of ['6l1k/6G2/9/9/9/9/9/9/9 b Rr2b3g4s4n3l18p 1', '8k/9/7+R1/9/9/9/9/9/r8 b 3P2b4g4s4n4l15p 1']) {
      assert.equal(positionToSfen(positionFromSfen(sfen)), sfen);
    }
  });

  test('endings that claim a mate', () => {
    for (const e of ['まで5手詰', 'まで詰', 'まで11手詰']) assert.equal(endingClaimsMate(e), true, e);
    for (const e of ['まで不詰', 'まで逃れ詰', 'まで3手必至', null]) assert.equal(endingClaimsMate(e), false, e);
  });

  test('the move section is split at every turn mark, and text behind a move is kept', () => {
    const text = '先手の持駒：飛　\r\n*作者：x\r\n▲24飛▽同玉▲23金まで不詰\r\n以引▲同様\r\n';
    const { moves, rest } = writtenMoves(text);
    assert.deepEqual(moves.map((m) => [m.text, m.to, m.kind]), [
      ['▲24飛', '24', 'R'], ['▽同玉', '同', 'K'], ['▲23金', '23', 'G'], ['▲同様', null, null],
    ]);
    assert.deepEqual(rest, ['まで不詰', '以引']);
  });
});

describe('sample database', () => {
  let expected;
  let ki2Dir;
  let bodDir;
  before(() => {
    expected = expectedFromSample(readFileSync(join(root, 'examples/sample.txt'), 'utf8'));
    ki2Dir = join(work, 'sample');
    bodDir = join(work, 'sample-bod');
    execFileSync('mkdir', ['-p', ki2Dir, bodDir]);
    execFileSync(python, [join(root, 'tools/make_dia.py'), join(root, 'examples/sample.txt'), join(ki2Dir, 'tsume')], { stdio: 'ignore' });
    copyFileSync(join(ki2Dir, 'tsume.dia'), join(bodDir, 'tsume.dia'));
    convert(ki2Dir, 'tsume');
    convert(bodDir, 'tsume'); // no solution file: .BOD files
  });

  test('at least 20 real problems of 1 to 9 moves, every one a mate', () => {
    assert.ok(expected.length >= 20, `${expected.length} problems`);
    for (const p of expected) {
      assert.ok(p.moves >= 1 && p.moves <= 9 && p.moves % 2 === 1, `problem ${p.number}: ${p.moves} moves`);
      assert.ok(p.mateClaimed, `problem ${p.number} (${p.title}) does not close with まで…詰`);
    }
  });

  test('the solutions use drops, 同, 生, 合, 下 and promotions, and the translator adds one', () => {
    const all = expected.map((p) => p.solution.join('')).join('\n');
    for (const word of ['同', '生', '合', '下', '成']) assert.ok(all.includes(word), `no solution uses ${word}`);
    const ki2 = problemFiles(ki2Dir).map((f) => new TextDecoder('shift_jis').decode(readFileSync(f))).join('\n');
    for (const word of ['不成', '打', '引']) assert.ok(ki2.includes(word), `no move line holds ${word}`);
    // A capture the source writes as 同飛, 同角 or 同歩 that the file shows promoted.
    const added = expected.some((p, i) => {
      const file = new TextDecoder('shift_jis').decode(readFileSync(problemFiles(ki2Dir)[i]));
      return ['飛', '角', '歩', '香'].some((k) => {
        const count = (s, w) => s.split(w).length - 1;
        return count(file, `同${k}成`) > count(p.solution.join(''), `同${k}成`);
      });
    });
    assert.ok(added, 'no promotion added by the translator');
  });

  test('every .KI2 file: position, hands, turn marks, legal moves and mate', () => {
    const results = checkFolder(ki2Dir, expected, { moves: true });
    assert.equal(results.length, expected.length);
    assert.equal(failuresText(results), '');
    for (const r of results) assert.ok(r.moveCount >= 1, `${r.name}: no moves read`);
    assert.ok(results.some((r) => r.drops > 0), 'no problem drops a piece');
  });

  test('every .BOD file: position and hands', () => {
    const results = checkFolder(bodDir, expected, { moves: false });
    assert.equal(results.length, expected.length);
    assert.ok(results.every((r) => r.name.endsWith('.BOD')));
    assert.equal(failuresText(results), '');
  });
});

describe('generated database', () => {
  let dir;
  let results;
  before(() => {
    dir = join(work, 'generated');
    execFileSync('mkdir', ['-p', dir]);
    execFileSync(python, [join(root, 'bench/make_database.py'), String(GENERATED_PROBLEMS), join(dir, 'gen'), '--seed', '8', '--no-solutions']);
    convert(dir, 'gen');
    results = checkFolder(dir, expectedFromDia(readFileSync(join(dir, 'gen.dia'))), { moves: false });
  });

  test(`all ${GENERATED_PROBLEMS} .BOD files: board and every hand count a position can hold`, () => {
    assert.equal(results.length, GENERATED_PROBLEMS);
    assert.equal(failuresText(results), '');
  });

  test('hand counts outside the set are shown in the file and read as one piece', (t) => {
    // Records with more pieces of a kind than the set give the defender a
    // negative count ("飛-1"); the reader has no such count and reads one piece.
    const notes = results.flatMap((r) => r.notes.map((n) => `${r.name}: ${n.message}`));
    t.diagnostic(`${notes.length} counts outside the set, e.g. ${notes[0]}`);
    assert.ok(notes.length > 0, 'the generated database has no such record; pick another seed');
    for (const note of notes) assert.match(note, /the record gives -[0-9]+, the reader reads 1$/);
  });
});

describe('wrong problem files are caught', () => {
  const spec = JSON.parse(readFileSync(join(fixtures, 'expected.json'), 'utf8'));
  for (const [name, f] of Object.entries(spec.files)) {
    test(name, () => {
      const expected = { position: positionFromSfen(spec.positions[f.position]), moves: f.moves, mateClaimed: f.mateClaimed };
      const result = checkProblemFile(readFileSync(join(fixtures, name)), basename(name), expected, { moves: name.endsWith('.KI2') });
      const kinds = [...new Set(result.failures.map((x) => x.kind))].sort();
      assert.deepEqual(kinds, [...f.caught].sort(), JSON.stringify(result.failures, null, 1));
      if (f.message) assert.ok(result.failures.some((x) => new RegExp(f.message).test(x.message)), `no failure matches /${f.message}/: ${JSON.stringify(result.failures)}`);
    });
  }
});

// --standard --exact: tsshogi and json-kifu-format read every file; see standard.mjs.
function shiftJisFiles(dir) {
  return problemFiles(dir).map((f) => new TextDecoder('shift_jis').decode(readFileSync(f))).join('\n');
}

describe('--standard --exact, sample database: both readers', () => {
  let expected;
  let results;
  let dir;
  before(() => {
    expected = expectedFromSample(readFileSync(join(root, 'examples/sample.txt'), 'utf8'));
    dir = join(work, 'sample-standard');
    execFileSync('mkdir', ['-p', dir]);
    execFileSync(python, [join(root, 'tools/make_dia.py'), join(root, 'examples/sample.txt'), join(dir, 'tsume')], { stdio: 'ignore' });
    convert(dir, 'tsume', STANDARD);
    results = checkStandardFolder(dir, expected);
  });

  test('every .KI2 file: position, hands, the same legal moves for both readers, turn marks and mate', () => {
    assert.equal(results.length, expected.length);
    assert.equal(failuresText(results), '');
    for (const r of results) {
      assert.ok(r.moveCount >= 1, `${r.name}: no moves read`);
      assert.equal(r.jkfUsi.length, expected[results.indexOf(r)].moves, `${r.name}: json-kifu-format's moves`);
      assert.equal(r.jkf.special, 'TSUMI', `${r.name}: json-kifu-format's ending`);
    }
  });

  test('the files are written the standard way', () => {
    const text = shiftJisFiles(dir);
    for (const word of ['△', '▲２', 'まで3手で詰み', '不成', '打', '同']) assert.ok(text.includes(word), `no file holds ${word}`);
    assert.doesNotMatch(text, /[▲△▽][1-9]/, 'an ASCII square in a move');
  });
});

describe(`--standard --exact, ${MATE_IN_ONE_PROBLEMS} generated mate-in-one problems: both readers`, () => {
  let generated;
  let results;
  let dir;
  before(() => {
    generated = generateMateInOne(MATE_IN_ONE_PROBLEMS, 1);
    dir = join(work, 'mate-in-one');
    execFileSync('mkdir', ['-p', dir]);
    writeFileSync(join(dir, 'mate1.txt'), generated.source);
    execFileSync(python, [join(root, 'tools/make_dia.py'), join(dir, 'mate1.txt'), join(dir, 'mate1')], { stdio: 'ignore' });
    convert(dir, 'mate1', STANDARD);
    const expected = expectedFromSample(generated.source).map((e, i) => ({ ...e, usi: generated.problems[i].usi }));
    results = checkStandardFolder(dir, expected);
  });

  test('every .KI2 file: both readers read the mate found by search, legal, marked ▲, and mate', () => {
    assert.equal(results.length, MATE_IN_ONE_PROBLEMS);
    assert.equal(failuresText(results), '');
  });

  test('the set needs direction words, 打 and both forms of promotion', () => {
    const solutions = generated.problems.map((p) => p.text).join('\n');
    for (const word of ['合', '成']) assert.ok(solutions.includes(word), `no solution uses ${word}`);
    const text = shiftJisFiles(dir);
    for (const word of ['右', '左', '上', '引', '打', '不成', '成']) assert.ok(text.includes(word), `no move line holds ${word}`);
  });
});

describe('wrong --standard files are caught', () => {
  const dir = join(fixtures, 'standard');
  const spec = JSON.parse(readFileSync(join(dir, 'expected.json'), 'utf8'));
  const expected = { position: positionFromSfen(spec.position), moves: spec.solution.length, mateClaimed: true, usi: spec.solution };
  for (const [name, f] of Object.entries(spec.files)) {
    test(name, () => {
      const result = checkStandardFile(readFileSync(join(dir, name)), name, expected);
      const kinds = [...new Set(result.failures.map((x) => x.kind))].sort();
      assert.deepEqual(kinds, [...f.caught].sort(), JSON.stringify(result.failures, null, 1));
      if (f.message) assert.ok(result.failures.some((x) => new RegExp(f.message).test(x.message)), `no failure matches /${f.message}/: ${JSON.stringify(result.failures)}`);
    });
  }
});

// --check: every problem the check calls sound ("検査 0001：正しい手順です（3手詰）",
// notes in parentheses or not) is read from the file the run wrote and
// confirmed by the readers (verdicts.mjs). Each database is checked in a fresh
// folder with each of these option sets.
const CHECK_RUNS = [['--check'], ['--check', '--exact'], ['--check', '--standard', '--exact']];

// The runs of one database, made once per option set.
function checkRuns(files) {
  const runs = new Map();
  return (options) => {
    const key = options.join(' ');
    if (!runs.has(key)) runs.set(key, runCheck(ranzo32, work, files(), options));
    return runs.get(key);
  };
}

function soundConfirmed(run, expected) {
  assert.deepEqual(run.errors, []);
  assert.deepEqual([...run.verdicts.keys()], expected.map((e) => e.number), `one verdict per problem, in order (${run.status})`);
  const sound = [...run.verdicts.values()].filter((v) => v.sound);
  assert.ok(sound.length > 0, 'no problem called sound');
  assert.equal(unconfirmed(run, expected).join('\n'), '');
}

describe('--check, check cases: every sound verdict confirmed by the readers', () => {
  const dir = join(root, 'tests/fixtures/check_cases');
  const run = checkRuns(() => [join(dir, 'dev.dia'), join(dir, 'dev.tjn')]);
  const expected = expectedFromDia(readFileSync(join(dir, 'dev.dia')));

  for (const options of CHECK_RUNS) {
    test(options.join(' '), () => {
      assert.equal(expected.length, 12);
      soundConfirmed(run(options), expected);
    });
  }

  // What the folder's README asks of the check: [problem, called sound or
  // not (null: either), a text its verdict line must hold, why].
  test('--check: the verdicts the cases call for', () => {
    const cases = [
      [1, null, '（変換した手が手順と違います：3手目', 'the 3rd move written, ▲同飛, is not the source\'s 同飛成'],
      [2, true, '', 'a control'],
      [3, false, '', '▲21歩: a pawn that must promote'],
      [4, true, '', 'a control'],
      [5, false, '', '▲52銀成上: 成 before 上'],
      [6, false, '', '▲52銀成引: 成 before 引'],
      [7, false, '', '▲52銀行成: 行 is no KI2 word'],
      [8, false, '', '▲52銀不成右: 不成 before 右'],
      [9, true, '', 'a control'],
      [11, false, '', 'まで5手詰 behind 3 moves'],
      [12, false, '：局面が正しくありません', 'no defender king'],
    ];
    const { verdicts } = run(['--check']);
    const wrong = cases
      .filter(([n, sound, text]) => !verdicts.has(n) || (sound !== null && verdicts.get(n).sound !== sound) || !verdicts.get(n).line.includes(text))
      .map(([n, sound, text, why]) => {
        const wanted = [sound === null ? '' : sound ? 'sound' : 'not sound', text ? `holding '${text}'` : ''].filter(Boolean).join(', ');
        return `problem ${n} (${why}): '${verdicts.get(n)?.line}', wanted ${wanted}`;
      });
    assert.equal(wrong.join('\n'), '');
  });
});

describe('--check, sample database: every sound verdict confirmed by the readers', () => {
  const expected = expectedFromSample(readFileSync(join(root, 'examples/sample.txt'), 'utf8'));
  const run = checkRuns(() => {
    const dir = join(work, 'check-sample');
    execFileSync('mkdir', ['-p', dir]);
    execFileSync(python, [join(root, 'tools/make_dia.py'), join(root, 'examples/sample.txt'), join(dir, 'tsume')], { stdio: 'ignore' });
    return [join(dir, 'tsume.dia'), join(dir, 'tsume.tjn')];
  });
  for (const options of CHECK_RUNS) {
    test(options.join(' '), () => {
      soundConfirmed(run(options), expected);
    });
  }
});

describe('--check, generated problems with damaged solutions: every sound verdict confirmed by the readers', () => {
  let generated;
  let expected;
  const run = checkRuns(() => {
    const dir = join(work, 'check-damaged');
    execFileSync('mkdir', ['-p', dir]);
    writeFileSync(join(dir, 'damaged.txt'), generated.source);
    execFileSync(python, [join(root, 'tools/make_dia.py'), join(dir, 'damaged.txt'), join(dir, 'dmg')], { stdio: 'ignore' });
    return [join(dir, 'dmg.dia'), join(dir, 'dmg.tjn')];
  });
  before(() => {
    generated = generateDamaged(generateMateInOne(MATE_IN_ONE_PROBLEMS, 1), 2);
    expected = expectedFromSample(generated.source);
  });

  test('the set holds every kind of problem, real and damaged', () => {
    const counts = Object.fromEntries(Object.keys(KINDS).map((k) => [k, generated.problems.filter((p) => p.kind === k).length]));
    for (const [kind, n] of Object.entries(counts)) assert.ok(n >= 8, `${kind}: ${n} problems`);
    assert.ok(generated.problems.length >= 250, `${generated.problems.length} problems`);
    const split = generated.problems.filter((p) => p.lines.length === 2);
    assert.ok(split.length > 0 && split.every((p) => p.lines[0].endsWith('/') && p.lines[1].startsWith('同')));
    assert.ok(split.some((p) => /^同[飛角歩]まで/.test(p.lines[1])), 'no second line leaves a promotion to the old rule');
  });

  for (const options of CHECK_RUNS) {
    test(options.join(' '), (t) => {
      const r = run(options);
      const byKind = Object.fromEntries(Object.keys(KINDS).map((k) => [k, { sound: 0, not: 0 }]));
      for (const v of r.verdicts.values()) {
        const problem = generated.problems[v.number - 1];
        if (problem) byKind[problem.kind][v.sound ? 'sound' : 'not']++;
      }
      t.diagnostic(Object.entries(byKind).map(([k, c]) => `${k}: ${c.sound} sound, ${c.not} not`).join('; '));
      soundConfirmed(r, expected);
      assert.ok(Object.values(byKind).some((c) => c.not > 0), 'no problem called unsound');
    });
  }
});
