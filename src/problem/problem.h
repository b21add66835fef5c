// The problem record of the database and the in-memory problem it decodes into.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/console.h"
#include "shogi/types.h"

namespace ranzo {

constexpr std::size_t kRecordSize = 330;
using ProblemRecord = std::array<unsigned char, kRecordSize>;

// The record's sides and piece codes are the rules engine's: a cell holds a
// code (1..7 歩 香 桂 銀 金 角 飛, 8 玉, kind + 8 promoted) and the attacker's
// flag.
using shogi::kAttacker;
using shogi::kAttackerFlag;
using shogi::kBishop;
using shogi::kDefender;
using shogi::kGold;
using shogi::kKing;
using shogi::kKnight;
using shogi::kLance;
using shogi::kNoPiece;
using shogi::kPawn;
using shogi::kPieceMask;
using shogi::kRook;
using shogi::kSilver;
using shogi::PieceCode;
using shogi::Side;

// The record's own layout, as it is decoded.
namespace record {

// A hand as the record counts it: index 0 the total, 1..7 the counts by piece
// code, 8 stays 0. (The solver's hand is another: mate::Hand.)
using Hand = std::array<int, 9>;
// [file][rank], both 1..9; row and column 0 stay 0.
using Board = std::array<std::array<int, 10>, 10>;

}  // namespace record

struct Problem {
  std::string numberText;      // database name, a space, the number in at least four digits
  record::Hand hands[2] = {};  // [kDefender], [kAttacker]
  record::Board board = {};
  char author[13] = {};
  char magazine[21] = {};
  char page[7] = {};
  char date[7] = {};
  int moveCount = 0;
  char remarks[19] = {};
  char title[11] = {};
  char classification = 0;
  char completeness = 0;
  char source[17] = {};
};

// Rewrites every field of problem from record, printing the record's faults.
void DecodeProblemRecord(const ProblemRecord& record, std::string_view databaseName, int problemNumber,
                         Problem& problem, Console& console);

// The defender holds every piece of the set that is neither on the board nor
// in the attacker's hand. Nothing is clamped: an overfull board gives negatives.
void CompleteDefenderHand(Problem& problem);

// A date field of the form 1YYYMM ("195806") as a year and a month (1958, 6);
// any other field stands as it is. The digits are not checked: "1" followed by
// other bytes gives what their codes give, as the old program printed it.
struct YearMonth {
  int year = 0;
  int month = 0;
};
std::optional<YearMonth> DecodedDate(const Problem& problem);

// The name of the record's completeness code "0" to "5" (完全, 余早詰, 不詰,
// 不詰と余早詰, 変化長, 駒余り) in Shift_JIS; empty for any other code.
std::string_view CompletenessName(char code);

// Overwrites the trailing ASCII spaces of a NUL-terminated text with NULs.
void TrimTrailingSpaces(char* text);

}  // namespace ranzo
