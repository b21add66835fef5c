// ranzo_mate: mating problems as SFEN, one a line ("sfen " before it or
// not), from the files named or stdin; for each, one line in input order:
// "mate N", "nomate" or "unknown", the nodes, the milliseconds and the main
// line in USI. A position of 後手 to move is solved for 後手 (its moves in
// the position's own squares).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "mate/line.h"
#include "mate/solver.h"
#include "mate/turn.h"
#include "shogi/usi.h"

namespace {

using ranzo::mate::Outcome;

void Usage() {
  std::fputs("usage: ranzo_mate [--hash MB] [--nodes N] [--seconds S] [--plain] [--stats] [FILE...]\n",
             stderr);
}

// The defender holds every piece not on the board nor in the attacker's hand.
void GiveTheRestToTheDefender(ranzo::shogi::Position& pos) {
  // Indexed by hand kind; the loop over the hands starts at kPawn, so whatever is counted in slot
  // 0 gives nothing to the defender.
  static constexpr int kSet[8] = {0, 18, 4, 4, 4, 4, 2, 2};
  int used[8] = {};
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) {
      const auto c = pos.At(ranzo::shogi::MakeSquare(file, rank));
      if (ranzo::shogi::IsPiece(c)) ++used[ranzo::shogi::HandKind(ranzo::shogi::CodeOf(c))];
    }
  // Any defender's hand read from the SFEN is overwritten. With 5 pawns on the board and 2 in the
  // attacker's hand, the defender gets 18 - 5 - 2 = 11; a position with more pieces than the set
  // gives 0, not a negative count.
  for (int k = ranzo::shogi::kPawn; k <= ranzo::shogi::kRook; ++k)
    pos.SetHand(ranzo::shogi::kDefender, k,
                std::max(0, kSet[k] - used[k] - pos.HandCount(ranzo::shogi::kAttacker, k)));
}

void SolveLine(ranzo::mate::Solver& solver, std::string line, bool stats) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  // Blank and # lines print nothing, so the answers match the problems in order, not the input's
  // line numbers.
  if (line.empty() || line[0] == '#') return;
  ranzo::shogi::Position pos;
  const std::string error = ranzo::shogi::ReadSfen(line, pos);
  // 後手 mating: solved turned round, the moves shown in the position's squares.
  const bool turned = error.empty() && ranzo::mate::SecondPlayerMates(pos);
  if (turned) pos = ranzo::mate::TurnRound(pos);
  // The error is tested first, so a position that failed to read is not looked into. The other
  // tests see the position after any turning round.
  if (!error.empty() || pos.ToMove() != ranzo::shogi::kAttacker || pos.King(ranzo::shogi::kDefender) == 0 ||
      pos.InCheck(ranzo::shogi::kDefender)) {
    std::printf("unknown 0 0 (%s)\n",
                error.empty() ? "not a mating problem: the attacker to move, the defender's king not in check"
                              : error.c_str());
    return;
  }
  // Done after the turning, since it fills the hand of kDefender as the solver will see it. The
  // solver takes the defender's interposing drops from this hand.
  GiveTheRestToTheDefender(pos);
  const auto start = std::chrono::steady_clock::now();
  const ranzo::mate::Solution s = ranzo::mate::Solve(solver, pos);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // A mate whose shortest length could not be settled counts as unknown: s.length is then only an
  // upper bound, and s.line is empty.
  std::string verdict = s.outcome == Outcome::kDisproven           ? "nomate"
                        : s.outcome == Outcome::kProven && s.exact ? "mate " + std::to_string(s.length)
                                                                   : "unknown";
  std::printf("%s %llu %.0f", verdict.c_str(), static_cast<unsigned long long>(s.nodes), ms);
  for (const auto& m : s.line)
    std::printf(" %s", ranzo::shogi::UsiMove(turned ? ranzo::mate::TurnRound(m) : m).c_str());
  std::printf("\n");
  // Each answer goes out before the next problem is read, so a program at the other end of a pipe
  // need not wait for a full buffer.
  std::fflush(stdout);
  if (stats) {
    const auto& t = solver.TableCounts();
    // Percent of all looks, 0 when there were none: 50 of 200 gives 25.0.
    const auto share = [&](std::uint64_t n) {
      return t.looks ? 100.0 * static_cast<double>(n) / static_cast<double>(t.looks) : 0.0;
    };
    std::fprintf(
        stderr,
        "table since the start: %llu looks, %.1f%% found, %.1f%% decided; %llu entries made, %llu of them in place of another\n",
        static_cast<unsigned long long>(t.looks), share(t.found), share(t.decided),
        static_cast<unsigned long long>(t.stores), static_cast<unsigned long long>(t.replaced));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t hashMb = 256;
  ranzo::mate::Limits limits;
  bool plain = false, stats = false;
  int first = 1;
  // Options end at the first argument without the dashes; one given after a file name is taken as
  // a file.
  for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
    const std::string option = argv[first];
    const bool valued = option == "--hash" || option == "--nodes" || option == "--seconds";
    if (valued && first + 1 >= argc) return Usage(), 2;
    if (option == "--hash") {
      hashMb = std::strtoull(argv[++first], nullptr, 10);
    } else if (option == "--nodes") {
      limits.nodes = std::strtoull(argv[++first], nullptr, 10);
    } else if (option == "--seconds") {
      // Zero or less sets no deadline.
      limits.seconds = std::strtod(argv[++first], nullptr);
    } else if (option == "--plain") {
      plain = true;
    } else if (option == "--stats") {
      stats = true;
    } else {
      return Usage(), 2;
    }
  }
  // Text that is no number reads as 0 and is refused here. The upper bound, 2^20 MB, keeps the
  // shift to bytes below at 2^40 or less.
  if (hashMb == 0 || hashMb > (std::size_t{1} << 20)) return Usage(), 2;
  // One solver serves every problem: each gets its own node and time budget in Solve, while the
  // table is kept from one to the next.
  ranzo::mate::Solver solver(hashMb << 20);
  solver.SetLimits(limits);
  // Set before the first problem, since changing the rule clears the table.
  solver.CountFutileDrops(!plain);
  std::string line;
  if (first == argc) {
    while (std::getline(std::cin, line)) SolveLine(solver, line, stats);
    return 0;
  }
  // An unreadable file ends the run with 1; the answers for the files before it are already
  // printed, and those after it are not opened.
  for (int i = first; i < argc; ++i) {
    std::ifstream in(argv[i]);
    if (!in) {
      std::fprintf(stderr, "ranzo_mate: cannot read %s\n", argv[i]);
      return 1;
    }
    while (std::getline(in, line)) SolveLine(solver, line, stats);
  }
  return 0;
}
