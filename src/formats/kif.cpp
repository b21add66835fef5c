/*
 * Appends a game to a string as a KIF record in Shift_JIS with "\n" line ends. WriteKif writes the
 * header items, then the board diagram between the defender's hand above and the attacker's below,
 * then one numbered line for each move. The record closes with a comment if a move did not
 * resolve, or with the mate lines if the moves end in mate. game.problem must be set, because the
 * header is read through it.
 */
#include "common/sjis.h"
#include "formats/formats.h"

namespace ranzo::formats {

namespace {

// Pieces as the diagram writes them: one character a piece.
std::string_view CellName(int code) { return sjis::kPieceNames[code]; }

// Pieces as a move line names them: the promoted lance, knight and silver in
// two characters, as every KIF reader takes them.
std::string_view MoveName(int code) {
  switch (code) {
    case shogi::kLance + shogi::kPromoted:
      return sjis::kPromotedLance;
    case shogi::kKnight + shogi::kPromoted:
      return sjis::kPromotedKnight;
    case shogi::kSilver + shogi::kPromoted:
      return sjis::kPromotedSilver;
    default:
      return sjis::kPieceNames[code];
  }
}

void HandLine(std::string& out, const shogi::Position& pos, shogi::Side side) {
  out.append(side == shogi::kDefender ? sjis::kDefenderHandLabel : sjis::kAttackerHandLabel);
  bool any = false;
  // Pieces are listed from the rook down to the pawn, and a single piece gets no number.
  for (int kind = shogi::kRook; kind >= shogi::kPawn; --kind) {
    const int n = pos.HandCount(side, kind);
    if (n <= 0) continue;
    out.append(sjis::kPieceNames[kind]);
    // As the problem file counts: 2 to 19 in kanji; more than a set holds (a
    // damaged record) in ASCII, so that the fault shows.
    if (n >= 20) {
      AppendDecimal(out, n);
    } else if (n >= 2) {
      // Ten and the units are separate characters: 12 gives ten and two, 10 gives ten alone, 7
      // gives just seven.
      if (n >= 10) out.append(sjis::kKanjiNumerals[10]);
      if (n != 10) out.append(sjis::kKanjiNumerals[n % 10]);
    }
    out.append(sjis::kWideSpace);
    any = true;
  }
  if (!any) out.append(sjis::kNone);
  out.push_back('\n');
}

void Diagram(std::string& out, const shogi::Position& pos) {
  static constexpr std::string_view kFrame = "+---------------------------+\n";
  out.append(sjis::kColumnHeader).append(kFrame);
  for (int rank = 1; rank <= 9; ++rank) {
    out.push_back('|');
    // Files run from 9 down to 1, so the board is seen from the attacker's side with file 1 at the
    // right.
    for (int file = 9; file >= 1; --file) {
      const shogi::Cell c = pos.At(shogi::MakeSquare(file, rank));
      if (c == shogi::kEmpty) {
        out.append(sjis::kEmptySquare);
        continue;
      }
      // The one-byte side mark and the two-byte piece fill three columns, which over nine files
      // matches the width of the frame.
      out.push_back(shogi::SideOf(c) == shogi::kDefender ? 'v' : ' ');
      out.append(CellName(shogi::CodeOf(c)));
    }
    out.push_back('|');
    out.append(sjis::kKanjiNumerals[rank]).push_back('\n');
  }
  out.append(kFrame);
}

void MoveNumber(std::string& out, int number) {
  std::string digits;
  AppendDecimal(digits, number);
  // Numbers are right-aligned in four columns: 7 gets three spaces before it. The test also keeps
  // the unsigned subtraction from wrapping for five digits or more.
  if (digits.size() < 4) out.append(4 - digits.size(), ' ');
  out.append(digits).push_back(' ');
}

}  // namespace

void WriteKif(const Game& game, std::string& out) {
  for (const auto& [label, value] : HeaderItems(*game.problem))
    out.append(label).append(sjis::kCheckColon).append(value).push_back('\n');
  HandLine(out, game.start, shogi::kDefender);
  Diagram(out, game.start);
  HandLine(out, game.start, shogi::kAttacker);
  out.append(sjis::kKifMovesHeader);
  int number = 0;
  for (const GameMove& m : game.moves) {
    MoveNumber(out, ++number);
    if (m.same) {
      out.append(sjis::kSame).append(sjis::kWideSpace);
    } else {
      out.append(sjis::kWideDigits[shogi::FileOf(m.move.to)])
          .append(sjis::kKanjiNumerals[shogi::RankOf(m.move.to)]);
    }
    out.append(MoveName(m.move.piece));
    if (m.move.promote) out.append(sjis::kPromote);
    if (m.move.IsDrop()) {
      out.append(sjis::kDrop);
    } else {
      // The origin is two ASCII digits, file then rank: a piece leaving file 2, rank 7 gives
      // "(27)".
      out.push_back('(');
      out.push_back(static_cast<char>('0' + shogi::FileOf(m.move.from)));
      out.push_back(static_cast<char>('0' + shogi::RankOf(m.move.from)));
      out.push_back(')');
    }
    out.push_back('\n');
  }
  // An unresolved move takes precedence, so the mate lines cannot appear in a record that was cut
  // short.
  if (game.stopMove != 0) {
    out.push_back('*');
    out.append(StopComment(game)).push_back('\n');
  } else if (game.mate) {
    // The mate word takes a move number of its own, but the closing line counts only real moves:
    // after 3 moves it stands as number 4 and the count says 3.
    MoveNumber(out, number + 1);
    out.append(sjis::kMateWord).push_back('\n');
    out.append(sjis::kUntil);
    AppendDecimal(out, number);
    out.append(sjis::kMovesIn).append(sjis::kMateWord).push_back('\n');
  }
}

}  // namespace ranzo::formats
