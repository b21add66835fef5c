// The script of the --html page. The problems come as data (one array a
// problem, script#data); the list is cut into blocks of BLOCK problems, and a
// block's articles, diagrams included, are built only while it is near the
// screen: the others are empty boxes of their estimated height. A solution
// (USI moves) is stepped through with the buttons or the arrow keys, the
// filters choose the problems listed, and #0123 goes to problem 0123.
'use strict';
(() => {
  const NAMES = {
    p: '歩',
    l: '香',
    n: '桂',
    s: '銀',
    g: '金',
    b: '角',
    r: '飛',
    k: '玉',
    '+p': 'と',
    '+l': '杏',
    '+n': '圭',
    '+s': '全',
    '+b': '馬',
    '+r': '龍',
  };
  const HAND_ORDER = 'rbgsnlp';
  const FILES = ['', '１', '２', '３', '４', '５', '６', '７', '８', '９'];
  const RANKS = ['', '一', '二', '三', '四', '五', '六', '七', '八', '九'];
  const CELL = 40;
  const LEFT = 8;
  const TOP = 54;

  function count(n) {
    if (n === 1) return '';
    if (n <= 10) return RANKS[n] || '十';
    return n < 20 ? '十' + RANKS[n - 10] : String(n);
  }

  // {board: Map of file * 10 + rank to "P", "+p", …; hands: {b: {p: 2}, w: {}}; side}
  function parse(sfen) {
    const [rows, side, hands] = sfen.split(' ');
    const board = new Map();
    rows.split('/').forEach((row, r) => {
      let file = 9;
      let promoted = '';
      for (const c of row) {
        if (c === '+')
          promoted = '+';
        else if (c >= '1' && c <= '9')
          file -= Number(c);
        else {
          board.set(file * 10 + r + 1, promoted + c);
          file -= 1;
          promoted = '';
        }
      }
    });
    const hand = {b: {}, w: {}};
    let n = 0;
    for (const c of hands === '-' ? '' : hands) {
      if (c >= '0' && c <= '9') {
        n = n * 10 + Number(c);
        continue;
      }
      const kind = c.toLowerCase();
      hand[c === kind ? 'w' : 'b'][kind] = n || 1;
      n = 0;
    }
    return {board, hand, side};
  }

  const square = (text) => Number(text[0]) * 10 + text.charCodeAt(1) - 96;

  // Plays a USI move of the side to move; returns its destination.
  function play(pos, usi) {
    const us = pos.side;
    const to = square(usi.slice(2, 4));
    let piece;
    if (usi[1] === '*') {
      const kind = usi[0].toLowerCase();
      pos.hand[us][kind] -= 1;
      piece = us === 'b' ? kind.toUpperCase() : kind;
    } else {
      const from = square(usi.slice(0, 2));
      piece = pos.board.get(from);
      pos.board.delete(from);
      const taken = pos.board.get(to);
      if (taken) {
        const kind = taken.slice(-1).toLowerCase();
        if (kind !== 'k') pos.hand[us][kind] = (pos.hand[us][kind] || 0) + 1;
      }
      if (usi[4] === '+') piece = '+' + piece;
    }
    pos.board.set(to, piece);
    pos.side = us === 'b' ? 'w' : 'b';
    return to;
  }

  function handText(hand) {
    const parts = [];
    for (const kind of HAND_ORDER)
      if (hand[kind] > 0) parts.push(NAMES[kind] + count(hand[kind]));
    return parts.length ? parts.join(' ') : 'なし';
  }

  function describe(pos) {
    const sides = {b: [], w: []};
    for (const [sq, piece] of [...pos.board].sort((a, b) => a[0] - b[0])) {
      const side = piece === piece.toLowerCase() ? 'w' : 'b';
      sides[side].push(FILES[Math.floor(sq / 10)] + RANKS[sq % 10] + NAMES[piece.toLowerCase()]);
    }
    return `玉方 ${sides.w.join(' ') || 'なし'}、持駒 ${handText(pos.hand.w)}。` +
        `攻方 ${sides.b.join(' ') || 'なし'}、持駒 ${handText(pos.hand.b)}。`;
  }

  function svg(pos, last) {
    const size = 9 * CELL;
    const out = [
      `<svg viewBox="0 0 396 460" aria-hidden="true">`,
      `<text class="h" data-hand="w" x="${LEFT}" y="18">△持駒 ${handText(pos.hand.w)}</text>`
    ];
    for (let f = 1; f <= 9; f += 1) {
      out.push(`<text class="n" x="${LEFT + (9 - f) * CELL + CELL / 2}" y="${TOP - 10}">${FILES[f]}</text>`);
    }
    for (let r = 1; r <= 9; r += 1) {
      out.push(`<text class="n" x="${LEFT + size + 13}" y="${TOP + (r - 1) * CELL + CELL / 2}">${
          RANKS[r]}</text>`);
    }
    if (last) {
      const x = LEFT + (9 - Math.floor(last / 10)) * CELL;
      const y = TOP + (last % 10 - 1) * CELL;
      out.push(`<rect class="l" x="${x}" y="${y}" width="${CELL}" height="${CELL}"/>`);
    }
    let grid = '';
    for (let i = 1; i < 9; i += 1) {
      grid += `M${LEFT + i * CELL} ${TOP}v${size}M${LEFT} ${TOP + i * CELL}h${size}`;
    }
    out.push(
        `<rect class="g" x="${LEFT}" y="${TOP}" width="${size}" height="${
            size}" fill="none" stroke="#333" stroke-width="2"/>`,
        `<path d="${grid}" stroke="#333" fill="none"/>`);
    for (const [sq, piece] of pos.board) {
      const x = LEFT + (9 - Math.floor(sq / 10)) * CELL + CELL / 2;
      const y = TOP + (sq % 10 - 1) * CELL + CELL / 2;
      const defender = piece === piece.toLowerCase();
      out.push(
          `<text x="${x}" y="${y}"${defender ? ` transform="rotate(180 ${x} ${y})"` : ''}>` +
          `${NAMES[piece.toLowerCase()]}</text>`);
    }
    out.push(`<text class="h" data-hand="b" x="${LEFT}" y="${TOP + size + 30}">▲持駒 ${
        handText(pos.hand.b)}</text></svg>`);
    return out.join('');
  }


  // The fields of a problem's array (see the page's writer).
  const N = 0, SFEN = 1, LEN = 2, TITLE = 3, AUTHOR = 4, MAGAZINE = 5, PAGE = 6, YEAR = 7, DATE = 8,
        SOURCE = 9, COMPLETE = 10, CLASS = 11, REMARKS = 12, FAULT = 13, MOVES = 14, REST = 15,
        ENDING = 16, LINES = 17, VERDICTS = 18;
  const COMPLETENESS = ['完全', '余早詰', '不詰', '不詰と余早詰', '変化長', '駒余り'];
  const CLASSIFICATION = ['実戦型（11香型）', '実戦型（21桂型）', '実戦型（21桂11香型）'];
  const BLOCK = 24;

  const problems = JSON.parse(document.getElementById('data').textContent);
  const list = document.getElementById('list');

  const esc = (text) => text.replace(/[&<>"]/g, (c) => ({'&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;'}[c]));
  const digits = (n) => String(n).padStart(4, '0');

  // The page's one notation: "▲２四飛 △同玉", whatever the text wrote ("▲24飛 ▽同玉").
  const notation = (text) => text.replace(/▽/g, '△').replace(/([▲△])([1-9])([1-9])/g,
      (_, mark, f, r) => mark + FILES[f] + RANKS[r]);
  const square2 = (text) => text.replace(/^([1-9])([1-9])/, (_, f, r) => FILES[f] + RANKS[r]);

  // [[usi, text], …] of a problem, the text with its turn mark.
  const movesOf = (p) => {
    const parts = p[MOVES] ? p[MOVES].split(' ') : [];
    const out = [];
    for (let i = 0; i + 1 < parts.length; i += 2)
      out.push([parts[i], (out.length % 2 === 0 ? '▲' : '△') + square2(parts[i + 1])]);
    return out;
  };
  const usiOf = (p) => movesOf(p).map((m) => m[0]);

  // A problem's verdict as a filter knows it: the solver's code, or the check's outcome.
  function verdictKey(p) {
    for (const [label, sound, card] of p[VERDICTS]) {
      if (label === '解図') return `解図 ${card.replace(/^\d+手詰\s*/, '').split(/\s/)[0] || card}`;
    }
    for (const [label, sound] of p[VERDICTS]) return `${label} ${sound ? '正' : '誤'}`;
    return '';
  }

  // The problem's state: how many of its moves are played, and whether its solution is open.
  const steps = new Map();
  const opened = new Set();
  let current = null;  // the index of the problem the arrow keys step

  function article(i) {
    const p = problems[i];
    const id = digits(p[N]);
    const out = [`<article id="p${id}" data-i="${i}" data-sfen="${esc(p[SFEN])}" data-moves="${
        esc(usiOf(p).join(' '))}" data-len="${p[LEN]}"><h2><a href="#${id}">${id}</a>`];
    if (p[TITLE]) out.push(` <span class="t">${esc(p[TITLE])}</span>`);
    out.push(`<button type="button" class="sfen" aria-label="SFENをコピー">SFEN</button></h2>`,
        '<div class="d" role="img" aria-label="局面図"></div><ul class="f">');
    if (p[AUTHOR]) out.push(`<li>作者：<span class="a">${esc(p[AUTHOR])}</span>`);
    if (p[MAGAZINE]) out.push(`<li>発表誌：${esc(p[MAGAZINE])}${p[PAGE] ? ' P' + esc(p[PAGE]) : ''}`);
    if (p[DATE]) out.push(`<li>発表年月：${esc(p[DATE])}`);
    if (p[SOURCE]) out.push(`<li>出典：${esc(p[SOURCE])}`);
    out.push(`<li>手数：${p[LEN]}手`);
    if (p[COMPLETE] >= 0) out.push(`<li>完全性：${COMPLETENESS[p[COMPLETE]]}`);
    if (p[CLASS] >= 0) out.push(`<li>分類：${CLASSIFICATION[p[CLASS]]}`);
    if (p[REMARKS]) out.push(`<li>備考：${esc(p[REMARKS])}`);
    out.push('</ul>');
    if (p[FAULT] && p[VERDICTS].length === 0) out.push(`<p class="v ng">局面が正しくありません${esc(p[FAULT])}</p>`);
    // On the card only what a verdict says of the problem; its moves stay with the solution.
    const hidden = [];
    for (const [label, sound, card, full] of p[VERDICTS]) {
      out.push(`<p class="v ${sound ? 'ok' : 'ng'}">${esc(label)}：${esc(notation(card))}</p>`);
      if (full !== card) hidden.push(`<p class="v w">${esc(label)}：${esc(notation(full))}</p>`);
    }
    if (p[LINES] === 0) out.push('<p class="e">手順なし</p>');
    if (p[LINES] === 1 || hidden.length) {
      out.push(`<details${opened.has(i) ? ' open' : ''}><summary>手順</summary>`);
      if (p[LINES] === 1) {
        out.push('<ol class="m">');
        movesOf(p).forEach(([, text], k) => out.push(`<li><span class="k">${k + 1}</span>${esc(text)}</li>`));
        out.push('</ol>');
        if (p[ENDING]) out.push(`<p class="e">${esc(p[ENDING])}</p>`);
        if (p[REST]) out.push(`<p class="x">局面で指せない手から先（原文）：${esc(p[REST])}</p>`);
      }
      out.push(...hidden, '</details>');
    }
    out.push('</article>');
    return out.join('');
  }

  // The diagram of a built article at its step: the one drawing routine of the page.
  function draw(element) {
    const i = Number(element.dataset.i);
    const p = problems[i];
    const step = steps.get(i) || 0;
    const pos = parse(p[SFEN]);
    const moves = usiOf(p);
    let last = 0;
    for (let k = 0; k < step; k += 1) last = play(pos, moves[k]);
    const diagram = element.querySelector('.d');
    diagram.innerHTML = svg(pos, last);
    diagram.setAttribute('aria-label', describe(pos));
    element.querySelectorAll('.m li').forEach((li, k) => {
      li.classList.toggle('c', k === step - 1);
      if (k === step - 1)
        li.setAttribute('aria-current', 'step');
      else
        li.removeAttribute('aria-current');
    });
    const at = element.querySelector('.ctl output');
    if (at) at.textContent = `${step} / ${moves.length}手`;
  }

  const CONTROLS = [
    ['|◀', '初めへ', () => 0], ['◀', '一手戻る', (s) => s - 1], ['▶', '一手進む', (s) => s + 1],
    ['▶|', '最後へ', () => Infinity]
  ];

  function go(element, step) {
    const i = Number(element.dataset.i);
    steps.set(i, Math.max(0, Math.min(usiOf(problems[i]).length, step)));
    draw(element);
  }

  function addControls(element) {
    const details = element.querySelector('details');
    if (!details || details.querySelector('.ctl') || !details.querySelector('.m')) return;
    const bar = document.createElement('div');
    bar.className = 'ctl';
    for (const [label, name, next] of CONTROLS) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.setAttribute('aria-label', name);
      button.addEventListener('click', () => go(element, next(steps.get(Number(element.dataset.i)) || 0)));
      bar.append(button);
    }
    bar.append(document.createElement('output'));
    details.querySelector('summary').after(bar);
  }

  // The blocks: shown holds the indices the filters let through.
  let shown = problems.map((_, i) => i);
  let blocks = [];
  let rowHeight = 0;  // measured on the first block built

  function columns(block) {
    return getComputedStyle(block).gridTemplateColumns.split(' ').length || 1;
  }


  function fill(block) {
    if (block.dataset.built) return;
    const from = Number(block.dataset.from);
    const part = shown.slice(from, from + BLOCK);
    block.innerHTML = part.map(article).join('');
    block.style.height = '';
    block.dataset.built = '1';
    for (const element of block.children) {
      draw(element);
      if (opened.has(Number(element.dataset.i))) addControls(element), draw(element);
    }
    if (!rowHeight) rowHeight = block.offsetHeight / Math.ceil(part.length / columns(block));
  }

  function empty(block) {
    if (!block.dataset.built || block.querySelector('.t, :focus')) return;
    block.style.height = `${block.offsetHeight}px`;
    block.textContent = '';
    delete block.dataset.built;
  }

  const near = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (entry.isIntersecting)
        fill(entry.target);
      else
        empty(entry.target);
    }
  }, {rootMargin: '600px 0px'});

  function layout() {
    near.disconnect();
    list.textContent = '';
    blocks = [];
    for (let from = 0; from < shown.length; from += BLOCK) {
      const block = document.createElement('div');
      block.className = 'b';
      block.dataset.from = String(from);
      list.append(block);
      blocks.push(block);
    }
    // One block's columns stand for all: the style is read once, not once a block.
    const across = blocks.length ? columns(blocks[0]) : 1;
    for (const block of blocks) {
      const rows = Math.ceil(Math.min(BLOCK, shown.length - Number(block.dataset.from)) / across);
      block.style.height = `${rows * (rowHeight || 640)}px`;
      near.observe(block);
    }
    // What is on the screen now is built now, not a frame later.
    for (const block of blocks) {
      const box = block.getBoundingClientRect();
      if (box.top > innerHeight + 600) break;
      if (box.bottom >= -600) fill(block);
    }
  }

  // The built article of problem index i, building its block when needed.
  function articleOf(i) {
    const at = shown.indexOf(i);
    if (at < 0) return null;
    const block = blocks[Math.floor(at / BLOCK)];
    fill(block);
    return block.children[at % BLOCK];
  }

  list.addEventListener('toggle', (event) => {
    const details = event.target;
    const element = details.closest('article');
    const i = Number(element.dataset.i);
    if (!details.open) {
      opened.delete(i);
      return;
    }
    opened.add(i);
    addControls(element);
    current = i;
    draw(element);
  }, true);

  async function copySfen(element, button) {
    const sfen = problems[Number(element.dataset.i)][SFEN];
    let done = false;
    try {
      await navigator.clipboard.writeText(sfen);
      done = true;
    } catch {
      const area = document.createElement('textarea');
      area.value = sfen;
      document.body.append(area);
      area.select();
      done = document.execCommand('copy');
      area.remove();
    }
    button.textContent = done ? 'コピーしました' : 'コピーできません';
    setTimeout(() => { button.textContent = 'SFEN'; }, 1500);
  }

  list.addEventListener('click', (event) => {
    const element = event.target.closest('article');
    if (!element) return;
    current = Number(element.dataset.i);
    const copy = event.target.closest('button.sfen');
    if (copy) copySfen(element, copy);
    const li = event.target.closest('.m li');
    if (li) go(element, [...li.parentNode.children].indexOf(li) + 1);
  });

  document.addEventListener('keydown', (event) => {
    if (event.target.closest('input, select') || event.altKey || event.ctrlKey || event.metaKey) return;
    let element = event.target.closest ? event.target.closest('article') : null;
    if (!element && current !== null) element = list.querySelector(`article[data-i="${current}"]`);
    if (!element || !element.querySelector('details[open] .m')) return;
    const step = steps.get(Number(element.dataset.i)) || 0;
    const next = {ArrowRight: step + 1, ArrowLeft: step - 1, Home: 0, End: Infinity}[event.key];
    if (next === undefined) return;
    event.preventDefault();
    go(element, next);
  });

  // The filters: every word in the number, title or author; the length, the
  // verdict, the year and the magazine chosen.
  const query = document.getElementById('q');
  const selects = {
    len: [document.getElementById('len'), (p) => String(p[LEN]), (v) => `${v}手`],
    verdict: [document.getElementById('verdict'), verdictKey, (v) => v],
    year: [document.getElementById('year'), (p) => (p[YEAR] ? String(p[YEAR]) : ''), (v) => `${v}年`],
    magazine: [document.getElementById('magazine'), (p) => p[MAGAZINE], (v) => v],
  };
  const keys = {};
  for (const [name, [select, key, label]] of Object.entries(selects)) {
    keys[name] = problems.map(key);
    const values = [...new Set(keys[name])].filter(Boolean);
    values.sort(name === 'len' || name === 'year' ? (a, b) => Number(a) - Number(b) : undefined);
    for (const v of values) select.add(new Option(label(v), v));
    select.hidden = values.length === 0;
  }
  const texts = problems.map((p) => `${digits(p[N])} ${p[TITLE]} ${p[AUTHOR]}`.toLowerCase());
  const shownCount = document.getElementById('count');

  function filter() {
    const words = query.value.toLowerCase().split(/\s+/).filter(Boolean);
    const chosen = Object.entries(selects).filter(([, [select]]) => select.value !== '')
                       .map(([name, [select]]) => [keys[name], select.value]);
    shown = [];
    for (let i = 0; i < problems.length; i += 1) {
      if (words.every((w) => texts[i].includes(w)) && chosen.every(([k, v]) => k[i] === v)) shown.push(i);
    }
    shownCount.textContent = `${shown.length} / ${problems.length}題`;
    layout();
  }
  query.addEventListener('input', filter);
  for (const [select] of Object.values(selects)) select.addEventListener('change', filter);
  document.getElementById('filter').addEventListener('submit', (event) => event.preventDefault());
  layout();
  shownCount.textContent = `${problems.length}題`;

  // Print: every problem listed is built, and with 解答も印刷 its solution open.
  const answers = document.getElementById('answers');
  let printOpened = [];
  addEventListener('beforeprint', () => {
    blocks.forEach(fill);
    document.body.classList.toggle('answers', answers.checked);
    if (!answers.checked) return;
    printOpened = [...list.querySelectorAll('details:not([open])')];
    for (const d of printOpened) d.open = true;
  });
  addEventListener('afterprint', () => {
    for (const d of printOpened) d.open = false;
    printOpened = [];
  });
  answers.addEventListener('change', () => document.body.classList.toggle('answers', answers.checked));

  // #0123 (or #p0123) shows problem 0123, clearing a filter that hides it.
  const byNumber = new Map(problems.map((p, i) => [p[N], i]));
  function follow() {
    const m = /^#p?(\d+)$/.exec(location.hash);
    if (!m || !byNumber.has(Number(m[1]))) return;
    const i = byNumber.get(Number(m[1]));
    if (!shown.includes(i)) {
      query.value = '';
      for (const [select] of Object.values(selects)) select.value = '';
      filter();
    }
    for (const a of list.querySelectorAll('article.t')) a.classList.remove('t');
    const element = articleOf(i);
    element.classList.add('t');
    current = i;
    settle(i);
  }

  // Scrolls to the article until it stays put: the blocks above it are built
  // only as they come near the screen, and their real height then replaces
  // the estimate.
  function settle(i) {
    let top = NaN;
    let still = 0;
    const again = () => {
      const element = articleOf(i);
      if (!element) return;
      element.classList.add('t');
      element.scrollIntoView();
      const now = element.getBoundingClientRect().top;
      still = now === top ? still + 1 : 0;
      top = now;
      if (still < 3) requestAnimationFrame(again);
    };
    again();
  }
  addEventListener('hashchange', follow);
  follow();
})();
