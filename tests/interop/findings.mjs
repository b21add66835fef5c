// What tsshogi makes of each line of a problem file's move section, and of
// its hand lines: a tool for looking at the reader's handling of our output,
// not a test.
//
//   node tests/interop/findings.mjs FILE.KI2 ...
//
// For each line behind the trailer block it prints the moves the line adds,
// the special move (ending) it adds, the comment it adds, or that the reader
// ignores it; for the hand lines, the hand the reader gets.

import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { Color, Move, importKI2, importKIF } from 'tsshogi';
import { decodeShiftJis } from './check.mjs';

function summary(record) {
  const nodes = record.moves;
  return {
    moves: nodes.filter((n) => n.move instanceof Move).map((n) => n.displayText),
    specials: nodes.filter((n) => n.ply > 0 && !(n.move instanceof Move)).map((n) => JSON.stringify(n.move)),
    comments: nodes.map((n) => n.comment),
  };
}

for (const file of process.argv.slice(2)) {
  const text = decodeShiftJis(readFileSync(file));
  const reader = /\.bod$/i.test(file) ? importKIF : importKI2;
  const lines = text.split('\r\n');
  if (lines.at(-1) === '') lines.pop();
  console.log(`== ${basename(file)}`);
  const first = reader(text);
  if (first instanceof Error) {
    console.log(`  the reader rejects the file: ${first.name}: ${first.message}`);
  } else {
    for (const [key, value] of first.metadata.standard) console.log(`  metadata ${key}: ${JSON.stringify(value)}`);
    for (const [key, value] of first.metadata.custom) console.log(`  custom metadata ${key}: ${JSON.stringify(value)}`);
    if (first.first.comment) console.log(`  comment before the first move: ${JSON.stringify(first.first.comment)}`);
    for (const line of lines.filter((l) => /^(先|後)手の持駒/.test(l))) {
      const hand = line.startsWith('先') ? first.initialPosition.blackHand : first.initialPosition.whiteHand;
      console.log(`  ${JSON.stringify(line)} -> ${hand.formatSFEN(line.startsWith('先') ? Color.BLACK : Color.WHITE) || '-'}`);
    }
  }
  const trailerEnd = lines.findLastIndex((l) => l.startsWith('*') && !l.startsWith('*手順なし') && !l.startsWith('*以下逃れ'));
  let before = reader(lines.slice(0, trailerEnd + 1).join('\r\n') + '\r\n');
  for (let i = trailerEnd + 1; i < lines.length; i++) {
    const now = reader(lines.slice(0, i + 1).join('\r\n') + '\r\n');
    const line = JSON.stringify(lines[i]);
    if (now instanceof Error) {
      console.log(`  ${line} -> rejected: ${now.name}: ${now.message}`);
      continue;
    }
    const a = summary(before);
    const b = summary(now);
    const added = [];
    if (b.moves.length > a.moves.length) added.push(`moves ${b.moves.slice(a.moves.length).join(' ')}`);
    if (b.specials.length > a.specials.length) added.push(`special move ${b.specials.slice(a.specials.length).join(' ')}`);
    const comments = b.comments.filter((c, k) => c && c !== a.comments[k]);
    if (comments.length) added.push(`comment ${JSON.stringify(comments.join(''))}`);
    console.log(`  ${line} -> ${added.length ? added.join('; ') : 'ignored'}`);
    before = now;
  }
}
