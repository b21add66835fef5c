// The page of --html in headless Chromium (puppeteer-core):
//
//   RANZO32=build/release/ranzo32 node --test tests/browser/page.test.mjs
//
// CHROMIUM names the browser (default: chromium on the PATH); PYTHON the
// Python 3 interpreter that builds the sample database; ARTIFACTS the folder
// of the screenshot (default build/artifacts). Positions and moves are
// checked against tsshogi, which reads data-sfen and the problem files on
// its own.

import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';
import { Color, Move, PieceType, Position, Square, handPieceTypes, importKI2 } from 'tsshogi';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const ranzo32 = process.env.RANZO32;
const python = process.env.PYTHON || 'python3';
const artifacts = process.env.ARTIFACTS || join(root, 'build/artifacts');
const LARGE = 10000;

const KANJI = {
  歩: PieceType.PAWN, 香: PieceType.LANCE, 桂: PieceType.KNIGHT, 銀: PieceType.SILVER, 金: PieceType.GOLD,
  角: PieceType.BISHOP, 飛: PieceType.ROOK, 玉: PieceType.KING, と: PieceType.PROM_PAWN, 杏: PieceType.PROM_LANCE,
  圭: PieceType.PROM_KNIGHT, 全: PieceType.PROM_SILVER, 馬: PieceType.HORSE, 龍: PieceType.DRAGON,
};
const NUMERALS = ['', '一', '二', '三', '四', '五', '六', '七', '八', '九', '十'];

// 三 → 3, 十八 → 18, nothing → 1.
function numeral(text) {
  if (text === '') return 1;
  if (/^[0-9]+$/.test(text)) return Number(text);
  if (text.startsWith('十')) return 10 + (text.length > 1 ? NUMERALS.indexOf(text.slice(1)) : 0);
  return NUMERALS.indexOf(text);
}

function convert(dir, name, options) {
  execFileSync(resolve(ranzo32), [...options, name], { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
}

// The sample's records and solution lines again and again, renumbered.
function replicate(source, target, problems) {
  const dia = readFileSync(`${source}.dia`);
  const lines = readFileSync(`${source}.tjn`, 'latin1').split('\n').filter((l) => l.trim());
  const count = dia.length / 330;
  const records = [];
  const solutions = [];
  for (let r = 0; r < problems / count; r += 1) {
    records.push(dia);
    for (const line of lines) {
      const space = line.indexOf(' ');
      solutions.push(`${Number(line.slice(0, space)) + r * count}${line.slice(space)}\n`);
    }
  }
  writeFileSync(`${target}.dia`, Buffer.concat(records));
  writeFileSync(`${target}.tjn`, Buffer.from(solutions.join(''), 'latin1'));
}

// The sample's problems as examples/sample.txt gives them: title, author, 手数.
function sampleProblems() {
  const problems = [];
  let current = null;
  for (const line of readFileSync(join(root, 'examples/sample.txt'), 'utf8').split('\n')) {
    if (line === 'problem') problems.push((current = { title: '', author: '', moves: 0 }));
    const m = /^(title|author|moves): (.*)$/.exec(line);
    if (m && current) current[m[1]] = m[1] === 'moves' ? Number(m[2]) : m[2];
  }
  return problems;
}

// What the diagram of an article shows, read from its drawing: every piece
// by the square its glyph lies on (rotated: the defender's), and both hands.
function readDiagram(id) {
  const svg = document.getElementById(id).querySelector('.d svg');
  if (!svg) return null;
  const grid = svg.querySelector('rect.g').getBoundingClientRect();
  const cell = grid.width / 9;
  const at = (box) => {
    const file = 9 - Math.floor((box.x + box.width / 2 - grid.x) / cell);
    const rank = 1 + Math.floor((box.y + box.height / 2 - grid.y) / cell);
    return [file, rank];
  };
  const pieces = [];
  for (const t of svg.querySelectorAll('text:not(.n):not(.h)')) {
    const [file, rank] = at(t.getBoundingClientRect());
    pieces.push({ file, rank, name: t.textContent, rotated: /rotate\(180/.test(t.getAttribute('transform') || '') });
  }
  const hands = [...svg.querySelectorAll('text.h')].map((t) => t.textContent);
  const marked = svg.querySelector('rect.l');
  return { pieces, hands, last: marked ? at(marked.getBoundingClientRect()) : null };
}

// The differences between a diagram and a tsshogi position, square by square
// and piece by piece in hand.
function differences(diagram, position) {
  const found = [];
  const shown = new Map();
  for (const p of diagram.pieces) {
    const key = `${p.file}${p.rank}`;
    if (shown.has(key)) found.push(`two pieces drawn on ${key}`);
    shown.set(key, p);
  }
  for (let file = 1; file <= 9; file += 1) {
    for (let rank = 1; rank <= 9; rank += 1) {
      const piece = position.board.at(new Square(file, rank));
      const drawn = shown.get(`${file}${rank}`);
      const want = piece ? `${piece.color === Color.WHITE ? 'v' : ''}${piece.type}` : 'empty';
      const got = drawn ? `${drawn.rotated ? 'v' : ''}${KANJI[drawn.name] || drawn.name}` : 'empty';
      if (want !== got) found.push(`${file}${rank}: ${got}, expected ${want}`);
    }
  }
  for (const [mark, color] of [['△', Color.WHITE], ['▲', Color.BLACK]]) {
    const text = diagram.hands.find((h) => h.startsWith(mark));
    if (!text) {
      found.push(`no hand of ${mark}`);
      continue;
    }
    const counts = {};
    for (const item of text.replace(/^.持駒\s*/, '').split(/\s+/)) {
      if (item && item !== 'なし') counts[KANJI[item[0]]] = numeral(item.slice(1));
    }
    for (const type of handPieceTypes) {
      const want = position.hand(color).count(type);
      if ((counts[type] || 0) !== want) found.push(`${mark} hand ${type}: ${counts[type] || 0}, expected ${want}`);
    }
  }
  return found;
}

function positionOf(sfen) {
  const position = Position.newBySFEN(sfen);
  assert.ok(position, `tsshogi reads the SFEN ${sfen}`);
  return position;
}

// Two problems of many moves (the rook and the king walk to and fro), after the sample's.
const SHUFFLE = '98飛52玉99飛51玉';
function longProblem(moves) {
  const board = ['| ・ ・ ・ ・v玉 ・ ・ ・ ・|', ...Array(7).fill('| ・ ・ ・ ・ ・ ・ ・ ・ ・|'), '| 飛 ・ ・ ・ ・ ・ ・ ・ ・|'];
  return ['problem', `title: 往復${moves}`, `moves: ${moves}`, 'board:', ...board,
    `solution: ${SHUFFLE.repeat(Math.floor(moves / 4))}${moves % 4 ? '98飛52玉' : ''}まで${moves}手詰`,
    'end', ''].join('\n');
}
const LONG = [26, 120];

let work;
let browser;
let sample;  // the sample converted with --html --check --exact
let solved;  // the sample and the long problems converted with --html --solve
let solvedConsole;  // its console, as text
before(async () => {
  assert.ok(ranzo32, 'RANZO32 names the built converter');
  work = mkdtempSync(join(tmpdir(), 'ranzo-browser-'));
  sample = join(work, 'sample');
  mkdirSync(sample);
  execFileSync(python, [join(root, 'tools/make_dia.py'), join(root, 'examples/sample.txt'), join(sample, 'tsume')],
    { stdio: 'ignore' });
  convert(sample, 'tsume', ['--html', '--check', '--exact']);
  solved = join(work, 'solved');
  mkdirSync(solved);
  writeFileSync(join(solved, 'source.txt'), readFileSync(join(root, 'examples/sample.txt'), 'utf8') + '\n' +
    LONG.map(longProblem).join('\n'));
  execFileSync(python, [join(root, 'tools/make_dia.py'), join(solved, 'source.txt'), join(solved, 'tsume')],
    { stdio: 'ignore' });
  // Exit 1: the long problems are no mates.
  const run = spawnSync(resolve(ranzo32), ['--html', '--solve', 'tsume'], { cwd: solved, stdio: ['ignore', 'pipe', 'inherit'] });
  assert.equal(run.status, 1, 'the solver finds the long problems unsound');
  solvedConsole = new TextDecoder('shift_jis').decode(run.stdout);
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || 'chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--allow-file-access-from-files'],
  });
});
after(async () => {
  if (browser) await browser.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

// A page of the browser with every console error and uncaught exception kept.
async function open(url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 900 });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));
  await page.goto(url, { waitUntil: 'load' });
  return { page, errors };
}

const sampleUrl = () => pathToFileURL(join(sample, 'tsume.html')).href;

// Scrolls the article into view and waits for its diagram.
async function diagramOf(page, id) {
  await page.evaluate((i) => document.getElementById(i).scrollIntoView(), id);
  await page.waitForSelector(`#${id} .d svg`);
  return page.evaluate(readDiagram, id);
}

describe('the sample page', () => {
  const problems = sampleProblems();

  test('loads without a console error, one article per problem, nothing fetched', async () => {
    const { page, errors } = await open(sampleUrl());
    const ids = await page.$$eval('main article', (as) => as.map((a) => a.id));
    assert.deepEqual(ids, problems.map((_, i) => `p${String(i + 1).padStart(4, '0')}`));
    const external = await page.$$eval('[src], link[href]', (es) => es.map((e) => e.outerHTML));
    assert.deepEqual(external, []);
    assert.equal(await page.$eval('#count', (o) => o.textContent), `${problems.length}題`);
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('every data-sfen is the position tsshogi reads from the problem file, and every board shows it', async () => {
    const { page, errors } = await open(sampleUrl());
    const articles = await page.$$eval('main article', (as) => as.map((a) => ({ id: a.id, sfen: a.dataset.sfen })));
    for (const { id, sfen } of articles) {
      const file = readFileSync(join(sample, `tsume${id.slice(1)}.KI2`));
      const record = importKI2(new TextDecoder('shift_jis').decode(file));
      assert.ok(!(record instanceof Error), `${id}: tsshogi reads its file`);
      assert.equal(positionOf(sfen).sfen, record.initialPosition.sfen, `${id}: data-sfen`);
      const diagram = await diagramOf(page, id);
      assert.deepEqual(differences(diagram, positionOf(sfen)), [], `${id}: the diagram`);
      assert.equal(diagram.last, null, `${id}: no move marked before the first`);
      const label = await page.$eval(`#${id} .d`, (d) => d.getAttribute('aria-label'));
      assert.match(label, /^玉方 .*持駒 .*攻方 .*持駒/, `${id}: the diagram's text alternative`);
    }
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('stepping through each solution reaches the final position of its moves', async () => {
    const { page, errors } = await open(sampleUrl());
    const articles = await page.$$eval('main article', (as) =>
      as.map((a) => ({ id: a.id, sfen: a.dataset.sfen, moves: a.dataset.moves })));
    for (const { id, sfen, moves } of articles) {
      // The page's moves are those tsshogi reads from the file --exact wrote.
      const file = readFileSync(join(sample, `tsume${id.slice(1)}.KI2`));
      const record = importKI2(new TextDecoder('shift_jis').decode(file));
      const read = record.moves.slice(1).filter((n) => n.move instanceof Move).map((n) => n.move.usi);
      assert.deepEqual(moves.split(' '), read, `${id}: data-moves`);
      const positions = [positionOf(sfen)];
      for (const usi of read) {
        const position = positions.at(-1).clone();
        const move = position.createMoveByUSI(usi);
        assert.ok(move && position.doMove(move), `${id}: ${usi} is legal for tsshogi`);
        positions.push(position);
      }

      await diagramOf(page, id);
      await page.click(`#${id} summary`);
      await page.waitForSelector(`#${id} .ctl button[aria-label="一手進む"]`);
      for (let step = 1; step <= read.length; step += 1) {
        await page.click(`#${id} .ctl button[aria-label="一手進む"]`);
        const diagram = await page.evaluate(readDiagram, id);
        assert.deepEqual(differences(diagram, positions[step]), [], `${id}: after move ${step}`);
        const to = read[step - 1].slice(2, 4);
        assert.deepEqual(diagram.last, [Number(to[0]), to.charCodeAt(1) - 96], `${id}: move ${step} marked`);
        const current = await page.$eval(`#${id} .m li[aria-current="step"]`, (li) =>
          [...li.parentNode.children].indexOf(li) + 1);
        assert.equal(current, step, `${id}: move ${step} is the current one of the list`);
      }
      // One more step stays at the end; the arrow keys step back.
      await page.click(`#${id} .ctl button[aria-label="一手進む"]`);
      assert.deepEqual(differences(await page.evaluate(readDiagram, id), positions.at(-1)), [], `${id}: past the end`);
      await page.keyboard.press('ArrowLeft');
      assert.deepEqual(differences(await page.evaluate(readDiagram, id), positions.at(-2)), [], `${id}: ← steps back`);
      await page.keyboard.press('Home');
      assert.deepEqual(differences(await page.evaluate(readDiagram, id), positions[0]), [], `${id}: Home`);
      await page.keyboard.press('End');
      assert.deepEqual(differences(await page.evaluate(readDiagram, id), positions.at(-1)), [], `${id}: End`);
    }
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('the filter shows exactly the problems whose number, title or author hold every word, of the length chosen', async () => {
    const { page, errors } = await open(sampleUrl());
    const number = (i) => String(i + 1).padStart(4, '0');
    const cases = [
      ['頭金', ''], ['佐藤', ''], ['0012', ''], ['001', ''], ['', '3'], ['作品', '5'], ['詰 金', ''],
      ['見つからない', ''], ['', ''],
    ];
    for (const [query, length] of cases) {
      await page.$eval('#q', (q, v) => { q.value = v; q.dispatchEvent(new Event('input')); }, query);
      await page.select('#len', length);
      const shown = await page.$$eval('main article', (as) => as.filter((a) => !a.hidden && a.offsetParent !== null)
        .map((a) => a.id));
      const words = query.split(' ').filter(Boolean);
      const expected = problems
        .map((p, i) => ({ ...p, id: `p${number(i)}`, text: `${number(i)} ${p.title} ${p.author}` }))
        .filter((p) => words.every((w) => p.text.includes(w)) && (length === '' || p.moves === Number(length)))
        .map((p) => p.id);
      assert.deepEqual(shown, expected, `query "${query}", 手数 "${length}"`);
      assert.equal(await page.$eval('#count', (o) => o.textContent),
        query || length ? `${expected.length} / ${problems.length}題` : `${problems.length} / ${problems.length}題`);
    }
    assert.ok(problems.filter((p) => p.moves === 3).length > 1, 'the sample has several 3-move problems');
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('#0012 shows problem 12; a link to a problem the filter hides clears the filter', async () => {
    const { page, errors } = await open(`${sampleUrl()}#0012`);
    const inView = (id) => page.$eval(`#${id}`, (a) => {
      const r = a.getBoundingClientRect();
      return !a.hidden && r.top >= 0 && r.top < innerHeight && a.classList.contains('t');
    });
    assert.ok(await inView('p0012'), 'problem 12 in view and marked');
    await page.waitForSelector('#p0012 .d svg');
    await page.$eval('#q', (q) => { q.value = '頭金'; q.dispatchEvent(new Event('input')); });
    assert.ok(await page.evaluate(() => { const a = document.getElementById('p0016'); return !a || a.hidden; }),
      'the filter hides problem 16');
    await page.evaluate(() => { location.hash = '#0016'; });
    await page.waitForFunction(() => !document.getElementById('p0016').hidden);
    // The scroll to it may land a frame after it is shown.
    await page.waitForFunction(() => {
      const a = document.getElementById('p0016');
      const r = a.getBoundingClientRect();
      return r.top >= 0 && r.top < innerHeight && a.classList.contains('t');
    }, { timeout: 5000 }).catch(() => {});
    assert.ok(await inView('p0016'), 'problem 16 in view and marked');
    assert.equal(await page.$eval('#q', (q) => q.value), '');
    // Its own link, as a reader copies it.
    const href = await page.$eval('#p0003 h2 a', (a) => a.getAttribute('href'));
    assert.equal(href, '#0003');
    await page.$eval('#p0003 h2 a', (a) => a.click());  // not page.click: the sticky header may lie over it
    await page.waitForFunction(() => document.getElementById('p0003').classList.contains('t'));
    assert.ok(await inView('p0003'), 'problem 3 in view after its link');
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('print shows every diagram and no control', async () => {
    const { page, errors } = await open(sampleUrl());
    await page.click('#p0001 summary');
    await page.emulateMediaType('print');
    await page.evaluate(() => dispatchEvent(new Event('beforeprint')));
    const drawn = await page.$$eval('main article .d svg', (s) => s.length);
    assert.equal(drawn, problems.length);
    const visible = await page.$$eval('header, .ctl, button', (es) => es.filter((e) => e.offsetParent !== null).length);
    assert.equal(visible, 0);
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('a screenshot of one problem, stepped to its second move', async () => {
    const { page, errors } = await open(`${sampleUrl()}#0005`);
    await diagramOf(page, 'p0005');
    await page.click('#p0005 summary');
    await page.waitForSelector('#p0005 .ctl button[aria-label="一手進む"]');
    for (let i = 0; i < 2; i += 1) await page.click('#p0005 .ctl button[aria-label="一手進む"]');
    mkdirSync(artifacts, { recursive: true });
    const path = join(artifacts, 'page.png');
    await (await page.$('#p0005')).screenshot({ path });
    assert.ok(statSync(path).size > 10000, `${path} holds a picture`);
    console.log(`screenshot: ${path}`);
    await page.close();
    assert.deepEqual(errors, []);
  });
});

// "▲21角成 ▽同玉" as the page writes it: "▲２一角成 △同玉".
const WIDE = ['', '１', '２', '３', '４', '５', '６', '７', '８', '９'];
const inPageNotation = (text) => text.replace(/▽/g, '△')
  .replace(/([▲△])([1-9])([1-9])/g, (_, mark, f, r) => mark + WIDE[f] + NUMERALS[r]);

// The solver's console line of each problem: number → what follows "：".
function solverLines(text = solvedConsole) {
  const lines = new Map();
  for (const m of text.matchAll(/^解図 (\d+)：(.*)$/gm)) lines.set(`p${m[1]}`, m[2]);
  return lines;
}

// The code of a solver's line: "5手詰　完全　▲…" → 完全.
const codeOf = (line) => line.replace(/^\d+手詰　/, '').split(/[（　]/)[0];

describe('the solved page', () => {
  const solvedUrl = () => pathToFileURL(join(solved, 'tsume.html')).href;
  const sourceProblems = () => {
    const problems = [];
    for (const line of readFileSync(join(solved, 'source.txt'), 'utf8').split('\n')) {
      if (line === 'problem') problems.push({ magazine: '', year: '' });
      const m = /^(magazine|date): (.*)$/.exec(line);
      if (m) problems.at(-1)[m[1] === 'date' ? 'year' : 'magazine'] = m[1] === 'date' ? m[2].slice(0, 4) : m[2];
    }
    return problems;
  };
  const allShown = (page) => page.$$eval('main article', (as) => as.map((a) => a.id));

  test("the card shows each verdict's code, the solution alone its moves, in the move list's notation", async () => {
    const { page, errors } = await open(solvedUrl());
    const lines = solverLines();
    assert.equal(lines.size, 20 + LONG.length);
    const codes = new Set([...lines.values()].map(codeOf));
    assert.ok(codes.size > 1, `more than one verdict: ${[...codes]}`);
    for (const [id, line] of lines) {
      const card = await page.$$eval(`#${id} > p.v`, (ps) => ps.map((p) => p.textContent));
      const head = line.split(/[（▲▽△]/)[0].replace(/　+$/, '');
      assert.deepEqual(card, [`解図：${head}`], `${id}: the card`);
      assert.ok(head.includes(codeOf(line)) && codeOf(line) !== '', `${id}: the code ${codeOf(line)} on the card`);
      // No move on the card, nor anything of the solution part while it is closed.
      const plain = await page.$eval(`#${id}`, (a) => [...a.children].filter((e) => !e.matches('.d')).map((e) => e.innerText).join(''));
      assert.doesNotMatch(plain, /[▲△▽]/, `${id}: no move in plain view`);
      const inside = await page.$$eval(`#${id} details .v`, (ps) => ps.map((p) => p.textContent));
      if (line !== head) assert.deepEqual(inside, [`解図：${inPageNotation(line)}`], `${id}: the whole verdict inside`);
      // Where the solver's line is the record's, the two read alike.
      const listed = await page.$$eval(`#${id} .m li`, (lis) => lis.map((li) => li.lastChild.textContent));
      const main = (line.split('　')[2] || '').split(' ').filter((t) => /^[▲▽]/.test(t)).map(inPageNotation);
      if (main.length === listed.length && main.length > 0) assert.deepEqual(main, listed, `${id}: one notation`);
      assert.doesNotMatch(inside.join(''), /[1-9][1-9]|▽/, `${id}: squares as the list writes them`);
    }
    assert.ok([...lines.keys()].some((id) => /▲/.test(lines.get(id))), 'some verdict has a main line');
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('a list of any length lays out without overlap, at desktop and phone widths', async () => {
    for (const width of [1200, 360]) {
      const { page, errors } = await open(solvedUrl());
      await page.setViewport({ width, height: 800 });
      for (const [k, moves] of LONG.entries()) {
        const id = `p${String(21 + k).padStart(4, '0')}`;
        await diagramOf(page, id);
        await page.$eval(`#${id} summary`, (s) => s.click());
        const boxes = await page.$$eval(`#${id} .m li`, (lis) => lis.map((li) => {
          const r = li.getBoundingClientRect();
          const n = li.querySelector('.k').getBoundingClientRect();
          const list = li.parentNode.getBoundingClientRect();
          return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, number: li.querySelector('.k').textContent,
            numberLeft: n.left, listLeft: list.left, listRight: list.right, overflow: li.scrollWidth > li.clientWidth + 1,
            text: li.lastChild.textContent };
        }));
        assert.equal(boxes.length, moves, `${id} at ${width}: every move listed`);
        boxes.forEach((b, i) => {
          assert.equal(b.number, String(i + 1), `${id} at ${width}: move ${i + 1} numbered`);
          assert.ok(b.numberLeft >= b.listLeft - 0.5 && b.right <= b.listRight + 0.5 && !b.overflow,
            `${id} at ${width}: move ${i + 1} inside the list ${JSON.stringify(b)}`);
          assert.equal(b.text, i % 4 === 0 ? '▲９八飛' : i % 4 === 1 ? '△５二玉' : i % 4 === 2 ? '▲９九飛' : '△５一玉');
          for (const c of boxes.slice(0, i)) {
            const apart = c.right <= b.left + 0.5 || b.right <= c.left + 0.5 || c.bottom <= b.top + 0.5 || b.bottom <= c.top + 0.5;
            assert.ok(apart, `${id} at ${width}: moves ${boxes.indexOf(c) + 1} and ${i + 1} overlap`);
          }
        });
        // The last move steps the board to the end.
        await page.$eval(`#${id} .m li:last-child`, (li) => li.click());
        assert.equal(await page.$eval(`#${id} .ctl output`, (o) => o.textContent), `${moves} / ${moves}手`);
      }
      await page.close();
      assert.deepEqual(errors, []);
    }
  });

  test('without a solution file the solver\'s line is still kept behind 手順, and no 手順なし is said', async () => {
    const dir = join(work, 'unsolved');
    mkdirSync(dir);
    writeFileSync(join(dir, 'tsume.dia'), readFileSync(join(solved, 'tsume.dia')));
    const run = spawnSync(resolve(ranzo32), ['--html', '--solve', 'tsume'], { cwd: dir, stdio: ['ignore', 'pipe', 'inherit'] });
    const lines = solverLines(new TextDecoder('shift_jis').decode(run.stdout));
    assert.equal(lines.size, 20 + LONG.length);
    const { page, errors } = await open(pathToFileURL(join(dir, 'tsume.html')).href);
    const seen = await page.$$eval('main article', (as) => as.map((a) => ({
      id: a.id,
      card: [...a.querySelectorAll(':scope > p')].map((p) => p.textContent),
      inside: [...a.querySelectorAll('details > *:not(summary)')].map((e) => e.textContent),
      list: a.querySelectorAll('.m').length,
    })));
    assert.equal(seen.length, 20 + LONG.length);
    for (const [id, line] of lines) {
      const a = seen.find((x) => x.id === id);
      assert.ok(a.card.length === 1 && !a.card[0].includes('手順なし') && !/[▲△▽]/.test(a.card[0]), `${id}: ${a.card}`);
      assert.equal(a.list, 0, `${id}: no move list without solution lines`);
      if (/▲/.test(line)) assert.deepEqual(a.inside, [`解図：${inPageNotation(line)}`], `${id}: the line inside`);
    }
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('copy SFEN puts the problem\'s position, as tsshogi reads its file, on the clipboard', async () => {
    const { page, errors } = await open(solvedUrl());
    await page.evaluate(() => {
      window.copied = [];
      navigator.clipboard.writeText = async (text) => { window.copied.push(text); };
    });
    for (const id of ['p0001', 'p0012', 'p0021']) {
      await diagramOf(page, id);
      await page.$eval(`#${id} button.sfen`, (b) => b.click());
      await page.waitForFunction(() => window.copied.length > 0);
      const [copied] = await page.evaluate(() => window.copied.splice(0));
      const file = readFileSync(join(solved, `tsume${id.slice(1)}.KI2`));
      const record = importKI2(new TextDecoder('shift_jis').decode(file));
      assert.equal(positionOf(copied).sfen, record.initialPosition.sfen, `${id}: the SFEN copied`);
      assert.match(await page.$eval(`#${id} button.sfen`, (b) => b.textContent), /コピーしました/);
    }
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('the filters by verdict, year and magazine show exactly the problems that have it', async () => {
    const { page, errors } = await open(solvedUrl());
    const lines = solverLines();
    const source = sourceProblems();
    const id = (i) => `p${String(i + 1).padStart(4, '0')}`;
    const cases = [];
    for (const code of new Set([...lines.values()].map(codeOf))) {
      cases.push(['verdict', `解図 ${code}`, source.map((_, i) => id(i)).filter((p) => codeOf(lines.get(p)) === code)]);
    }
    for (const year of new Set(source.map((p) => p.year).filter(Boolean))) {
      cases.push(['year', year, source.map((p, i) => [p, id(i)]).filter(([p]) => p.year === year).map(([, p]) => p)]);
    }
    for (const magazine of new Set(source.map((p) => p.magazine).filter(Boolean))) {
      cases.push(['magazine', magazine,
        source.map((p, i) => [p, id(i)]).filter(([p]) => p.magazine === magazine).map(([, p]) => p)]);
    }
    assert.ok(cases.filter(([, , ids]) => ids.length > 1).length > 2, 'some filters let several problems through');
    for (const [select, value, expected] of cases) {
      await page.select(`#${select}`, value);
      assert.deepEqual(await allShown(page), expected, `${select} ${value}`);
      assert.equal(await page.$eval('#count', (o) => o.textContent), `${expected.length} / ${source.length}題`);
      await page.select(`#${select}`, '');
    }
    // Two at once: both must hold.
    const [, year, ofYear] = cases.find(([s]) => s === 'year');
    await page.select('#year', year);
    await page.select('#verdict', '解図 完全');
    assert.deepEqual(await allShown(page), ofYear.filter((p) => codeOf(lines.get(p)) === '完全'));
    await page.close();
    assert.deepEqual(errors, []);
  });

  test('print: several problems a page, boards whole, no control, the answers as the checkbox says', async () => {
    for (const answers of [false, true]) {
      const { page, errors } = await open(solvedUrl());
      await page.$eval('#p0005 summary', (s) => s.click());  // one solution open on the screen
      if (answers) await page.click('#answers');
      await page.emulateMediaType('print');
      await page.evaluate(() => dispatchEvent(new Event('beforeprint')));
      const seen = await page.$$eval('main article', (as) => as.map((a) => ({
        id: a.id,
        drawn: a.querySelector('.d svg') !== null,
        moves: [...a.querySelectorAll('.m li, details .v')].filter((e) => e.getClientRects().length > 0).length,
        atomic: getComputedStyle(a).display === 'inline-block',
        top: a.getBoundingClientRect().top,
      })));
      assert.equal(seen.length, 20 + LONG.length);
      for (const a of seen) {
        assert.ok(a.drawn && a.atomic, `${a.id}: drawn, and laid out whole`);
        assert.equal(a.moves > 0, answers, `${a.id}: the answers ${answers ? '' : 'not '}printed`);
      }
      const rows = new Set(seen.map((a) => Math.round(a.top))).size;
      assert.ok(rows * 2 <= seen.length, `several problems a row (${rows} rows)`);
      const visible = await page.$$eval('header, .ctl, button', (es) => es.filter((e) => e.getClientRects().length > 0).length);
      assert.equal(visible, 0);
      if (!answers) {
        const pdf = Buffer.from(await page.pdf({ format: 'A4' })).toString('latin1');
        const pages = (pdf.match(/\/Type\s*\/Page[^s]/g) || []).length;
        console.log(`print without answers: ${seen.length} problems on ${pages} A4 pages`);
        assert.ok(pages > 0 && pages * 4 <= seen.length, `${pages} pages for ${seen.length} problems`);
      }
      await page.evaluate(() => dispatchEvent(new Event('afterprint')));
      assert.equal(await page.$$eval('details[open]', (ds) => ds.map((d) => d.closest('article').id).join()), 'p0005',
        'after print the solutions are as they were');
      await page.close();
      assert.deepEqual(errors, []);
    }
  });
});

describe(`${LARGE.toLocaleString('en')} problems`, () => {
  test('stay under 2 KB a problem and open (the time is printed, not judged)', async () => {
    const dir = join(work, 'large');
    mkdirSync(dir);
    replicate(join(sample, 'tsume'), join(dir, 'big'), LARGE);
    convert(dir, 'big', ['--html', '--check']);
    const size = statSync(join(dir, 'big.html')).size;
    console.log(`${LARGE} problems: page of ${size} bytes, ${(size / LARGE).toFixed(0)} bytes a problem`);
    assert.ok(size / LARGE < 2048, `${size / LARGE} bytes a problem`);

    const url = pathToFileURL(join(dir, 'big.html')).href;
    const start = Date.now();
    const { page, errors } = await open(url);
    await page.waitForSelector('#p0001 .d svg');
    const opened = Date.now() - start;
    const timing = await page.evaluate(() => {
      const n = performance.getEntriesByType('navigation')[0];
      return { domContentLoaded: Math.round(n.domContentLoadedEventEnd), load: Math.round(n.loadEventEnd) };
    });
    const drawn = await page.$$eval('.d svg', (s) => s.length);
    console.log(`${LARGE} problems: open to the first diagram ${opened} ms (DOMContentLoaded ${timing.domContentLoaded} ms,` +
      ` load ${timing.load} ms), ${drawn} diagrams drawn`);
    assert.ok(drawn < 200, `only what is near the screen is drawn (${drawn})`);
    // Only the problems near the screen are built: fewer elements than problems.
    const elements = await page.evaluate(() => document.getElementsByTagName('*').length);
    console.log(`${LARGE} problems: ${elements} elements`);
    assert.ok(elements < LARGE, `${elements} elements`);

    const filtered = await page.evaluate(() => {
      const q = document.getElementById('q');
      const start = performance.now();
      q.value = '頭金';
      q.dispatchEvent(new Event('input'));
      const done = performance.now();
      document.body.getBoundingClientRect();  // the layout it causes
      return { filter: Math.round(done - start), layout: Math.round(performance.now() - done) };
    });
    console.log(`${LARGE} problems: filtered in ${filtered.filter} ms, laid out again in ${filtered.layout} ms`);
    // Only the problems near the screen are built: the count says how many the filter let through.
    const expected = LARGE / 20 * sampleProblems().filter((p) => p.title.includes('頭金')).length;
    assert.equal(await page.$eval('#count', (o) => o.textContent), `${expected} / ${LARGE}題`);
    const titles = await page.$$eval('main article', (as) => as.map((a) => a.querySelector('.t').textContent));
    assert.ok(titles.length > 0 && titles.every((t) => t.includes('頭金')), `built after the filter: ${titles}`);
    await page.evaluate(() => { location.hash = '#9999'; });
    await page.waitForSelector('#p9999 .d svg');
    const top = await page.$eval('#p9999', (a) => a.getBoundingClientRect().top);
    assert.ok(top >= 0 && top < 900, `problem 9999 in view (top ${top})`);
    await page.close();
    assert.deepEqual(errors, []);
  });
});
