// A problem as today's formats write it: its texts, its position as the rules
// engine holds it, and the resolved moves of its main line.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "problem/problem.h"
#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::formats {

struct GameMove {
  shogi::Move move;
  shogi::Side side;
  int captured;     // the code of the piece taken, 0 for none
  bool same;        // to the destination of the move before (同)
  bool mayPromote;  // a board move that could promote, whether it does or not
  std::string ki2;  // the KI2 text in the standard notation: "２二銀", "同角上成"
};

struct Game {
  const Problem* problem = nullptr;
  shogi::Position start;
  std::vector<GameMove> moves;
  // The move that did not resolve and ends the moves, or 0.
  int stopMove = 0;
  std::string stopText;  // its source text, Shift_JIS
  bool mate = false;     // the moves end in checkmate
};

// Collects one problem's moves as the replay resolves them.
class GameBuilder {
 public:
  // The problem's position as the replay sets it up.
  void Begin(const Problem& problem);
  // A legal move of the side to move.
  void Add(const shogi::Move& move);
  // The move number moveNumber (from 1) did not resolve; text is its source.
  void Stop(int moveNumber, std::string_view text);
  // The game, its ending worked out.
  const Game& Finish();

 private:
  Game game_;
  shogi::Position position_;
  shogi::Square previous_ = shogi::kNoSquare;
};

// The record's texts as header items, Shift_JIS: {label, value}, the labels
// of the problem file without their "：" ("作品番号", "作品名", …). Values lose
// their padding spaces; a control byte in a field (a line break, ESC, BEL,
// DEL) becomes a space, so that an item stays one line of plain text.
std::vector<std::pair<std::string_view, std::string>> HeaderItems(const Problem& problem);

// The text of a move that did not resolve: "3手目 22金：指し手が特定できません（…）",
// control bytes of the source as spaces.
std::string StopComment(const Game& game);

}  // namespace ranzo::formats
