#include "app/run.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "app/names.h"
#include "app/pipeline.h"
#include "app/problem_output.h"
#include "app/solution_lines.h"
#include "app/solve.h"
#include "common/sjis.h"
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
  bool judged = false;   // solved already, on the reading side
  StringConsole solved;  // the solver's line
  SolveResult result;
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

// What the writer threads share: each writes whole problem files, and their
// console lines are printed in problem order, each problem's in one write of
// the console.
struct Writers {
  Pipeline<Prepared>& pipeline;
  Console& console;
  bool unwritten = false;  // a file could not be written; set only by the one printing
  std::vector<std::exception_ptr> failures;
  const SolveSettings* solve = nullptr;  // with --solve
  SolveSummary summary;                  // counted by the one printing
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
    std::unique_ptr<ProblemJudge> judge;
    while (Prepared* p = writers.pipeline.Take()) {
      p->lines.text.assign(p->before.text);
      p->unwritten = WriteProblemFile(files, p->fileName, p->bytes, p->lines, p->shownName) != 0;
      if (p->job.active && !p->judged) {
        if (!judge) judge = std::make_unique<ProblemJudge>(*writers.solve);
        p->solved.text.clear();
        p->result = judge->Judge(p->job, p->solved);
      }
      writers.pipeline.Finish(p, [&writers](Prepared& q) {
        if (q.unwritten) writers.unwritten = true;
        if (q.after.Held()) {
          q.lines.Put(q.after.Text());
          if (q.job.active) q.lines.Put(q.solved.text);
          writers.console.Put(q.lines.text);
        } else {  // too long to hold: streamed, in its place
          writers.console.Put(q.lines.text);
          q.after.CopyTo(writers.console);
          if (q.job.active) writers.console.Put(q.solved.text);
        }
        if (q.job.active) writers.summary.Add(q.result);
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
                    const Options& options) {
  const std::string path = databaseName + ".dia";
  Run run;
  std::FILE* database = OpenReadable(path, run.databaseBuffer, sizeof run.databaseBuffer);
  if (database == nullptr) {
    console.Put(path).Put(sjis::kCannotRead);
    return -1;
  }
  const bool withSolutions = run.solutions.OpenSolutionFile(databaseName, console);
  ProblemOutput output(options);
  const std::string_view extension = output.Extension(withSolutions);
  const bool any = options.check || options.exact || options.standard || options.html || options.solve ||
                   output.NeedsMoves();
  SolutionLines lines(options, output.Game());
  if (any) run.solutions.SetHandler(&lines);
  SolutionChecker* checker = lines.Checker();
  // The page goes to its file as it is made.
  std::unique_ptr<StreamFile> pageFile;
  std::unique_ptr<html::Page> page;
  if (options.html) {
    pageFile = std::make_unique<StreamFile>(baseName + ".html");
    page = std::make_unique<html::Page>(baseName, *pageFile);
    lines.SetPage(page.get(), withSolutions);
  }

  SolveSettings solve;
  solve.hashBytes = static_cast<std::size_t>(options.hashMb) << 20;
  solve.nodes = options.nodes;
  solve.standard = options.standard;
  // With --html the page takes each verdict before its problem is done, so
  // the problems are solved as they are read.
  std::unique_ptr<ProblemJudge> readingJudge;
  if (options.solve && page) readingJudge = std::make_unique<ProblemJudge>(solve);

  int status = 0;
  // With --solve the threads that solve write the files too; each needs a
  // problem to work on while the others' wait for their turn on the console.
  const int count = options.solve ? options.jobs : options.writers > 0 ? options.writers : DefaultWriters();
  Pipeline<Prepared> pipeline(std::max<std::size_t>(kPipelineDepth, 2 * static_cast<std::size_t>(count)));
  Writers writers{pipeline, console, false, std::vector<std::exception_ptr>(static_cast<std::size_t>(count)),
                  nullptr,  {}};
  if (options.solve) writers.solve = &solve;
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
    DecodeProblemRecord(run.record, databaseName, number, run.problem, p->before);
    p->fileName.assign(baseName);
    AppendDecimal(p->fileName, number, 4);
    p->fileName.append(extension);
    output.FileName(p->fileName, p->shownName, number, p->before);
    // The file is written once, whole: body and solution lines. Its console
    // line comes first, as if the lines were appended after it.
    p->bytes.clear();
    FormatProblemFile(run.problem, p->bytes);
    p->after.Clear();
    lines.BeginProblem(run.problem, number);
    run.text.clear();
    if (withSolutions) run.solutions.AppendSolutionLines(number, run.text, p->after);
    AppendFileText(p->bytes, run.text);
    p->job.active = false;
    p->judged = false;
    if (options.solve) {
      p->job.Set(run.problem, number, lines.Given());
      if (readingJudge) {
        p->solved.text.clear();
        p->result = readingJudge->Judge(p->job, p->solved);
        p->judged = true;
        lines.SetSolveVerdict(p->solved.text, p->result.kind == 0);
      }
    }
    lines.EndProblem(p->after);
    output.EndProblem(run.problem, number, run.text, p->bytes, p->after);
    pipeline.Publish();
  }
  pipeline.Close();
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : writers.failures)  // an allocation that failed on the writing side
    if (failure) std::rethrow_exception(failure);
  if (readFailed) {
    console.Put(path).Put(sjis::kCannotRead);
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
  if (checker) checker->PrintSummary(console);
  if (options.solve) writers.summary.Print(console);
  if (output.Finish(baseName, console) != 0) writers.unwritten = true;
  run.solutions.CloseSolutionFile();
  // A script can tell a run that left problems unwritten, or a check that
  // found faults, from a clean one; read failures come first.
  if (status == 0 && (writers.unwritten || (checker && checker->FoundFaults()) ||
                      (options.solve && writers.summary.FoundFaults())))
    status = 1;
  return status;
}

namespace {

// An option's value behind "=": "--format=kif" gives "kif" for "--format".
bool ValueOf(std::string_view option, std::string_view name, std::string_view& value) {
  if (option.size() <= name.size() || option.substr(0, name.size()) != name || option[name.size()] != '=')
    return false;
  value = option.substr(name.size() + 1);
  return true;
}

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

}  // namespace

int RunMain(int argc, const char* const* argv, Console& stdConsole) {
  // Options come before the database name; everything from it on is as ever.
  // They are read before the banner, which --encoding=utf-8 prints in UTF-8.
  Options options;
  int at = 1;
  std::string stop;  // --help, --version or an option not known (with a bad value): the run ends there
  for (; at < argc && std::string_view(argv[at]).substr(0, 2) == "--"; ++at) {
    const std::string_view option = argv[at];
    std::string_view value;
    if (option == "--check") {
      options.check = true;
    } else if (option == "--exact") {
      options.exact = true;
    } else if (option == "--standard") {
      options.standard = true;
    } else if (option == "--html") {
      options.html = true;
    } else if (option == "--sfen-list") {
      options.sfenList = true;
    } else if (ValueOf(option, "--format", value) && ParseFormat(value, options.format)) {
    } else if (ValueOf(option, "--encoding", value) && (value == "utf-8" || value == "UTF-8")) {
      options.utf8 = true;
    } else if (option == "--writers") {
      const std::string_view count = at + 1 < argc ? argv[at + 1] : "";
      if (count.size() != 1 || count[0] < '1' || count[0] > '4') {
        stop = option;
        if (!count.empty()) stop.append(" ").append(count);
        break;
      }
      options.writers = count[0] - '0';
      ++at;
    } else if (option == "--solve") {
      options.solve = true;
    } else if (option == "--jobs" || option == "--hash" || option == "--nodes") {
      // Up to 256 threads, 1 TB of tables a thread, 10^15 nodes a problem.
      const std::string_view text = at + 1 < argc ? argv[at + 1] : "";
      const std::uint64_t high = option == "--jobs"   ? 256
                                 : option == "--hash" ? 1 << 20
                                                      : 1'000'000'000'000'000;
      std::uint64_t value = 0;
      if (!ParseCount(text, 1, high, value)) {
        stop = option;
        if (!text.empty()) stop.append(" ").append(text);
        break;
      }
      if (option == "--jobs") options.jobs = static_cast<int>(value);
      if (option == "--hash") options.hashMb = static_cast<int>(value);
      if (option == "--nodes") options.nodes = value;
      ++at;
    } else {
      stop = option;
      break;
    }
  }
  if (stop == "--version") {
    stdConsole.Put("ranzo32 ").Put(kVersion).Put("\n");
    return 0;
  }
  Utf8Console utf8Console(stdConsole);
  Console& console = options.utf8 ? static_cast<Console&>(utf8Console) : stdConsole;
  // An open line is printed however the run ends; not while an allocation
  // failure unwinds, which main reports on its own.
  struct Flushed {
    Utf8Console& console;
    ~Flushed() {
      try {
        console.Flush();
      } catch (...) {
      }
    }
  } flushed{utf8Console};
  PrintBanner(console);
  if (stop == "--help") {
    console.Put(sjis::kUsage).Put(sjis::kOptionsHelp);
    return 0;
  }
  if (!stop.empty()) {
    console.Put(sjis::kUnknownOption).Put(stop).Put("\a\n").Put(sjis::kUsage).Put(sjis::kOptionsHelp);
    return -1;
  }
  if (options.format != Format::kKi2 && (options.check || options.exact || options.standard)) {
    console.Put(sjis::kFormatOnlyKi2).Put(sjis::kUsage).Put(sjis::kOptionsHelp);
    return -1;
  }
  if (at >= argc) {
    console.Put(sjis::kUsage);
    return 0;
  }
  const std::string_view first = argv[at];
  const std::string baseName = at + 1 < argc ? std::string(argv[at + 1]) : DeriveOutputBaseName(first);
  return ConvertDatabase(DeriveDatabaseName(first), baseName, console, options);
}

}  // namespace ranzo
