// Expected positions of problem files, worked out without the converter: from
// the readable sample source (examples/sample.txt) or from the 330-byte records
// of a .dia database. A position is
//   { board: Map "FR" (file, rank digits) -> { side: 'b'|'w', kind }, hands: { b: {K: n}, w: {K: n} } }
// with kinds in SFEN letters (P L N S G B R K, +P +L +N +S +B +R), 'b' the
// attacker (先手, who moves first) and 'w' the defender (後手).

export const HAND_KINDS = ['R', 'B', 'G', 'S', 'N', 'L', 'P'];
export const FULL_SET = { R: 2, B: 2, G: 4, S: 4, N: 4, L: 4, P: 18 };

const KANJI_KIND = {
  歩: 'P', 香: 'L', 桂: 'N', 銀: 'S', 金: 'G', 角: 'B', 飛: 'R', 玉: 'K',
  と: '+P', 杏: '+L', 圭: '+N', 全: '+S', 馬: '+B', 龍: '+R',
};

export function baseKind(kind) {
  return kind.startsWith('+') ? kind.slice(1) : kind;
}

function emptyHand() {
  return Object.fromEntries(HAND_KINDS.map((k) => [k, 0]));
}

// The defender holds every piece of the set that is neither on the board nor
// in the attacker's hand. The count can fall below 0 for a record that holds
// more pieces of a kind than the set.
function completeDefenderHand(board, attacker) {
  const defender = { ...FULL_SET };
  for (const kind of HAND_KINDS) defender[kind] -= attacker[kind];
  for (const { kind } of board.values()) {
    const base = baseKind(kind);
    if (base !== 'K') defender[base] -= 1;
  }
  return defender;
}

export function positionToSfen({ board, hands }, turn = 'b') {
  const rows = [];
  for (let rank = 1; rank <= 9; rank++) {
    let row = '';
    let gap = 0;
    for (let file = 9; file >= 1; file--) {
      const cell = board.get(`${file}${rank}`);
      if (!cell) {
        gap++;
        continue;
      }
      if (gap) row += gap;
      gap = 0;
      row += cell.side === 'b' ? cell.kind : cell.kind.toLowerCase();
    }
    if (gap) row += gap;
    rows.push(row);
  }
  let hand = '';
  for (const side of ['b', 'w']) {
    for (const kind of HAND_KINDS) {
      const n = hands[side][kind];
      if (n === 0) continue;
      const letter = side === 'b' ? kind : kind.toLowerCase();
      hand += (n === 1 ? '' : String(n)) + letter;
    }
  }
  return `${rows.join('/')} ${turn} ${hand || '-'} 1`;
}

// まで5手詰 and まで詰 claim a mate; まで不詰, まで逃れ詰 and まで3手必至 do not.
export function claimsMate(text) {
  return /まで.*詰/.test(text) && !/不詰|逃れ/.test(text);
}

// A hand count that no shogi position can hold (the reader cannot show it).
export function countInRange(kind, n) {
  return Number.isInteger(n) && n >= 0 && n <= FULL_SET[kind];
}

// ---------------------------------------------------------------------------
// The readable sample source: blocks "problem" ... "end" with "moves: N",
// "hand: 金1 歩3" (the attacker's), "board:" followed by nine rows of nine
// squares (a side mark, space or "v", and a piece kanji, or " ・"), and
// "solution: ..." lines.

function parseSourceBoardRow(line, rank, where) {
  let row = line.replace(/[ \t]+$/, '');
  const open = row.indexOf('|');
  if (open >= 0) {
    const close = row.lastIndexOf('|');
    if (close <= open) throw new Error(`${where}: rank ${rank}: closing bar missing`);
    row = row.slice(open + 1, close);
  }
  const chars = [...row];
  if (chars.length !== 18) throw new Error(`${where}: rank ${rank}: ${chars.length} characters, 18 expected`);
  const cells = [];
  for (let i = 0; i < 9; i++) {
    const mark = chars[2 * i];
    const piece = chars[2 * i + 1];
    const file = 9 - i;
    if (piece === '・') continue;
    const kind = KANJI_KIND[piece];
    if (!kind || (mark !== ' ' && mark !== 'v')) throw new Error(`${where}: square ${file}${rank}: '${mark}${piece}'`);
    cells.push([`${file}${rank}`, { side: mark === 'v' ? 'w' : 'b', kind }]);
  }
  return cells;
}

function parseSourceHand(value, where) {
  const hand = emptyHand();
  if (value === '' || value === 'なし') return hand;
  for (const item of value.split(/[ \t\u3000]+/).filter(Boolean)) {
    const kind = KANJI_KIND[item[0]];
    if (!kind || kind === 'K' || kind.startsWith('+')) throw new Error(`${where}: hand item '${item}'`);
    const digits = item.slice(1);
    if (digits && !/^[0-9]+$/.test(digits)) throw new Error(`${where}: hand item '${item}'`);
    hand[kind] += digits ? Number(digits) : 1;
  }
  return hand;
}

// Returns one entry per problem, in order:
//   { number, title, position, sfen, moves, mateClaimed, solution }
export function expectedFromSample(text) {
  const problems = [];
  const lines = text.split(/\r?\n/);
  let current = null;
  let boardRows = null;
  lines.forEach((raw, index) => {
    const where = `line ${index + 1}`;
    const line = raw.trim();
    if (boardRows) {
      if (line === '' || line.startsWith('#')) return;
      boardRows.push(raw);
      if (boardRows.length === 9) {
        current.board = new Map(boardRows.flatMap((row, i) => parseSourceBoardRow(row, i + 1, where)));
        boardRows = null;
      }
      return;
    }
    if (line === '' || line.startsWith('#')) return;
    if (line === 'problem') {
      current = { title: '', moves: 0, hand: emptyHand(), board: null, solution: [] };
      return;
    }
    if (line === 'end') {
      if (!current || !current.board) throw new Error(`${where}: problem without a board`);
      const defender = completeDefenderHand(current.board, current.hand);
      const position = { board: current.board, hands: { b: current.hand, w: defender } };
      const solutionText = current.solution.join('');
      problems.push({
        number: problems.length + 1,
        title: current.title,
        position,
        sfen: positionToSfen(position),
        moves: current.moves,
        mateClaimed: claimsMate(solutionText),
        solution: current.solution,
      });
      current = null;
      return;
    }
    if (!current) throw new Error(`${where}: '${line}' outside a problem`);
    const colon = line.indexOf(':');
    if (colon < 0) throw new Error(`${where}: '${line}'`);
    const key = line.slice(0, colon).trim();
    const value = line.slice(colon + 1).trim();
    if (key === 'board') boardRows = [];
    else if (key === 'hand') current.hand = parseSourceHand(value, where);
    else if (key === 'moves') current.moves = Number(value);
    else if (key === 'title') current.title = value;
    else if (key === 'solution') current.solution.push(value);
  });
  if (current) throw new Error('source ends inside a problem');
  return problems;
}

// ---------------------------------------------------------------------------
// The .dia database: 330-byte records. Bytes 0..5 are the attacker's rooks,
// bishops, golds, silvers, knights and lances in hand (one digit each), bytes
// 6..7 the pawns (two digits); bytes 10..99 are nine groups of ten bytes, group
// g for file g+1, its bytes 0..8 the ranks 1..9 (a letter per square, lower
// case for the attacker, upper case for the defender, any other byte empty).
// Bytes 0..101 read as a NUL-terminated string: from a NUL on, the rest of
// them count as NUL.

export const RECORD_SIZE = 330;
const LETTER_KIND = {
  j: 'P', h: 'L', g: 'N', f: 'S', d: 'G', s: 'B', a: 'R', q: 'K',
  n: '+P', b: '+L', v: '+N', c: '+S', x: '+B', z: '+R',
};
const HAND_BYTES = ['R', 'B', 'G', 'S', 'N', 'L'];

export function decodeRecord(record) {
  const head = Buffer.from(record.subarray(0, 102));
  const nul = head.indexOf(0);
  if (nul >= 0) head.fill(0, nul);
  const digit = (i) => (head[i] << 24 >> 24) - 48; // signed byte minus '0'
  const attacker = emptyHand();
  HAND_BYTES.forEach((kind, i) => { attacker[kind] = digit(i); });
  attacker.P = 10 * digit(6) + digit(7);
  const board = new Map();
  for (let file = 1; file <= 9; file++) {
    for (let rank = 1; rank <= 9; rank++) {
      const byte = head[10 + 10 * (file - 1) + (rank - 1)];
      const ch = String.fromCharCode(byte);
      const kind = byte < 0x80 ? LETTER_KIND[ch.toLowerCase()] : undefined;
      if (!kind) continue;
      board.set(`${file}${rank}`, { side: ch === ch.toLowerCase() ? 'b' : 'w', kind });
    }
  }
  const position = { board, hands: { b: attacker, w: completeDefenderHand(board, attacker) } };
  return position;
}

export function expectedFromDia(bytes) {
  const problems = [];
  for (let offset = 0; offset + RECORD_SIZE <= bytes.length; offset += RECORD_SIZE) {
    const position = decodeRecord(bytes.subarray(offset, offset + RECORD_SIZE));
    const representable = HAND_KINDS.every((k) => countInRange(k, position.hands.b[k]) && countInRange(k, position.hands.w[k]));
    problems.push({
      number: problems.length + 1,
      position,
      sfen: representable ? positionToSfen(position) : null,
    });
  }
  return problems;
}

// An SFEN position (board, side to move, hands) in the same form.
export function positionFromSfen(sfen) {
  const [boardPart, , handPart] = sfen.trim().split(/\s+/);
  const board = new Map();
  boardPart.split('/').forEach((row, r) => {
    let file = 9;
    for (let i = 0; i < row.length; i++) {
      const c = row[i];
      if (/[1-9]/.test(c)) {
        file -= Number(c);
        continue;
      }
      let kind = c;
      if (c === '+') kind = '+' + row[++i];
      const letter = kind.replace('+', '');
      board.set(`${file}${r + 1}`, { side: letter === letter.toUpperCase() ? 'b' : 'w', kind: kind.toUpperCase() });
      file--;
    }
  });
  const hands = { b: emptyHand(), w: emptyHand() };
  if (handPart && handPart !== '-') {
    for (const [, n, letter] of handPart.matchAll(/([0-9]*)([A-Za-z])/g)) {
      const side = letter === letter.toUpperCase() ? 'b' : 'w';
      hands[side][letter.toUpperCase()] += n ? Number(n) : 1;
    }
  }
  return { board, hands };
}
