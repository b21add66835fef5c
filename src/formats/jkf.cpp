/*
 * Appends a game to a string as one JSON object in JKF, the JSON form of a shogi record: header,
 * start position, then moves. WriteJkf builds the syntax by hand, so the order of its appends is
 * the order of the output and each comma is placed explicitly. Texts arrive in Shift_JIS and go
 * through String, which converts and escapes them, while keys, piece names and digits are ASCII
 * appended as they are. game.problem must be set, because the header is read through it.
 */
#include "common/chars.h"
#include "common/sjis.h"
#include "common/utf8.h"
#include "formats/formats.h"

namespace ranzo::formats {

namespace {

// Indexed by piece code. Entries 0 and 13 are blank: 0 is no piece, and 13 is where a promoted
// gold would fall, as TO (9) stands eight above FU (1).
constexpr std::string_view kKinds[] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                       "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};

// A Shift_JIS text as a JSON string, in UTF-8.
void String(std::string& out, std::string_view sjisText) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : ShiftJisToUtf8(sjisText, nullptr)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      out.append("\\u00").push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void Place(std::string& out, shogi::Square s) {
  out.append("{\"x\":").push_back(static_cast<char>('0' + shogi::FileOf(s)));
  out.append(",\"y\":").push_back(static_cast<char>('0' + shogi::RankOf(s)));
  out.push_back('}');
}

int Color(shogi::Side side) { return side == shogi::kAttacker ? 0 : 1; }

// The direction words of a KI2 move text as JKF's relative: the side (L C R)
// before the movement (U M D), or H for 打.
std::string Relative(std::string_view ki2) {
  char side = 0;
  char movement = 0;
  // Steps by whole characters, since the second byte of a Shift_JIS character can equal the first
  // byte of another and give a false match.
  for (std::size_t i = 0; i < ki2.size(); i += CharLength(ki2, i)) {
    if (At(ki2, i, sjis::kLeft)) side = 'L';
    if (At(ki2, i, sjis::kStraight)) side = 'C';
    if (At(ki2, i, sjis::kRight)) side = 'R';
    if (At(ki2, i, sjis::kUp)) movement = 'U';
    if (At(ki2, i, sjis::kSideways)) movement = 'M';
    if (At(ki2, i, sjis::kBack)) movement = 'D';
    // A drop takes the place of the side letter, so H comes first in the result just as L, C or R
    // would.
    if (At(ki2, i, sjis::kDrop)) side = 'H';
  }
  std::string r;
  if (side != 0) r.push_back(side);
  if (movement != 0) r.push_back(movement);
  return r;
}

void Comments(std::string& out, const std::vector<std::string>& lines) {
  out.append("\"comments\":[");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back(',');
    String(out, lines[i]);
  }
  out.push_back(']');
}

}  // namespace

void WriteJkf(const Game& game, std::string& out) {
  out.append("{\"header\":{");
  bool first = true;
  for (const auto& [label, value] : HeaderItems(*game.problem)) {
    if (!first) out.push_back(',');
    first = false;
    String(out, label);
    out.push_back(':');
    String(out, value);
  }
  out.append("},\"initial\":{\"preset\":\"OTHER\",\"data\":{\"board\":[");
  // The outer array runs over files and the inner one over ranks, both from 1, so board[1][3] is
  // file 2, rank 4.
  for (int file = 1; file <= 9; ++file) {
    out.append(file > 1 ? ",[" : "[");
    for (int rank = 1; rank <= 9; ++rank) {
      if (rank > 1) out.push_back(',');
      const shogi::Cell c = game.start.At(shogi::MakeSquare(file, rank));
      if (c == shogi::kEmpty) {
        out.append("{}");
        continue;
      }
      out.append("{\"color\":").push_back(static_cast<char>('0' + Color(shogi::SideOf(c))));
      out.append(",\"kind\":\"").append(kKinds[shogi::CodeOf(c)]).append("\"}");
    }
    out.push_back(']');
  }
  out.append("],\"color\":").push_back(static_cast<char>('0' + Color(game.start.ToMove())));
  out.append(",\"hands\":[");
  // The attacker comes first, so that the index into hands equals the number Color gives the side.
  for (const shogi::Side side : {shogi::kAttacker, shogi::kDefender}) {
    out.append(side == shogi::kAttacker ? "{" : ",{");
    for (int kind = shogi::kPawn; kind <= shogi::kRook; ++kind) {
      if (kind > shogi::kPawn) out.push_back(',');
      out.append("\"").append(kKinds[kind]).append("\":");
      AppendDecimal(out, game.start.HandCount(side, kind));
    }
    out.push_back('}');
  }
  // Entry 0 stands for the start position, which puts move n at index n.
  out.append("]}},\"moves\":[{}");
  for (std::size_t i = 0; i < game.moves.size(); ++i) {
    const GameMove& m = game.moves[i];
    out.append(",{\"move\":{\"color\":").push_back(static_cast<char>('0' + Color(m.side)));
    if (!m.move.IsDrop()) {
      out.append(",\"from\":");
      Place(out, m.move.from);
    }
    out.append(",\"to\":");
    Place(out, m.move.to);
    out.append(",\"piece\":\"").append(kKinds[m.move.piece]).push_back('"');
    if (m.same) out.append(",\"same\":true");
    // The key is left out where promotion was not possible; false therefore means that it was
    // declined.
    if (m.mayPromote) out.append(m.move.promote ? ",\"promote\":true" : ",\"promote\":false");
    if (m.captured != 0) out.append(",\"capture\":\"").append(kKinds[m.captured]).push_back('"');
    const std::string relative = Relative(m.Ki2());
    if (!relative.empty()) out.append(",\"relative\":\"").append(relative).push_back('"');
    out.push_back('}');
    // The comment about the unresolved move hangs on the last move that did resolve: with stopMove
    // 3 it goes into entry 2.
    if (game.stopMove != 0 && i + 1 == game.moves.size()) {
      out.push_back(',');
      Comments(out, {StopComment(game)});
    }
    out.push_back('}');
  }
  if (game.stopMove != 0 && game.moves.empty()) {
    // With no moves the output ends in "[{}", so cutting two bytes leaves the array open for the
    // replacement object.
    out.resize(out.size() - 2);  // the start's comment in place of its empty object
    out.push_back('{');
    Comments(out, {StopComment(game)});
    out.push_back('}');
  }
  if (game.mate) out.append(",{\"special\":\"TSUMI\"}");
  out.append("]}\n");
}

}  // namespace ranzo::formats
