// The mate solver as a USI engine: the commands of the USI protocol that
// shogi GUIs send a mate engine, read one a line, and the answers.
//
//   usi                  id name, id author, the options, usiok
//   isready              readyok (the table made first, when its size changed)
//   setoption name USI_Hash value MB      the table's size
//   setoption name NodeLimit value N      nodes a search may take; 0: no limit
//   usinewgame, gameover  nothing to do
//   position startpos|sfen SFEN [moves M...]
//   go mate MS|infinite  a search on a thread of its own; answered by
//                        "checkmate <moves>" (the shortest mate's main line),
//                        "checkmate nomate", "checkmate timeout" (MS passed,
//                        the node limit reached, stop) or "checkmate
//                        notimplemented" (no position the solver takes)
//   go ...               (no mate search) bestmove resign
//   stop                 the search ends now with what is known
//   quit                 stop and leave
//
// While it searches, "info depth D nodes N nps R time T" about once a
// second; before the answer, one with the main line as pv. Lines the engine
// does not know are passed over, a word at a time from the front as the
// protocol says ("joho isready" is isready), and so are commands that come
// when they mean nothing (stop with no search, go while searching).
//
// As with --solve the defender holds every piece that is neither on the
// board nor in the attacker's hand.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "mate/solver.h"
#include "shogi/position.h"

namespace ranzo::mate {

// The defender holds every piece not on the board nor in the attacker's hand.
void GiveTheRestToTheDefender(shogi::Position& pos);

struct UsiSettings {
  std::string name = "ranzo_mate";  // after "id name"
  std::size_t hashMb = 256;         // USI_Hash's default
  std::uint64_t nodeLimit = 0;      // NodeLimit's default; 0: none
  int infoMs = 1000;                // between two info lines of a search
  bool futileRule = true;           // futile interpositions not counted (false: --plain)
};

class UsiEngine {
 public:
  // Everything the engine says goes to out, a line at a time, flushed.
  UsiEngine(std::ostream& out, const UsiSettings& settings);
  ~UsiEngine();  // stops a search and waits for its answer
  UsiEngine(const UsiEngine&) = delete;
  UsiEngine& operator=(const UsiEngine&) = delete;

  // One line of the GUI's; false once it was quit.
  bool Command(std::string_view line);
  // The lines of in until quit or its end, which counts as quit.
  void Run(std::istream& in);
  // Waits until no search runs (its answer written).
  void Wait();

  static constexpr std::size_t kMaxHashMb = std::size_t{1} << 20;

 private:
  void Say(std::string_view line);
  void SetOption(std::string_view rest);
  void SetPosition(std::string_view rest);
  void Go(std::string_view rest);
  void Stop();
  bool MakeSolver();
  void Search(const shogi::Position& pos, bool turned, double seconds, std::uint64_t nodeLimit, int infoMs);

  std::ostream& out_;
  std::mutex outMutex_;
  UsiSettings settings_;
  std::size_t solverMb_ = 0;  // the size of solver_'s table
  std::unique_ptr<Solver> solver_;
  bool havePosition_ = false;
  std::string positionError_ = "no position";  // why the last position command gave none
  shogi::Position position_;
  std::thread search_;
  std::atomic<bool> stop_{false};
  std::mutex doneMutex_;
  std::condition_variable doneCv_;
  bool searching_ = false;  // under doneMutex_
};

// ranzo_mate --usi: a session on standard input and output. firstLine, when
// not empty, is a line already read from in.
int RunUsiSession(std::istream& in, std::ostream& out, const UsiSettings& settings,
                  std::string_view firstLine = {});

}  // namespace ranzo::mate
