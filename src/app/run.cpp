#include "app/run.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "app/check.h"
#include "app/names.h"
#include "app/pipeline.h"
#include "app/problem_output.h"
#include "app/solution_lines.h"
#include "app/solve.h"
#include "common/sjis.h"
#include "common/utf8.h"
#include "html/page.h"
#include "output/stream_file.h"
#include "output/writer.h"
#include "problem/problem.h"
#include "solution/reader.h"

#ifdef __linux__
#include <sched.h>
#endif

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
  SolveJob job;          // with --solve
  StringConsole solved;  // the solver's line
  SolveResult result;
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

// Every job's tables, had before the first problem: a run that cannot have
// them says which option asks too much, and writes nothing.
bool MakeJudges(const SolveSettings& settings, const Options& options,
                std::vector<std::unique_ptr<ProblemJudge>>& judges, Console& console) {
  for (int j = 0; j < options.jobs; ++j) {
    try {
      judges.push_back(std::make_unique<ProblemJudge>(settings));
    } catch (const std::bad_alloc&) {
      judges.clear();
      if (j == 0) {  // not even one job's
        console.Put("--hash ").PutInt(options.hashMb);
      } else {
        console.Put("--jobs ").PutInt(options.jobs).Put(sjis::kAllocateTimes).PutInt(options.hashMb);
        console.Put(" MB = ").PutInt(static_cast<long long>(options.jobs) * options.hashMb);
      }
      console.Put(sjis::kCannotAllocate);
      return false;
    }
  }
  return true;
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
  std::vector<std::unique_ptr<ProblemJudge>>& judges;  // with --solve: one a writer
  SolveSummary summary;                                // counted by the one printing
  std::vector<int> unsolved;                           // with --solve, the problems not judged sound
  Progress* progress = nullptr;
  bool wipeProgress = false;        // the console is on the progress line's terminal
  std::atomic<long long> done = 0;  // problems finished, printed or not
  html::Page* page = nullptr;       // with --solve and --html: filled by the one printing
};

// Two writers measured best where the run has two processors (more crowd out
// the reading thread), three where it has four or fifteen (four were slower
// on four, no faster on fifteen: the folder's lock bounds it). The processors
// the run may use count, not those of the machine.
int DefaultWriters() {
  unsigned processors = std::thread::hardware_concurrency();
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) processors = static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return processors <= 2 ? 2 : 3;
}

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
        p->solved.text.clear();
        p->result = writers.judges[static_cast<std::size_t>(writer)]->Judge(p->job, p->solved);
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
          writers.summary.Add(q.result);
          if (q.result.kind != 0) writers.unsolved.push_back(q.job.number);
          if (writers.page) AddSolvedProblem(*writers.page, q.pending, q.solved.text, q.result.kind == 0);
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
  solve.standard = options.standard;
  std::vector<std::unique_ptr<ProblemJudge>> judges;
  if (options.solve && !MakeJudges(solve, options, judges, console)) {
    std::fclose(database);
    return -1;
  }
  if (progress) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    progress->SetTotal(error ? 0 : static_cast<long long>(size / kRecordSize));
  }
  const bool withSolutions = run.solutions.OpenSolutionFile(databaseName, console);
  ProblemOutput output(options);
  const std::string_view extension = output.Extension(withSolutions);
  const bool any = options.check || options.exact || options.standard || options.html || options.solve ||
                   output.NeedsMoves();
  // Where nothing reads the solution lines but the file, they go straight
  // into the file's bytes: one problem's text is held once, not twice.
  const bool direct = !options.utf8 && options.format == Format::kKi2;
  SolutionLines lines(options, output.Game());
  if (any) run.solutions.SetHandler(&lines);
  SolutionChecker* checker = lines.Checker();
  // The page goes to its file as it is made.
  std::unique_ptr<StreamFile> pageFile;
  std::unique_ptr<html::Page> page;
  if (options.html) {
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
  const int count = options.solve ? options.jobs : options.writers > 0 ? options.writers : DefaultWriters();
  Pipeline<Prepared> pipeline(PipelineDepth(options, count), kBytesInFlight);
  Writers writers{pipeline, console, false,  std::vector<std::exception_ptr>(static_cast<std::size_t>(count)),
                  judges,   {},      {},     nullptr,
                  false,    {},      nullptr};
  // With --solve the page's problems wait for their verdicts and are put on
  // it in problem order, on the writing side: the page is not touched here.
  if (options.solve) writers.page = page.get();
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
    // Another format writes the file from the problem's moves: no KI2 body to make.
    const bool ki2 = options.format == Format::kKi2;
    if (ki2) FormatProblemFile(run.problem, p->bytes);
    p->after.Clear();
    lines.BeginProblem(run.problem, number, writers.page ? &p->pending : nullptr);
    run.text.clear();
    if (direct) {
      if (withSolutions)
        run.solutions.AppendSolutionLines(number, p->bytes, p->after, SolutionReader::LineEnds::kFile);
    } else {
      if (withSolutions) run.solutions.AppendSolutionLines(number, run.text, p->after);
      if (ki2) AppendFileText(p->bytes, run.text);
    }
    p->job.active = false;
    if (options.solve) p->job.Set(run.problem, lines.Replayed(), number, lines.Given(), lines.GivenMoves());
    lines.EndProblem(p->after);
    output.EndProblem(run.problem, number, run.text, p->bytes, p->after);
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
    writers.summary.Print(console);
    PrintProblemNumbers(console, sjis::kUnsoundSolve, writers.unsolved);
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
                      (options.solve && writers.summary.FoundFaults())))
    status = 1;
  return status;
}

namespace {

// A count in [low, high], in decimal digits only.
bool ParseCount(std::string_view text, std::uint64_t low, std::uint64_t high, std::uint64_t& value) {
  if (text.empty() || text.size() > 19) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value >= low && value <= high;
}

bool ParseFormat(std::string_view value, Format& format) {
  static constexpr std::pair<std::string_view, Format> kFormats[] = {
      {"ki2", Format::kKi2}, {"kif", Format::kKif}, {"csa", Format::kCsa}, {"jkf", Format::kJkf}};
  for (const auto& [name, f] : kFormats) {
    if (value == name) {
      format = f;
      return true;
    }
  }
  return false;
}

// The options that take a value: a count in a range, or one of some words.
struct ValueOption {
  std::string_view name;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::string_view choices;  // "ki2|kif|csa|jkf"; empty for a count
};

// Up to 256 threads, 1 TB of tables a thread, 10^15 nodes a problem.
constexpr ValueOption kValueOptions[] = {
    {"--format", 0, 0, "ki2|kif|csa|jkf"},
    {"--encoding", 0, 0, "utf-8"},
    {"--writers", 1, 4, {}},
    {"--jobs", 1, 256, {}},
    {"--hash", 1, 1 << 20, {}},
    {"--nodes", 1, 1'000'000'000'000'000, {}},
};

// Takes one option's value into options; false when it is not one the option takes.
bool SetValue(const ValueOption& option, std::string_view value, Options& options) {
  if (option.name == "--format") return ParseFormat(value, options.format);
  if (option.name == "--encoding") {
    options.utf8 = value == "utf-8" || value == "UTF-8";
    return options.utf8;
  }
  std::uint64_t count = 0;
  if (!ParseCount(value, option.low, option.high, count)) return false;
  if (option.name == "--writers") options.writers = static_cast<int>(count);
  if (option.name == "--jobs") options.jobs = static_cast<int>(count);
  if (option.name == "--hash") options.hashMb = static_cast<int>(count);
  if (option.name == "--nodes") options.nodes = count;
  return true;
}

// How reading the command line ended.
struct CommandLine {
  Options options;
  bool quiet = false;
  int at = 0;           // the first name, DIA名
  std::string unknown;  // an option not known: the run ends there
  std::string error;    // an option with no value or a wrong one, or one behind the names (Shift_JIS)
  bool help = false;
  bool version = false;
};

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine c;
  Options& options = c.options;
  bool ended = false;  // "--" stood before the names
  int at = 1;
  for (; at < argc; ++at) {
    const std::string_view arg = argv[at];
    if (arg == "--") {
      ended = true;
      ++at;
      break;
    }
    if (arg.substr(0, 2) != "--" && arg != "-h") break;
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (arg == "--help" || arg == "-h") {
      c.help = true;
      break;
    }
    if (arg == "--version") {
      c.version = true;
      break;
    }
    if (arg == "--check") {
      options.check = true;
    } else if (arg == "--exact") {
      options.exact = true;
    } else if (arg == "--standard") {
      options.standard = true;
    } else if (arg == "--html") {
      options.html = true;
    } else if (arg == "--sfen-list") {
      options.sfenList = true;
    } else if (arg == "--solve") {
      options.solve = true;
    } else if (arg == "--quiet") {
      c.quiet = true;
    } else {
      const ValueOption* option = nullptr;
      for (const ValueOption& o : kValueOptions)
        if (o.name == name) option = &o;
      if (option == nullptr) {
        c.unknown = arg;
        break;
      }
      std::string_view value;
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (at + 1 < argc) {
        value = argv[++at];
      } else {
        c.error.assign(name).append(sjis::kOptionNoValue);
        break;
      }
      if (!SetValue(*option, value, options)) {
        c.error.assign(name).append(sjis::kOptionIs);
        if (option->choices.empty()) {
          AppendDecimal(c.error, static_cast<long long>(option->low));
          c.error.append(sjis::kOptionFrom);
          AppendDecimal(c.error, static_cast<long long>(option->high));
          c.error.append(sjis::kOptionUpTo);
        } else {
          c.error.append(option->choices).append(sjis::kOptionOneOf);
        }
        c.error.append(value).append("\a\n");
        break;
      }
    }
  }
  c.at = at;
  // Behind the names an option is a mistake, not a name: "ranzo32 tsume --check".
  if (!ended && c.unknown.empty() && c.error.empty() && !c.help && !c.version) {
    for (int i = at; i < argc; ++i) {
      if (std::string_view(argv[i]).substr(0, 2) == "--") {
        c.error.assign(sjis::kOptionAfterName).append(argv[i]).append("\a\n");
        break;
      }
    }
  }
  return c;
}

// A console in UTF-8 where the terminal reads it, or where --encoding=utf-8 asks.
struct Shown {
  Utf8Console utf8;
  Console& console;
  Shown(Console& target, bool inUtf8)
      : utf8(target), console(inUtf8 ? static_cast<Console&>(utf8) : target) {}
  Shown(const Shown&) = delete;
  Shown& operator=(const Shown&) = delete;
  // An open line is printed however the run ends; not while an allocation
  // failure unwinds, which main reports on its own.
  ~Shown() {
    try {
      utf8.Flush();
    } catch (...) {
    }
  }
};

}  // namespace

int RunMain(int argc, const char* const* argv, Console& stdConsole, Console& stdErrors,
            const Terminal& terminal) {
  // Options come before the database name; everything from it on is as ever.
  // They are read before the banner, which --encoding=utf-8 prints in UTF-8.
  const CommandLine c = ReadCommandLine(argc, argv);
  const Options& options = c.options;
  if (c.version) {
    stdConsole.Put("ranzo32 ").Put(kVersion).Put("\n");
    return 0;
  }
  Shown shown(stdConsole, options.utf8 || (terminal.output && terminal.utf8));
  Shown errorsShown(stdErrors, options.utf8 || (terminal.errors && terminal.utf8));
  Console& console = shown.console;
  Console& errors = errorsShown.console;
  // What goes to standard error stays in its place among the console's lines.
  const auto warn = [&](std::string_view text) {
    shown.utf8.Flush();
    console.Sync();
    errors.Put(text);
    errorsShown.utf8.Flush();
    errors.Sync();
  };
  PrintBanner(console);
  if (c.help) {
    console.Put(sjis::kUsage).Put(sjis::kOptionsHelp);
    return 0;
  }
  if (!c.unknown.empty()) {
    console.Put(sjis::kUnknownOption).Put(c.unknown).Put("\a\n").Put(sjis::kUsage).Put(sjis::kOptionsHelp);
    return -1;
  }
  if (!c.error.empty()) {
    warn(c.error);
    console.Put(sjis::kUsage).Put(sjis::kOptionsHelp);
    return -1;
  }
  if (options.format != Format::kKi2 && (options.check || options.exact || options.standard)) {
    console.Put(sjis::kFormatOnlyKi2).Put(sjis::kUsage).Put(sjis::kOptionsHelp);
    return -1;
  }
  if (c.at >= argc) {
    console.Put(sjis::kUsage);
    warn(sjis::kHelpHint);
    return 0;
  }
  const std::string first = argv[c.at];
  Options run = options;
  // With --encoding=utf-8 a name typed in UTF-8 is read as such: the files are
  // opened by the bytes typed, and the names are cut and written as the same
  // characters in Shift_JIS would be (the problem files' names come out in
  // UTF-8 again). A name that is no UTF-8 is Shift_JIS bytes, as ever.
  std::string typed = first;
  if (options.utf8 && ShiftJisFromUtf8(first, typed) && typed != first)
    run.databaseLabel = DeriveDatabaseName(typed);
  std::string baseName = c.at + 1 < argc ? std::string(argv[c.at + 1]) : DeriveOutputBaseName(typed);
  if (options.utf8 && c.at + 1 < argc) ShiftJisFromUtf8(argv[c.at + 1], baseName);
  // The progress line goes straight to standard error: it is drawn over itself, never a line of its own.
  Progress progress(stdErrors, terminal.errors && !c.quiet, options.utf8 || terminal.utf8, terminal.output);
  return ConvertDatabase(DeriveDatabaseName(first), baseName, console, run, &progress);
}

}  // namespace ranzo
