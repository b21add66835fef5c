/*
 * Appends a game to out as CSA text, from top to bottom: encoding and version, board, hands, side
 * to move, header comments, moves, ending. Board, hands and moves all take their piece names from
 * one table indexed by piece code, so its order must match the codes. game.problem is dereferenced
 * for the header items and must be set, as GameBuilder::Begin does.
 */
#include "common/sjis.h"
#include "formats/formats.h"

namespace ranzo::formats {

namespace {

// By piece code; 13 names no piece and never stands on the board.
constexpr std::string_view kCsaPieces[] = {"  ", "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                           "OU", "TO", "NY", "NK", "NG", "??", "UM", "RY"};

// File first, then rank, one digit each: file 2, rank 8 gives "28".
void Square(std::string& out, shogi::Square s) {
  out.push_back(static_cast<char>('0' + shogi::FileOf(s)));
  out.push_back(static_cast<char>('0' + shogi::RankOf(s)));
}

}  // namespace

void WriteCsa(const Game& game, std::string_view encoding, std::string& out) {
  out.append("'CSA encoding=").append(encoding).push_back('\n');
  out.append("V2.2\n");
  for (int rank = 1; rank <= 9; ++rank) {
    out.push_back('P');
    out.push_back(static_cast<char>('0' + rank));
    for (int file = 9; file >= 1; --file) {
      const shogi::Cell c = game.start.At(shogi::MakeSquare(file, rank));
      if (c == shogi::kEmpty) {
        out.append(" * ");
      } else {
        out.push_back(shogi::SideOf(c) == shogi::kAttacker ? '+' : '-');
        out.append(kCsaPieces[shogi::CodeOf(c)]);
      }
    }
    out.push_back('\n');
  }
  for (const shogi::Side side : {shogi::kAttacker, shogi::kDefender}) {
    out.append(side == shogi::kAttacker ? "P+" : "P-");
    // One entry for each piece, not a count: two pawns in hand give "00FU00FU". An empty hand
    // leaves the bare prefix.
    for (int kind = shogi::kRook; kind >= shogi::kPawn; --kind)
      for (int i = 0; i < game.start.HandCount(side, kind); ++i) out.append("00").append(kCsaPieces[kind]);
    out.push_back('\n');
  }
  out.append(game.start.ToMove() == shogi::kAttacker ? "+\n" : "-\n");
  // The record's texts as comments of the start position ("'*", which readers
  // keep, where "'" lines are dropped): CSA has no keys for them.
  for (const auto& [label, value] : HeaderItems(*game.problem))
    out.append("'*").append(label).append(sjis::kCheckColon).append(value).push_back('\n');
  for (const GameMove& m : game.moves) {
    out.push_back(m.side == shogi::kAttacker ? '+' : '-');
    if (m.move.IsDrop())
      out.append("00");
    else
      Square(out, m.move.from);
    Square(out, m.move.to);
    // CSA names the piece as it stands after the move, so a promoting pawn is written TO, not FU.
    // The table keeps TO eight places behind FU, the distance kPromoted has to bridge.
    out.append(kCsaPieces[m.move.piece + (m.move.promote ? shogi::kPromoted : 0)]).push_back('\n');
  }
  // A stopMove of 0 means that no stop was recorded. With neither a stop nor a mate the text ends
  // at the last move.
  if (game.stopMove != 0)
    out.append("'*").append(StopComment(game)).push_back('\n');
  else if (game.mate)
    out.append("%TSUMI\n");
}

}  // namespace ranzo::formats
