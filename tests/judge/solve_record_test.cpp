// --solve on a record's own line, read as the problem file writes it: the
// line that mates before its end, the line that stops playing at some move,
// and the direction words of --check. Every length is the brute force's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/conversion.h"
#include "common/sjis.h"
#include "common/utf8.h"
#include "judge/solve.h"
#include "mate/brute.h"
#include "mate/support.h"
#include "notation/notation.h"
#include "shogi/movegen.h"
#include "shogi/sfen.h"
#include "solution/setup.h"
#include "solution/translator.h"
#include "support/record_builder.h"

namespace ranzo {
namespace {

constexpr int kSet[8] = {0, 18, 4, 4, 4, 4, 2, 2};

// The problem of the SFEN, the defender holding the rest of the set.
Problem WithTheRest(const char* sfen) {
  Problem p = test::ProblemFromSfen(sfen);
  int used[8] = {};
  for (int file = 1; file <= 9; ++file)
    for (int rank = 1; rank <= 9; ++rank) {
      const int code = p.board[file][rank] & kPieceMask;
      if (code != kNoPiece && code != kKing) ++used[code > 8 ? code - 8 : code];
    }
  for (int k = kPawn; k <= kRook; ++k) {
    const int rest = kSet[k] - used[k] - p.hands[kAttacker][k];
    p.hands[kDefender][k] = rest;
    p.hands[kDefender][0] += rest;
  }
  return p;
}

struct Read {
  std::string line;  // the --solve line, Shift_JIS
  std::vector<shogi::Move> given;
};

// The record's lines (UTF-8 here) read as a run reads them, and judged.
Read Judge(const Problem& problem, const std::vector<const char*>& texts, bool check) {
  Options options;
  options.solve = true;
  options.check = check;
  SolutionLines lines(options);
  lines.BeginProblem(problem, 1);
  MoveTranslator translator;
  StringConsole console;
  for (const char* text : texts) {
    std::string buffer = test::Sjis(text);
    buffer.push_back('\0');
    const std::string_view translated = translator.Translate(buffer.data(), console);
    lines.OnSolutionLine(buffer.data(), translated, console);
  }
  SolveJob job;
  job.Set(problem, lines.Replayed(), 1, lines.Given(), lines.GivenMoves());
  SolveSettings settings;
  settings.hashBytes = 16 << 20;
  StringConsole out;
  PrintSolveLine(out, ProblemJudge(settings).Judge(job), notation::SquareStyle::kAscii);
  return {out.text, job.given};
}

// The problem of the SFEN, with no line of its own, judged; its --solve
// line printed on out.
SolveVerdict JudgeWithoutLine(const char* sfen, StringConsole& out) {
  SolveJob job;
  const Problem problem = test::ProblemFromSfen(sfen);
  Replay replay;
  replay.Begin(problem);
  job.Set(problem, replay, 1, {});
  SolveSettings settings;
  settings.hashBytes = 16 << 20;
  SolveVerdict r = ProblemJudge(settings).Judge(job);
  PrintSolveLine(out, r, notation::SquareStyle::kAscii);
  return r;
}

// The main line the --solve line prints, its moves read back as KI2.
std::vector<shogi::Move> PrintedLine(const shogi::Position& start, std::string_view line) {
  std::vector<shogi::Move> moves;
  const std::size_t at = line.find(sjis::kTurnAttacker);
  if (at == std::string_view::npos) return moves;
  line = line.substr(at, std::min(line.find(sjis::kWideSpace, at), line.find('\n', at)) - at);
  shogi::Position pos = start;
  shogi::Square previous = shogi::kNoSquare;
  while (!line.empty()) {
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view text = line.substr(2, end - 2);  // behind the turn mark
    const notation::Resolution r = notation::ResolveMove(pos, text, previous, notation::Notation::kKi2);
    EXPECT_EQ(r.status, notation::ResolveStatus::kOk) << Utf8FromSjis(text);
    if (r.status != notation::ResolveStatus::kOk) break;
    moves.push_back(r.move);
    pos.Play(r.move);
    previous = r.move.to;
    line.remove_prefix(std::min(end + 1, line.size()));
  }
  return moves;
}

struct RecordCase {
  const char* what;
  const char* sfen;
  std::vector<const char*> lines;
  int recorded;        // the record's length
  int mate;            // the shortest mate, the brute force's
  int plays;           // the record's moves that play, as --check reads them
  bool mates;          // and mate there
  const char* expect;  // the --solve line behind "解図 0001："
};

const RecordCase kRecordCases[] = {
    {"a gold dropped mates at once, eight moves follow",
     "8R/4kB3/9/9/9/9/9/9/9 b G 1",
     {"53金合61玉51角成71玉61馬81玉72馬91玉82馬まで9手詰"},
     9,
     1,
     1,
     true,
     "1手詰　余早詰（記録より早く詰む）　▲53金　記録の手数：9手　手順が2手目から違います"},
    {"the knight mates at move 3 behind the rook's interposition",
     "k1G6/9/2S+S5/2P6/9/9/9/9/9 b NL 1",
     {"93香合92飛合83桂合81玉72全同飛91香成まで7手詰"},
     7,
     3,
     3,
     true,
     "3手詰　余早詰（記録より早く詰む）　▲93香 ▽92飛 ▲83桂　記録の手数：7手　手順が4手目から違います"},
    {"early before pieces left, the line on two lines",
     "6+P1k/9/8G/7G1/9/9/9/9/9 b BN 1",
     {"23桂合12玉21角合/", "22玉32とまで5手詰"},
     5,
     1,
     1,
     true,
     "1手詰　余早詰（記録より早く詰む）　▲23桂　記録の手数：5手　手順が2手目から違います"},
    {"the record's first move mates: the main line keeps it",
     "4k4/4B1B2/4G4/9/9/9/9/9/9 b R 1",
     {"41角右成62玉63角成61玉51飛合まで5手詰"},
     5,
     1,
     1,
     true,
     "1手詰　余早詰（記録より早く詰む）　▲41角右成　記録の手数：5手　手順が2手目から違います"},
    {"the first move cannot be played",
     "k8/3R5/3R5/9/9/9/9/9/9 b - 1",
     {"71飛成81歩合82飛成まで3手詰"},
     3,
     3,
     0,
     false,
     "3手詰　完全　▲93飛成 ▽81玉 ▲82飛成　手順が1手目から違います"},
    {"the third move cannot be played",
     "k8/3R5/3R5/9/9/9/9/9/9 b - 1",
     {"93飛成81玉71飛成まで3手詰"},
     3,
     3,
     2,
     false,
     "3手詰　完全　▲93飛成 ▽81玉 ▲82飛成　手順が3手目から違います"},
    {"双玉: the attacker's first move answers a check",
     "3pkp3/9/3G1Gb2/9/5R2B/9/2K6/9/9 b G 1",
     {"33角成42歩同馬まで3手詰"},
     3,
     3,
     3,
     true,
     "3手詰　駒余り（角1 金1 歩1が余る）　▲33角成 ▽42歩 ▲同馬"},
    // 右 as today's readers take it: a gold coming from the right of 3二's
    // file; the only gold comes from the left (the old reading took it).
    {"a direction word that fits no piece",
     "7k1/5G3/7P1/9/9/9/9/9/9 b G 1",
     {"32金右12玉22金まで3手詰"},
     3,
     1,
     0,
     false,
     "1手詰　余早詰（記録より早く詰む）　▲22金　記録の手数：3手　手順が1手目から違います"},
};

TEST(SolveRecord, TheRecordsLineIsJudgedAsItStands) {
  for (const RecordCase& c : kRecordCases) {
    for (const bool check : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (check ? " (with --check)" : ""));
      Problem problem = WithTheRest(c.sfen);
      problem.moveCount = c.recorded;
      shogi::Position pos;
      ASSERT_EQ(SetUpPosition(problem, pos), SetupStatus::kOk);
      EXPECT_EQ(test::BruteMate(pos, 7, true), c.mate);
      const Read r = Judge(problem, c.lines, check);
      EXPECT_EQ(Utf8FromSjis(r.line), std::string("解図 0001：") + c.expect + "\n");
      // The record's line plays as far as said, every move legal, and
      // mates there where said.
      ASSERT_EQ(r.given.size(), static_cast<std::size_t>(c.plays));
      shogi::Position end = pos;
      for (const shogi::Move& m : r.given) {
        shogi::MoveList legal;
        shogi::GenerateMoves(end, legal);
        ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end());
        end.Play(m);
      }
      EXPECT_EQ(shogi::IsCheckmate(end), c.mates);
      // The main line printed is a mate of the brute force's length; a
      // sound one has no second mate.
      const std::vector<shogi::Move> main = PrintedLine(pos, r.line);
      ASSERT_EQ(main.size(), static_cast<std::size_t>(c.mate));
      shogi::Position last = pos;
      for (const shogi::Move& m : main) last.Play(m);
      EXPECT_TRUE(shogi::IsCheckmate(last));
      if (Utf8FromSjis(r.line).find("完全") != std::string::npos) {
        std::vector<int> left(static_cast<std::size_t>(c.mate));
        for (int i = 0; i < c.mate; ++i) left[static_cast<std::size_t>(i)] = c.mate - i;
        test::ExpectNoSecondMate(pos, main, left);
      }
    }
  }
}

// A second mate in a side line (変化別詰) is shown with the defence where
// the side line leaves the main line and the second mate; the brute force
// confirms it in the verdict's own tests (the same problem).
TEST(SolveRecord, ASideLinesSecondMateIsShownOnItsLine) {
  StringConsole out;
  const SolveVerdict r = JudgeWithoutLine("9/6k2/3R5/9/8l/9/9/9/9 b RBb", out);
  EXPECT_EQ(r.Kind(), SolveKind::kDual);  // counted with 余早詰
  EXPECT_NE(Utf8FromSjis(out.text).find("余早詰（変化別詰：2手目 ▽31玉、3手目 ▲11飛でも詰む）"),
            std::string::npos)
      << Utf8FromSjis(out.text);
}

// A change of move order (手順前後) is shown behind the main line: the
// alternative and the move that rejoins the main line (将棋図巧 第5番 from
// move 15; the brute force confirms both in the verdict's own tests).
TEST(SolveRecord, AChangeOfMoveOrderIsShownBehindTheMainLine) {
  StringConsole out;
  JudgeWithoutLine("n2sS4/Rskg5/9/2+B6/1Pn6/3L5/9/9/9 b rb3gs2n3l17p", out);
  EXPECT_NE(Utf8FromSjis(out.text).find("　手順前後：1手目 ▲62香成、3手目 ▲同銀成"), std::string::npos)
      << Utf8FromSjis(out.text);
}

}  // namespace
}  // namespace ranzo
