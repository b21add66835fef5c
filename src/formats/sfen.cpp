/*
 * Appends a start position and its moves as one line of USI text, leaving the line end to the
 * caller.
 */
#include "formats/formats.h"
#include "shogi/usi.h"

namespace ranzo::formats {

void WriteSfenLine(const Game& game, std::string& out) {
  out.append("sfen ").append(shogi::WriteSfen(game.start));
  if (game.moves.empty()) return;
  out.append(" moves");
  for (const GameMove& m : game.moves) out.append(" ").append(shogi::UsiMove(m.move));
}

}  // namespace ranzo::formats
