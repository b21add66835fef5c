// The --html page of many problems in headless Chromium: its size, the time to
// the first diagram, the time a filter takes, the DOM and the script's memory.
//
//   node bench/page.mjs [PROBLEMS] [--build build/release]
//
// PROBLEMS (default 100000) are the sample's twenty replicated and renumbered.
// Uses the Node packages of tests/browser (npm ci there first) and the
// Chromium of CHROMIUM (default /usr/bin/chromium). Prints the figures with the load.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { loadavg, cpus, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(root, 'tests/browser/package.json'));
const puppeteer = (await import(pathToFileURL(require.resolve('puppeteer-core')).href)).default;

const args = process.argv.slice(2);
const build = args.includes('--build') ? args[args.indexOf('--build') + 1] : join(root, 'build/release');
const problems = Number(args.find((a, i) => /^\d+$/.test(a) && args[i - 1] !== '--build') || 100000);

const work = mkdtempSync(join(tmpdir(), 'ranzo-page-bench-'));
try {
  execFileSync('python3', [join(root, 'tools/make_dia.py'), join(root, 'examples/sample.txt'), join(work, 'sample')],
    { stdio: 'ignore' });
  const dia = readFileSync(join(work, 'sample.dia'));
  const lines = readFileSync(join(work, 'sample.tjn'), 'latin1').split('\n').filter((l) => l.trim());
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
  writeFileSync(join(work, 'big.dia'), Buffer.concat(records));
  writeFileSync(join(work, 'big.tjn'), Buffer.from(solutions.join(''), 'latin1'));
  execFileSync(resolve(build, 'ranzo32'), ['--html', '--check', 'big'], { cwd: work, stdio: 'ignore' });
  const size = statSync(join(work, 'big.html')).size;

  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--allow-file-access-from-files'],
  });
  const page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 900 });
  const start = Date.now();
  await page.goto(pathToFileURL(join(work, 'big.html')).href, { waitUntil: 'domcontentloaded' });
  await page.waitForSelector('#p0001 .d svg', { timeout: 120000 });
  const first = Date.now() - start;
  const dom = await page.evaluate(() => document.getElementsByTagName('*').length);
  const filterBy = (script) => page.evaluate(script);
  const words = await filterBy(() => {
    const q = document.getElementById('q');
    const t = performance.now();
    q.value = '頭金';
    q.dispatchEvent(new Event('input'));
    document.body.getBoundingClientRect();
    return [performance.now() - t, document.getElementById('count').textContent];
  });
  const year = await filterBy(() => {
    const q = document.getElementById('q');
    q.value = '';
    const y = document.getElementById('year');
    const t = performance.now();
    y.value = y.options[3].value;
    y.dispatchEvent(new Event('change'));
    document.body.getBoundingClientRect();
    return [performance.now() - t, document.getElementById('count').textContent];
  });
  const last = String(problems);
  const jump = Date.now();
  await page.evaluate((n) => { location.hash = `#${n}`; }, last);
  await page.waitForSelector(`#p${last.padStart(4, '0')} .d svg`);
  const jumped = Date.now() - jump;
  const metrics = await page.metrics();
  await browser.close();
  const load = loadavg().map((l) => l.toFixed(2)).join(' ');
  console.log(`${problems.toLocaleString('en')} problems: page ${(size / 2 ** 20).toFixed(1)} MiB ` +
    `(${(size / problems).toFixed(0)} bytes a problem)`);
  console.log(`  open to the first diagram ${first} ms; ${dom} elements`);
  console.log(`  filter "頭金" ${words[0].toFixed(0)} ms (${words[1]}); filter by year ${year[0].toFixed(0)} ms (${year[1]})`);
  console.log(`  #${last}: its diagram after ${jumped} ms`);
  console.log(`  script heap ${(metrics.JSHeapUsedSize / 2 ** 20).toFixed(1)} MiB used of ` +
    `${(metrics.JSHeapTotalSize / 2 ** 20).toFixed(1)} MiB; ${metrics.Nodes} DOM nodes`);
  console.log(`load average ${load} (${cpus().length} cores)`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
