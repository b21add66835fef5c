// Legal moves, checkmate and move-path counting.
#pragma once

#include <cstdint>

#include "shogi/position.h"
#include "shogi/types.h"

namespace ranzo::shogi {

// Replaces list with every legal move of the side to move: moves with and
// without promotion where both are allowed, and drops. Left out: a pawn,
// lance or knight going where it could never move again unpromoted, a second
// unpromoted pawn of a side on one file, a pawn drop that mates, and any move
// after which the mover's own king stands attacked.
void GenerateMoves(const Position& pos, MoveList& list);

// The legal moves that land on one square, as GenerateMoves would list them.
void GenerateMovesTo(const Position& pos, Square to, MoveList& list);

// The moves to one square as the pieces move, before the tests of the mover's
// king and of a mating pawn drop: a pinned piece's moves too.
void GeneratePieceMovesTo(const Position& pos, Square to, MoveList& list);

// Whether a move of GeneratePieceMovesTo's is legal.
bool IsLegal(const Position& pos, const Move& m);

// Whether the side to move has a legal move; in check, only its evasions
// are tried.
bool HasLegalMove(const Position& pos);

// The legal moves of a side in check, as GenerateMoves would list them in
// some order: king moves, captures of a lone checker, and the moves and drops
// between a line piece checking from afar and the king.
void GenerateEvasions(const Position& pos, MoveList& list);
bool HasEvasion(const Position& pos);
// The number of evasions, or any number from cap up when there are at least
// cap: the king's moves are counted first and the rest generated only when
// they are fewer. Whether the king has a move, and whether any evasion is a
// move on the board (no drop), are told exactly whatever the cap.
struct EvasionCount {
  int count = 0;
  bool kingMove = false;
  bool boardMove = false;
};
EvasionCount CountEvasions(const Position& pos, int cap);

// The legal moves of the side to move that check the opponent's king, as
// GenerateMoves would list them filtered by GivesCheck, in some order.
void GenerateChecks(const Position& pos, MoveList& list);
// The number of GenerateChecks's moves, or any number from cap up when
// there are at least cap: the search stops once cap are found.
int CountChecks(const Position& pos, int cap);
bool GivesCheck(const Position& pos, Move m);

// The side to move has a king, it is attacked, and no move helps.
bool IsCheckmate(const Position& pos);

// The number of move sequences of depth moves from pos.
std::uint64_t Perft(const Position& pos, int depth);

}  // namespace ranzo::shogi
