// ranzo_mate: mating problems as SFEN, one a line ("sfen " before it or
// not), from the files named or stdin; for each, one line in input order:
// "mate N", "nomate" or "unknown", the nodes, the milliseconds and the main
// line in USI. With --usi, or when the first line of stdin is "usi", a mate
// engine for shogi GUIs that speaks the USI protocol (mate/usi_engine.h).
// A position of 後手 to move is solved for 後手 (its moves in the position's
// own squares).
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
#include "mate/usi_engine.h"
#include "shogi/usi.h"

namespace {

using ranzo::mate::Outcome;

constexpr const char* kUsage =
    "usage: ranzo_mate [--hash MB] [--nodes N] [--seconds S] [--plain] [--stats] [FILE...]\n"
    "       ranzo_mate --usi [--hash MB] [--nodes N] [--plain]\n"
    "       ranzo_mate --help | --version\n"
    "Solves the mating problems of the SFEN lines of the files, or of stdin, one\n"
    "answer a line: mate N, nomate or unknown, the nodes, the milliseconds, the\n"
    "main line in USI. --usi (or a first line \"usi\" on stdin): a USI mate engine.\n"
    "  --hash MB     the table's size (default 256)\n"
    "  --nodes N     nodes a problem may take (default 100000000; with --usi none)\n"
    "  --seconds S   seconds a problem may take (default none)\n"
    "  --plain       every interposition counted, the futile ones too\n"
    "  --stats       the table's counts on stderr after each problem\n";

void Usage() { std::fputs(kUsage, stderr); }

void SolveLine(ranzo::mate::Solver& solver, std::string line, bool stats) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty() || line[0] == '#') return;
  ranzo::shogi::Position pos;
  std::string error = ranzo::shogi::ReadSfen(line, pos);
  if (error.empty()) error = ranzo::mate::KingsFault(pos);
  // 後手 mating: solved turned round, the moves shown in the position's squares.
  const bool turned = error.empty() && ranzo::mate::SecondPlayerMates(pos);
  if (turned) pos = ranzo::mate::TurnRound(pos);
  if (!error.empty() || pos.ToMove() != ranzo::shogi::kAttacker || pos.King(ranzo::shogi::kDefender) == 0 ||
      pos.InCheck(ranzo::shogi::kDefender)) {
    std::printf("unknown 0 0 (%s)\n",
                error.empty() ? "not a mating problem: the attacker to move, the defender's king not in check"
                              : error.c_str());
    return;
  }
  ranzo::mate::GiveTheRestToTheDefender(pos);
  const auto start = std::chrono::steady_clock::now();
  const ranzo::mate::Solution s = ranzo::mate::Solve(solver, pos);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::string verdict = s.outcome == Outcome::kDisproven           ? "nomate"
                        : s.outcome == Outcome::kProven && s.exact ? "mate " + std::to_string(s.length)
                                                                   : "unknown";
  std::printf("%s %llu %.0f", verdict.c_str(), static_cast<unsigned long long>(s.nodes), ms);
  // A length proven, its main line then cut short by the limits: no line
  // rather than the part of one.
  if (s.outcome == Outcome::kProven && s.exact && !ranzo::mate::LineMates(pos, s.line, !solver.LimitHit())) {
    std::printf(" (%s)", solver.LimitHit() ? "the main line not found within the limits"
                                           : "the main line found does not play out to a mate");
  } else {
    for (const auto& m : s.line)
      std::printf(" %s", ranzo::shogi::UsiMove(turned ? ranzo::mate::TurnRound(m) : m).c_str());
  }
  std::printf("\n");
  std::fflush(stdout);
  if (stats) {
    const auto& t = solver.TableCounts();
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
  bool plain = false, usi = false, nodesGiven = false, stats = false;
  int first = 1;
  for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
    const std::string option = argv[first];
    if (option == "--help") return std::fputs(kUsage, stdout), 0;
    if (option == "--version") return std::printf("ranzo_mate %s\n", RANZO_VERSION), 0;
    const bool valued = option == "--hash" || option == "--nodes" || option == "--seconds";
    if (valued && first + 1 >= argc) return Usage(), 2;
    if (option == "--hash") {
      hashMb = std::strtoull(argv[++first], nullptr, 10);
    } else if (option == "--nodes") {
      limits.nodes = std::strtoull(argv[++first], nullptr, 10);
      nodesGiven = true;
    } else if (option == "--seconds") {
      limits.seconds = std::strtod(argv[++first], nullptr);
    } else if (option == "--plain") {
      plain = true;
    } else if (option == "--usi") {
      usi = true;
    } else if (option == "--stats") {
      stats = true;
    } else {
      return Usage(), 2;
    }
  }
  if (hashMb == 0 || hashMb > ranzo::mate::UsiEngine::kMaxHashMb) return Usage(), 2;
  ranzo::mate::UsiSettings engine;
  engine.name = std::string("ranzo_mate ") + RANZO_VERSION;
  engine.hashMb = hashMb;
  engine.nodeLimit = nodesGiven ? limits.nodes : 0;
  engine.futileRule = !plain;
  if (usi) {
    if (first != argc) return Usage(), 2;
    return ranzo::mate::RunUsiSession(std::cin, std::cout, engine);
  }
  std::string line;
  bool stdinLine = false;
  if (first == argc) {
    // A GUI starts an engine with "usi".
    if (!std::getline(std::cin, line)) return 0;
    std::string word = line;
    while (!word.empty() && (word.back() == '\r' || word.back() == ' ')) word.pop_back();
    if (word == "usi") return ranzo::mate::RunUsiSession(std::cin, std::cout, engine, word);
    stdinLine = true;
  }
  ranzo::mate::Solver solver(hashMb << 20);
  solver.SetLimits(limits);
  solver.CountFutileDrops(!plain);
  if (stdinLine) {
    do SolveLine(solver, line, stats);
    while (std::getline(std::cin, line));
    return 0;
  }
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
