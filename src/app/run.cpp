#include "app/run.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/conversion.h"
#include "app/names.h"
#include "common/pipeline.h"
#include "common/sjis.h"
#include "common/utf8.h"
#include "html/page.h"
#include "judge/check.h"
#include "judge/solve.h"
#include "output/stream_file.h"
#include "output/writer.h"
#include "problem/problem.h"
#include "solution/reader.h"

namespace ranzo {

namespace {

// Opens a file for reading and makes sure it reads: a folder opens on some
// systems and only fails at its first read.
std::FILE* OpenReadable(const std::string& path, char* buffer, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  std::setvbuf(file, buffer, _IOFBF, size);  // fewer, larger reads than the default
  const int c = std::fgetc(file);
  if (c == EOF && std::ferror(file)) {
    std::fclose(file);
    return nullptr;
  }
  if (c != EOF) std::ungetc(c, file);
  return file;
}

// One problem on its way to disk: its file and what it prints. The buffers
// are reused from problem to problem.
struct Prepared {
  std::string fileName;
  std::string shownName;  // the name on the console, where the file system's differs
  std::string bytes;      // the whole problem file as it goes to disk
  StringConsole before;   // what the record prints, before the file's own line
  SpillConsole after;     // what the solution lines and the check print behind it
  StringConsole lines;    // the console lines of the written file, held for their turn
  bool unwritten = false;
  SolveJob job;                 // with --solve
  SolveVerdict verdict;         // its verdict
  StringConsole solved;         // its line
  html::Page::Pending pending;  // with --solve and --html: the page's, waiting for the verdict
};

// Everything the reading side keeps from problem to problem.
struct Run {
  Problem problem;
  SolutionReader solutions;
  ProblemRecord record;
  std::string text;  // the solution lines, with "\n" line ends
  char databaseBuffer[1 << 16];
};

// Problems prepared ahead of the ones being written.
constexpr std::size_t kPipelineDepth = 16;
// With --solve and more than one job, problems solved ahead of the oldest
// still being solved, a job's share: the console takes them in problem
// order, so a problem that takes a second holds back every slot behind it,
// and the other jobs go idle once the ring is full.
constexpr std::size_t kSolveDepthPerJob = 256;

// Slots are made with the ring: at most these many with any number of jobs.
constexpr std::size_t kSolveDepthMost = 4096;

std::size_t PipelineDepth(const Options& options, int threads) {
  const auto n = static_cast<std::size_t>(threads);
  if (options.solve && threads > 1) return std::max(2 * n, std::min(kSolveDepthMost, kSolveDepthPerJob * n));
  return std::max(kPipelineDepth, 2 * n);
}

// The bytes of the problems prepared and not yet done, beyond which the
// reading side waits before it prepares the next: a few large problems
// never stand in memory side by side. Ordinary problems (a kilobyte or
// two) never come near it.
constexpr std::size_t kBytesInFlight = std::size_t{4} << 20;

// A buffer that grew large for one problem gives its memory back: the
// slots keep what the ordinary problems need.
void Release(std::string& buffer) {
  if (buffer.capacity() > (std::size_t{1} << 20)) std::string().swap(buffer);
}

// What the writer threads share: each writes whole problem files, and their
// console lines are printed in problem order, each problem's in one write of
// the console.
struct Writers {
  Pipeline<Prepared>& pipeline;
  Console& console;
  bool unwritten = false;  // a file could not be written; set only by the one printing
  std::vector<std::exception_ptr> failures;
  SolveRun& solving;  // with --solve: a judge a writer, counted by the one printing
  Progress* progress = nullptr;
  bool wipeProgress = false;        // the console is on the progress line's terminal
  std::atomic<long long> done = 0;  // problems finished, printed or not
  html::Page* page = nullptr;       // with --solve and --html: filled by the one printing
  notation::SquareStyle style = notation::SquareStyle::kAscii;  // the solver's moves as the files write them
};

// Writes prepared problems as they come, each writer with a temporary name of
// its own. An allocation failure stops the pipeline and is passed on.
void WriteProblems(Writers& writers, int writer) {
  try {
    SafeFileWriter files(writer);
    while (Prepared* p = writers.pipeline.Take()) {
      p->lines.text.assign(p->before.text);
      p->unwritten = WriteProblemFile(files, p->fileName, p->bytes, p->lines, p->shownName) != 0;
      Release(p->bytes);
      if (p->job.active) {
        p->verdict = writers.solving.Judge(writer, p->job);
        p->solved.text.clear();
        PrintSolveLine(p->solved, p->verdict, writers.style);
      }
      writers.done.fetch_add(1, std::memory_order_relaxed);
      writers.pipeline.Finish(p, [&writers](Prepared& q) {
        if (q.unwritten) writers.unwritten = true;
        if (writers.progress && writers.wipeProgress) writers.progress->Clear();
        if (q.after.Held()) {
          q.lines.Put(q.after.Text());
          if (q.job.active) q.lines.Put(q.solved.text);
          writers.console.Put(q.lines.text);
        } else {  // too long to hold: streamed, in its place
          writers.console.Put(q.lines.text);
          q.after.CopyTo(writers.console);
          if (q.job.active) writers.console.Put(q.solved.text);
        }
        if (q.job.active) {
          writers.solving.Add(q.verdict);
          if (writers.page) AddSolvedProblem(*writers.page, q.pending, q.verdict, writers.style);
        }
        writers.console.Sync();  // a log keeps up with the run, problem by problem
        if (writers.progress) writers.progress->Update(writers.done.load(std::memory_order_relaxed));
      });
    }
  } catch (...) {
    writers.failures[static_cast<std::size_t>(writer)] = std::current_exception();
    writers.pipeline.Stop();
  }
}

}  // namespace

void PrintBanner(Console& console) {
  static constexpr std::string_view kRule =
      "==================================================================\n";
  console.Put(kRule);
  console.Put("-Ranzo32- ").Put(kVersion).Put(sjis::kBannerTitle);
  console.Put("  portable C++ edition: every problem to a file of its own\n");
  console.Put(kRule);
}

int ConvertDatabase(const std::string& databaseName, const std::string& baseName, Console& console,
                    const Options& options, Progress* progress) {
  const std::string path = databaseName + ".dia";
  Run run;
  std::FILE* database = OpenReadable(path, run.databaseBuffer, sizeof run.databaseBuffer);
  const std::string& label = options.databaseLabel.empty() ? databaseName : options.databaseLabel;
  const std::string shownPath = label + ".dia";
  if (database == nullptr) {
    console.Put(shownPath).Put(sjis::kCannotRead);
    return -1;
  }
  SolveSettings solve;
  solve.hashBytes = static_cast<std::size_t>(options.hashMb) << 20;
  solve.nodes = options.nodes;
  // Every job's tables, had before the first problem: a run that cannot have
  // them says which option asks too much, and writes nothing.
  SolveRun solving;
  if (const int made = options.solve ? solving.MakeJudges(solve, options.jobs) : options.jobs;
      made < options.jobs) {
    if (made == 0) {  // not even one job's
      console.Put("--hash ").PutInt(options.hashMb);
    } else {
      console.Put("--jobs ").PutInt(options.jobs).Put(sjis::kAllocateTimes).PutInt(options.hashMb);
      console.Put(" MB = ").PutInt(static_cast<long long>(options.jobs) * options.hashMb);
    }
    console.Put(sjis::kCannotAllocate);
    std::fclose(database);
    return -1;
  }
  if (progress) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    progress->SetTotal(error ? 0 : static_cast<long long>(size / kRecordSize));
  }
  const bool withSolutions = run.solutions.OpenSolutionFile(databaseName, console);
  formats::ProblemOutput output(options.Output());
  const std::string_view extension = output.Extension(withSolutions);
  SolutionLines lines(options);
  const Needs& needs = lines.Needed();
  if (needs.Lines()) run.solutions.SetHandler(&lines);
  SolutionChecker* checker = lines.Checker();
  // The page goes to its file as it is made.
  std::unique_ptr<StreamFile> pageFile;
  std::unique_ptr<html::Page> page;
  if (needs.page) {
    // Named as the problem files are: in UTF-8 with --encoding=utf-8.
    std::string pageName = baseName + ".html";
    std::string shownName;
    output.FileName(pageName, shownName, 0, console);
    pageFile = std::make_unique<StreamFile>(pageName);
    page = std::make_unique<html::Page>(baseName, *pageFile);
    lines.SetPage(page.get(), withSolutions);
  }

  int status = 0;
  // With --solve the threads that solve write the files too; each needs a
  // problem to work on while the others' wait for their turn on the console.
  const int count = options.solve         ? options.jobs
                    : options.writers > 0 ? options.writers
                                          : DefaultWriterCount();
  Pipeline<Prepared> pipeline(PipelineDepth(options, count), kBytesInFlight);
  Writers writers{pipeline, console, false, std::vector<std::exception_ptr>(static_cast<std::size_t>(count)),
                  solving};
  // With --solve the page's problems wait for their verdicts and are put on
  // it in problem order, on the writing side: the page is not touched here.
  if (options.solve) writers.page = page.get();
  if (options.standard) writers.style = notation::SquareStyle::kStandard;
  writers.progress = progress;
  writers.wipeProgress = progress && progress->SharesTerminal();
  std::vector<std::thread> threads;
  // However the reading ends, the writers finish what they have and are joined.
  struct Joined {
    Pipeline<Prepared>& pipeline;
    std::vector<std::thread>& threads;
    ~Joined() {
      pipeline.Close();
      for (std::thread& t : threads)
        if (t.joinable()) t.join();
    }
  } joined{pipeline, threads};
  for (int w = 0; w < count; ++w) threads.emplace_back(WriteProblems, std::ref(writers), w);
  bool readFailed = false;
  for (int number = 1;; ++number) {
    const std::size_t got = std::fread(run.record.data(), 1, kRecordSize, database);
    if (got < kRecordSize) {
      // The end of the file, or a partial last record, ends the run quietly;
      // a read error is no end: the rest of the database was not converted.
      readFailed = std::ferror(database) != 0;
      break;
    }
    Prepared* p = pipeline.Acquire();
    if (p == nullptr) break;  // the writing side failed
    p->before.text.clear();
    DecodeProblemRecord(run.record, label, number, run.problem, p->before);
    p->fileName.assign(baseName);
    AppendDecimal(p->fileName, number, 4);
    p->fileName.append(extension);
    output.FileName(p->fileName, p->shownName, number, p->before);
    // The file is written once, whole: body and solution lines. Its console
    // line comes first, as if the lines were appended after it.
    p->bytes.clear();
    if (needs.ki2Body) FormatProblemFile(run.problem, p->bytes);
    p->after.Clear();
    lines.BeginProblem(run.problem, number, writers.page ? &p->pending : nullptr);
    run.text.clear();
    // Where nothing reads the solution lines but the file, they go straight
    // into the file's bytes: one problem's text is held once, not twice.
    if (needs.direct) {
      if (withSolutions)
        run.solutions.AppendSolutionLines(number, p->bytes, p->after, SolutionReader::LineEnds::kFile);
    } else {
      if (withSolutions) run.solutions.AppendSolutionLines(number, run.text, p->after);
      if (needs.ki2Body) AppendFileText(p->bytes, run.text);
    }
    p->job.active = false;
    if (options.solve) p->job.Set(run.problem, lines.Replayed(), number, lines.Given(), lines.GivenMoves());
    lines.EndProblem(p->after);
    output.EndProblem(run.problem, number, run.text, lines.FinishGame(), p->bytes, p->after);
    Release(run.text);
    pipeline.Publish(p->bytes.size());
  }
  pipeline.Close();
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : writers.failures)  // an allocation that failed on the writing side
    if (failure) std::rethrow_exception(failure);
  if (progress) progress->Finish();
  if (readFailed) {
    console.Put(shownPath).Put(sjis::kCannotRead);
    status = -1;
  }
  std::fclose(database);
  if (run.solutions.ReadFailed()) status = -1;
  if (page) {
    page->Finish();
    const bool written = pageFile->Commit();
    console.Put(baseName).Put(".html").Put(written ? sjis::kWritten : sjis::kCannotWrite);
    if (!written) writers.unwritten = true;
  }
  if (checker) {
    checker->PrintSummary(console);
    PrintProblemNumbers(console, sjis::kUnsoundCheck, checker->Unsound());
  }
  if (options.solve) {
    solving.PrintSummary(console);
  }
  // A check of nothing is no clean check: an empty solution file, or one
  // whose lines belong to no problem, is said, and --check ends in status 1.
  const bool nothingJudged = (checker || options.solve) && !run.solutions.AnyLine();
  if (nothingJudged) console.Put(sjis::kNothingJudged);
  if (output.Finish(baseName, console) != 0) writers.unwritten = true;
  run.solutions.CloseSolutionFile();
  // A script can tell a run that left problems unwritten, or a check that
  // found faults, from a clean one; read failures come first.
  if (status == 0 && (writers.unwritten || (checker && (checker->FoundFaults() || nothingJudged)) ||
                      (options.solve && solving.FoundFaults())))
    status = 1;
  return status;
}

int RunMain(int argc, const char* const* argv, Console& stdConsole, Console& stdErrors,
            const Terminal& terminal) {
  // The options are read before the banner, which --encoding=utf-8 prints in UTF-8.
  const CommandLine c = ReadCommandLine(argc, argv);
  const Options& options = c.options;
  if (c.stop == Stop::kVersion) {
    stdConsole.Put("ranzo32 ").Put(kVersion).Put("\n");
    return 0;
  }
  // In UTF-8 where the terminal reads it, or where --encoding=utf-8 asks.
  ShownConsole shown(stdConsole, options.utf8 || (terminal.output && terminal.utf8));
  ShownConsole errorsShown(stdErrors, options.utf8 || (terminal.errors && terminal.utf8));
  Console& console = shown.Get();
  // What goes to standard error stays in its place among the console's lines.
  const auto warn = [&](std::string_view text) {
    shown.Sync();
    errorsShown.Get().Put(text);
    errorsShown.Sync();
  };
  PrintBanner(console);
  switch (c.stop) {
    case Stop::kNone:
    case Stop::kVersion:
      break;
    case Stop::kHelp:
      console.Put(sjis::kUsage).Put(sjis::kOptionsHelp);
      return 0;
    case Stop::kUnknownOption:
      console.Put(sjis::kUnknownOption).Put(c.message).Put("\a\n").Put(sjis::kUsage).Put(sjis::kOptionsHelp);
      return -1;
    case Stop::kBadOption:
      warn(c.message);
      console.Put(sjis::kUsage).Put(sjis::kOptionsHelp);
      return -1;
    case Stop::kFormatOnlyKi2:
      console.Put(sjis::kFormatOnlyKi2).Put(sjis::kUsage).Put(sjis::kOptionsHelp);
      return -1;
    case Stop::kNoName:
      console.Put(sjis::kUsage);
      warn(sjis::kHelpHint);
      return 0;
  }
  const std::string first = argv[c.first];
  Options run = options;
  // With --encoding=utf-8 a name typed in UTF-8 is read as such: the files are
  // opened by the bytes typed, and the names are cut and written as the same
  // characters in Shift_JIS would be (the problem files' names come out in
  // UTF-8 again). A name that is no UTF-8 is Shift_JIS bytes, as ever.
  std::string typed = first;
  if (options.utf8 && ShiftJisFromUtf8(first, typed) && typed != first)
    run.databaseLabel = DeriveDatabaseName(typed);
  std::string baseName = c.first + 1 < argc ? std::string(argv[c.first + 1]) : DeriveOutputBaseName(typed);
  if (options.utf8 && c.first + 1 < argc) ShiftJisFromUtf8(argv[c.first + 1], baseName);
  // The progress line goes straight to standard error: it is drawn over itself, never a line of its own.
  Progress progress(stdErrors, terminal.errors && !options.quiet, options.utf8 || terminal.utf8,
                    terminal.output);
  return ConvertDatabase(DeriveDatabaseName(first), baseName, console, run, &progress);
}

}  // namespace ranzo
