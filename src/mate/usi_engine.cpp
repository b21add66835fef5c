/*
 * Commands are parsed on the caller's thread, while a mate search runs on search_, one at a time.
 * SetPosition keeps a checked position; Go turns it if needed, fills the defender's hand and gives
 * the thread its own copy, and Search writes the answer. searching_, under doneMutex_, says
 * whether a search is running. The command thread replaces solver_ only when none is, and joins
 * the finished thread before that. Both threads write through Say.
 */
#include "mate/usi_engine.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>
#include <vector>

#include "mate/line.h"
#include "mate/turn.h"
#include "shogi/movegen.h"
#include "shogi/usi.h"

namespace ranzo::mate {

using shogi::Move;
using shogi::Position;

namespace {

constexpr std::string_view kStartSfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Takes the next word off the front of rest. The word is a view into the caller's line, so it must
// not outlive it; an empty word means that nothing but space was left.
std::string_view NextWord(std::string_view& rest) {
  while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !IsSpace(rest[end])) ++end;
  const std::string_view word = rest.substr(0, end);
  // The space after the word stays in rest. SetOption and SetPosition rely on it when they look
  // for " value " and " moves" with the leading space.
  rest.remove_prefix(end);
  return word;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// A count of decimal digits alone, at most max; false otherwise.
bool ReadCount(std::string_view text, std::uint64_t max, std::uint64_t& value) {
  // Nineteen digits reach at most 9999999999999999999, which fits in 64 bits, so the sum below
  // cannot overflow before it is compared with max. On failure value is left untouched.
  if (text.empty() || text.size() > 19) return false;
  std::uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = 10 * v + static_cast<std::uint64_t>(c - '0');
  }
  if (v > max) return false;
  value = v;
  return true;
}

bool Legal(const Position& pos, const Move& m) {
  shogi::MoveList legal;
  shogi::GenerateMoves(pos, legal);
  return std::find(legal.begin(), legal.end(), m) != legal.end();
}

// turned: the line is of the position turned round, and is sent in the
// squares of the GUI's position.
std::string Moves(const std::vector<Move>& line, bool turned) {
  std::string out;
  for (const Move& m : line)
    out.append(out.empty() ? "" : " ").append(shogi::UsiMove(turned ? TurnRound(m) : m));
  return out;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

void GiveTheRestToTheDefender(Position& pos) {
  // Board pieces are counted by the kind they have in hand, and whatever hand the defender had is
  // overwritten. With a set of 18 pawns, 10 on the board and 3 with the attacker, the defender
  // gets 5. A board with too many of a kind gives 0, not a negative count.
  int used[8] = {};
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) {
      const shogi::Cell c = pos.At(shogi::MakeSquare(file, rank));
      if (shogi::IsPiece(c)) ++used[shogi::HandKind(shogi::CodeOf(c))];
    }
  for (int k = shogi::kPawn; k <= shogi::kRook; ++k)
    pos.SetHand(shogi::kDefender, k,
                std::max(0, shogi::kPieceSet[k] - used[k] - pos.HandCount(shogi::kAttacker, k)));
}

UsiEngine::UsiEngine(std::ostream& out, const UsiSettings& settings) : out_(out), settings_(settings) {}

// The search thread uses this object, and destroying a joinable std::thread would end the program,
// so it is joined first.
UsiEngine::~UsiEngine() { Stop(); }

// The lock keeps an info line of the search from mixing with a reply of the command thread. The
// flush is needed because a GUI at the other end of a pipe waits for each line.
void UsiEngine::Say(std::string_view line) {
  const std::lock_guard<std::mutex> lock(outMutex_);
  out_ << line << '\n';
  out_.flush();
}

void UsiEngine::Wait() {
  std::unique_lock<std::mutex> lock(doneMutex_);
  doneCv_.wait(lock, [this] { return !searching_; });
}

// The search sees the flag at its next poll and still writes its answer before the join returns.
// The flag is then lowered so that it cannot end a later search. With no search running this
// changes nothing.
void UsiEngine::Stop() {
  stop_ = true;
  if (search_.joinable()) search_.join();
  stop_ = false;
}

// Call only while no search runs, since it may destroy the solver. A solver of the right size is
// kept along with its table.
bool UsiEngine::MakeSolver() {
  if (solver_ && solverMb_ == settings_.hashMb) return true;
  // The old table is freed before the new one is allocated, so the two never need memory together.
  // If the allocation fails, solver_ stays null and the next call tries again.
  solver_.reset();
  try {
    solver_ = std::make_unique<Solver>(settings_.hashMb << 20);
    solverMb_ = settings_.hashMb;
  } catch (const std::bad_alloc&) {
    Say("info string no memory for a table of " + std::to_string(settings_.hashMb) + " MB");
    solverMb_ = 0;
    return false;
  }
  solver_->CountFutileDrops(settings_.futileRule);
  return true;
}

bool UsiEngine::Command(std::string_view line) {
  std::string_view rest = line;
  // Words the engine does not know are passed over up to one it knows.
  for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
    if (word == "usi") {
      Say("id name " + settings_.name);
      Say("id author the ranzo32 developers");
      Say("option name USI_Hash type spin default " + std::to_string(settings_.hashMb) + " min 1 max " +
          std::to_string(kMaxHashMb));
      Say("option name NodeLimit type spin default " + std::to_string(settings_.nodeLimit) +
          " min 0 max 9223372036854775807");
      Say("usiok");
    } else if (word == "isready") {
      {
        const std::lock_guard<std::mutex> lock(doneMutex_);
        // A search holds the solver: its table is made again after it.
        if (!searching_) {
          // Joining under doneMutex_ cannot deadlock: the search thread clears searching_ in its
          // last locked section and does not take the mutex again.
          if (search_.joinable()) search_.join();
          MakeSolver();
        }
      }
      Say("readyok");
    } else if (word == "setoption") {
      SetOption(rest);
    } else if (word == "position") {
      SetPosition(rest);
    } else if (word == "go") {
      Go(rest);
    } else if (word == "stop") {
      Stop();
    } else if (word == "quit") {
      Stop();
      return false;
    } else if (word != "usinewgame" && word != "gameover" && word != "ponderhit" && word != "debug" &&
               word != "register") {
      continue;
    }
    return true;
  }
  return true;
}

// A bad or out-of-range value leaves the setting as it was. A new size takes effect at the next
// MakeSolver, and a new node limit at the next go, as a running search has its own copy.
void UsiEngine::SetOption(std::string_view rest) {
  if (NextWord(rest) != "name") return;
  const std::size_t at = rest.find(" value ");
  const std::string_view name = Trim(rest.substr(0, at));
  const std::string_view value =
      at == std::string_view::npos ? std::string_view() : Trim(rest.substr(at + 7));
  std::uint64_t v = 0;
  if (name == "USI_Hash" && ReadCount(value, kMaxHashMb, v) && v > 0) {
    settings_.hashMb = static_cast<std::size_t>(v);
  } else if (name == "NodeLimit" && ReadCount(value, std::numeric_limits<std::int64_t>::max(), v)) {
    settings_.nodeLimit = v;
  }
}

void UsiEngine::SetPosition(std::string_view rest) {
  // Cleared first, so that a command failing at any point below leaves no position, and go reports
  // positionError_ rather than solving the previous one.
  havePosition_ = false;
  positionError_ = "no position";
  std::string_view kind = NextWord(rest);
  std::string sfen;
  if (kind == "startpos") {
    sfen = kStartSfen;
  } else if (kind == "sfen") {
    // An SFEN contains spaces itself, so it is cut at " moves" and not read as one word. rest then
    // starts with that marker, as it does after startpos.
    const std::size_t at = rest.find(" moves");
    sfen = Trim(rest.substr(0, at));
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at);
  } else {
    return;
  }
  Position pos;
  std::string error = shogi::ReadSfen(sfen, pos);
  if (error.empty()) error = KingsFault(pos);
  if (!error.empty()) {
    positionError_ = "the position: " + error;
    return;
  }
  const std::string_view moves = NextWord(rest);
  if (!moves.empty() && moves != "moves") return;
  for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
    Move m{};
    if (!shogi::ParseUsiMove(pos, word, m) || !Legal(pos, m)) {
      positionError_ = "the move " + std::string(word) + " is not legal";
      return;
    }
    // Each move is read and checked against the position after the moves before it, so it must be
    // played before the next word is parsed.
    pos.Play(m);
  }
  position_ = pos;
  havePosition_ = true;
}

void UsiEngine::Go(std::string_view rest) {
  {
    const std::lock_guard<std::mutex> lock(doneMutex_);
    if (searching_) return;  // one search at a time
  }
  // A finished search leaves its thread joinable, and assigning a new thread to search_ in that
  // state would end the program.
  if (search_.joinable()) search_.join();
  if (NextWord(rest) != "mate") {
    Say("bestmove resign");  // a mate engine plays no games
    return;
  }
  const std::string_view time = NextWord(rest);
  std::uint64_t ms = 0;
  double seconds = 0;  // 0: infinite
  // "5000" gives 5 seconds. "0" is raised to 1 ms, since 0 seconds stands for no time limit; a
  // missing or unreadable time also leaves it at 0.
  if (time != "infinite" && ReadCount(time, std::uint64_t{1} << 40, ms))
    seconds = std::max(1.0, static_cast<double>(ms)) / 1000;
  // The side to move is the attacker; the other side's king is to be mated.
  // 後手 to move is solved as the position turned round.
  const bool turned = havePosition_ && SecondPlayerMates(position_);
  Position pos = turned ? TurnRound(position_) : position_;
  std::string why;
  if (!havePosition_) {
    why = positionError_;
  } else if (pos.ToMove() != shogi::kAttacker) {
    why = "gote to move, and sente has no king or is in check";
  } else if (pos.King(shogi::kDefender) == shogi::kNoSquare) {
    why = "the side not to move has no king to mate";
  } else if (pos.InCheck(shogi::kDefender)) {
    why = "the side not to move is in check";
  }
  // MakeSolver runs only when the position is acceptable, and reports its own failure, so why is
  // printed only when set.
  if (!why.empty() || !MakeSolver()) {
    if (!why.empty()) Say("info string " + why);
    Say("checkmate notimplemented");
    return;
  }
  // This must follow the turning: only then is the side holding the mating pieces kAttacker.
  GiveTheRestToTheDefender(pos);
  {
    const std::lock_guard<std::mutex> lock(doneMutex_);
    // Set before the thread starts, so that a Wait or go right after this one already finds the
    // search running.
    searching_ = true;
  }
  stop_ = false;
  search_ = std::thread([this, pos, turned, seconds, nodes = settings_.nodeLimit, infoMs = settings_.infoMs] {
    Search(pos, turned, seconds, nodes, infoMs);
  });
}

void UsiEngine::Search(const Position& pos, bool turned, double seconds, std::uint64_t nodeLimit,
                       int infoMs) {
  const auto start = std::chrono::steady_clock::now();
  // The solver is kept between searches, so progress is reported relative to its node count at the
  // start.
  const std::uint64_t first = solver_->Nodes();
  double nextInfo = infoMs / 1000.0;
  const auto info = [&](std::uint64_t nodes, int depth, const std::string& pv) {
    const double s = Seconds(start);
    const auto ms = static_cast<std::uint64_t>(s * 1000);
    const auto nps = static_cast<std::uint64_t>(s > 0 ? static_cast<double>(nodes) / s : 0);
    std::string line = "info";
    if (depth >= 0) line += " depth " + std::to_string(depth);
    line += " nodes " + std::to_string(nodes) + " nps " + std::to_string(nps) + " time " + std::to_string(ms);
    if (!pv.empty()) line += " pv " + pv;
    Say(line);
  };
  Limits limits;
  limits.nodes = nodeLimit > 0 ? nodeLimit : std::numeric_limits<std::uint64_t>::max() / 2;
  // Returning true ends the search. The stop flag is tested before the clock, and info lines go
  // out from here, so their spacing depends on how often the solver polls.
  limits.poll = [&](std::uint64_t nodes, int depth) {
    if (stop_) return true;
    const double s = Seconds(start);
    if (seconds > 0 && s >= seconds) return true;
    if (s >= nextInfo) {
      info(nodes - first, depth, "");
      nextInfo = s + infoMs / 1000.0;
    }
    return false;
  };
  solver_->SetLimits(limits);
  const Solution s = Solve(*solver_, pos);
  const bool cut = solver_->LimitHit();
  // The poll refers to locals of this function, while the solver outlives it, so it must be
  // removed before returning.
  solver_->SetLimits(Limits());
  // The answer unless something better is established: a mate is sent only when its length is
  // exact and its line passes LineMates. A proof without those still ends as a timeout, with an
  // info string telling why.
  std::string answer = "checkmate timeout";
  if (s.outcome == Outcome::kDisproven) {
    info(s.nodes, -1, "");
    answer = "checkmate nomate";
  } else if (s.outcome == Outcome::kProven && s.exact && !s.line.empty() && LineMates(pos, s.line, !cut)) {
    info(s.nodes, s.length, Moves(s.line, turned));
    answer = "checkmate " + Moves(s.line, turned);
  } else {
    info(s.nodes, -1, "");
    if (s.outcome == Outcome::kProven && s.exact && !cut)
      Say("info string the main line found does not play out to a mate: not sent");
    else if (s.outcome == Outcome::kProven)
      Say("info string a mate within " + std::to_string(s.length) +
          " plies, its main line not found in time");
  }
  {
    // Done as the answer goes out: a GUI sends its next go once it reads
    // it, and that go must not find the search still running.
    const std::lock_guard<std::mutex> lock(doneMutex_);
    Say(answer);
    searching_ = false;
  }
  // The lock is already released, so a woken Wait can take it at once.
  doneCv_.notify_all();
}

void UsiEngine::Run(std::istream& in) {
  std::string line;
  while (std::getline(in, line))
    if (!Command(line)) return;
  // Input that ends without quit still gets the running search's answer written before the return.
  Stop();
}

int RunUsiSession(std::istream& in, std::ostream& out, const UsiSettings& settings,
                  std::string_view firstLine) {
  UsiEngine engine(out, settings);
  // A first line of quit ends the session before anything is read from in.
  if (!firstLine.empty() && !engine.Command(firstLine)) return 0;
  engine.Run(in);
  return 0;
}

}  // namespace ranzo::mate
