// A problem as today's formats write it: its texts, its position as the rules
// engine holds it, and the resolved moves of its main line.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "notation/line.h"
#include "problem/problem.h"
#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::formats {

// A move with its side, capture, 同 and KI2 text, as the line's writer gives it.
using GameMove = notation::LineMove;

struct Game {
  const Problem* problem = nullptr;
  shogi::Position start;
  std::vector<GameMove> moves;
  // The move that did not resolve and ends the moves, or 0.
  int stopMove = 0;
  std::string stopText;  // its source text, Shift_JIS
  bool mate = false;     // the moves end in checkmate
};

// Collects one problem's moves as the replay resolves and writes them.
class GameBuilder {
 public:
  // The problem and its position as it is set up.
  void Begin(const Problem& problem, const shogi::Position& start);
  // The next move, written on the position the moves before it leave.
  void Add(const GameMove& move);
  // The move number moveNumber (from 1) did not resolve; text is its source.
  void Stop(int moveNumber, std::string_view text);
  // The moves end on last: whether they mate is settled.
  void End(const shogi::Position& last);
  // The game.
  const Game& Finish() const { return game_; }

 private:
  Game game_;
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
