// The script of the --html page: each diagram is drawn from its data-sfen
// when it comes into view, the solution (data-moves, USI) is stepped through
// with the buttons or the arrow keys, the filter hides what does not match,
// and #0123 goes to problem 0123.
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

  // The problem's state: how many of its moves are played.
  const steps = new WeakMap();

  function draw(article) {
    const step = steps.get(article) || 0;
    const pos = parse(article.dataset.sfen);
    const moves = article.dataset.moves ? article.dataset.moves.split(' ') : [];
    let last = 0;
    for (let i = 0; i < step; i += 1) last = play(pos, moves[i]);
    const diagram = article.querySelector('.d');
    diagram.innerHTML = svg(pos, last);
    diagram.setAttribute('aria-label', describe(pos));
    article.querySelectorAll('.m li').forEach((li, i) => {
      li.classList.toggle('c', i === step - 1);
      if (i === step - 1)
        li.setAttribute('aria-current', 'step');
      else
        li.removeAttribute('aria-current');
    });
    const at = article.querySelector('.ctl output');
    if (at) at.textContent = `${step} / ${moves.length}手`;
  }

  function go(article, step) {
    const total = article.dataset.moves ? article.dataset.moves.split(' ').length : 0;
    steps.set(article, Math.max(0, Math.min(total, step)));
    draw(article);
  }

  const seen = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      seen.unobserve(entry.target);
      draw(entry.target.closest('article'));
    }
  }, {rootMargin: '300px'});
  const articles = [...document.querySelectorAll('main article')];
  for (const article of articles) seen.observe(article.querySelector('.d'));
  // Print draws every diagram.
  addEventListener('beforeprint', () => articles.forEach(draw));

  const CONTROLS = [
    ['|◀', '初めへ', () => 0], ['◀', '一手戻る', (s) => s - 1], ['▶', '一手進む', (s) => s + 1],
    ['▶|', '最後へ', () => Infinity]
  ];
  let current = null;  // the problem the arrow keys step

  document.getElementById('list').addEventListener('toggle', (event) => {
    const details = event.target;
    const article = details.closest('article');
    if (!details.open || details.querySelector('.ctl')) return;
    const bar = document.createElement('div');
    bar.className = 'ctl';
    for (const [label, name, next] of CONTROLS) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.setAttribute('aria-label', name);
      button.addEventListener('click', () => go(article, next(steps.get(article) || 0)));
      bar.append(button);
    }
    bar.append(document.createElement('output'));
    details.querySelector('summary').after(bar);
    current = article;
    draw(article);
  }, true);

  document.getElementById('list').addEventListener('click', (event) => {
    const article = event.target.closest('article');
    if (article) current = article;
    const li = event.target.closest('.m li');
    if (li) go(article, [...li.parentNode.children].indexOf(li) + 1);
  });

  document.addEventListener('keydown', (event) => {
    if (event.target.closest('input, select') || event.altKey || event.ctrlKey || event.metaKey) return;
    const article = event.target.closest ? event.target.closest('article') || current : current;
    if (!article || !article.querySelector('details[open]')) return;
    const step = steps.get(article) || 0;
    const next = {ArrowRight: step + 1, ArrowLeft: step - 1, Home: 0, End: Infinity}[event.key];
    if (next === undefined) return;
    event.preventDefault();
    go(article, next);
  });

  // The filter: every word must be in the number, title or author.
  const query = document.getElementById('q');
  const length = document.getElementById('len');
  const shown = document.getElementById('count');
  let index = null;
  for (const n of [...new Set(articles.map((a) => Number(a.dataset.len)))].sort((a, b) => a - b)) {
    length.add(new Option(`${n}手`, String(n)));
  }
  function filter() {
    index = index || articles.map((a) => ({
                                    article: a,
                                    text: [
                                      a.id.slice(1), (a.querySelector('.t') || {}).textContent,
                                      (a.querySelector('.a') || {}).textContent
                                    ].join(' ')
                                              .toLowerCase(),
                                  }));
    const words = query.value.toLowerCase().split(/\s+/).filter(Boolean);
    let visible = 0;
    for (const {article, text} of index) {
      const match = words.every((w) => text.includes(w)) &&
          (length.value === '' || article.dataset.len === length.value);
      article.hidden = !match;
      if (match) visible += 1;
    }
    shown.textContent = `${visible} / ${articles.length}題`;
  }
  query.addEventListener('input', filter);
  length.addEventListener('change', filter);
  document.getElementById('filter').addEventListener('submit', (event) => event.preventDefault());
  shown.textContent = `${articles.length}題`;

  // #0123 (or #p0123) shows problem 0123, clearing a filter that hides it.
  function follow() {
    const m = /^#p?(\d+)$/.exec(location.hash);
    if (!m) return;
    const article = document.getElementById('p' + m[1].padStart(4, '0'));
    if (!article) return;
    if (article.hidden) {
      query.value = '';
      length.value = '';
      filter();
    }
    for (const a of document.querySelectorAll('article.t')) a.classList.remove('t');
    article.classList.add('t');
    current = article;
    draw(article);
    settle(article);
  }

  // Scrolls to the article until it stays put: the problems above it are laid
  // out only as they come near the screen, and their real height then
  // replaces the estimate.
  function settle(article) {
    let top = NaN;
    let still = 0;
    const again = () => {
      article.scrollIntoView();
      const now = article.getBoundingClientRect().top;
      still = now === top ? still + 1 : 0;
      top = now;
      if (still < 3) requestAnimationFrame(again);
    };
    again();
  }
  addEventListener('hashchange', follow);
  follow();
})();
