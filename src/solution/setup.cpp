/*
 * Copies a decoded problem's board and hands into a fresh position, leaving out or zeroing what
 * cannot be taken, so a position is built even when a fault is returned.
 */
#include "solution/setup.h"

#include "common/sjis.h"

namespace ranzo {

namespace {

constexpr int kCodeWithoutPiece = 13;  // 金 + 8

}  // namespace

SetupStatus SetUpPosition(const Problem& problem, shogi::Position& pos) {
  pos = shogi::Position();
  SetupStatus status = SetupStatus::kOk;
  // Keeps only the first fault, so the order of the checks matters: an extra king and a negative
  // hand together give kExtraKing.
  const auto fault = [&status](SetupStatus s) {
    if (status == SetupStatus::kOk) status = s;
  };
  for (int file = 1; file <= 9; ++file) {
    for (int rank = 1; rank <= 9; ++rank) {
      const int value = problem.board[file][rank];
      const int code = value & kPieceMask;
      if (code == kNoPiece || code == kCodeWithoutPiece) {
        // A value of 0 is an ordinary empty square; any other value here lacks a piece and is a
        // fault.
        if (value != 0) fault(SetupStatus::kCellWithoutPiece);
        continue;
      }
      const Side side = (value & kAttackerFlag) != 0 ? kAttacker : kDefender;
      // Asked before Put, so that the king found is one from an earlier square.
      if (code == kKing && pos.King(side) != shogi::kNoSquare) fault(SetupStatus::kExtraKing);
      pos.Put(shogi::MakeSquare(file, rank), shogi::MakeCell(side, code));
    }
  }
  for (const Side side : {kDefender, kAttacker}) {
    for (int kind = kPawn; kind <= kRook; ++kind) {
      const int count = problem.hands[side][kind];
      if (count < 0) fault(SetupStatus::kNegativeHand);
      pos.SetHand(side, kind, count < 0 ? 0 : count);
    }
  }
  if (pos.King(shogi::kDefender) == shogi::kNoSquare) fault(SetupStatus::kNoDefenderKing);
  if (pos.InCheck(shogi::kDefender)) fault(SetupStatus::kDefenderInCheck);
  return status;
}

std::string_view SetupReason(SetupStatus status) {
  // Indexed by the status value, so the entries must keep the order of SetupStatus.
  static constexpr std::string_view kWhy[] = {{},
                                              sjis::kSetupExtraKing,
                                              sjis::kSetupCellWithoutPiece,
                                              sjis::kSetupNegativeHand,
                                              sjis::kSetupNoDefenderKing,
                                              sjis::kSetupDefenderInCheck};
  return kWhy[static_cast<int>(status)];
}

}  // namespace ranzo
