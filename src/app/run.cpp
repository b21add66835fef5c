#include "app/run.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "app/names.h"
#include "app/pipeline.h"
#include "app/solution_lines.h"
#include "common/sjis.h"
#include "html/page.h"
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
  std::string bytes;     // the whole problem file as it goes to disk
  StringConsole before;  // what the record prints, before the file's own line
  SpillConsole after;    // what the solution lines and the check print behind it
};

// Everything the reading side keeps from problem to problem.
struct Run {
  Problem problem;
  SolutionReader solutions;
  ProblemRecord record;
  std::string text;  // the solution lines, with "\n" line ends
  char databaseBuffer[1 << 16];
};

// Problems prepared ahead of the one being written.
constexpr std::size_t kPipelineDepth = 16;

// Writes the prepared problems in order and prints their console lines, each
// problem's in one write of the console. Sets unwritten when a file could not
// be written. An allocation failure stops the pipeline and is passed on.
void WriteProblems(Pipeline<Prepared>& pipeline, Console& console, bool& unwritten,
                   std::exception_ptr& failure) {
  try {
    StringConsole lines;
    SafeFileWriter files;
    while (Prepared* p = pipeline.Next()) {
      lines.text.assign(p->before.text);
      if (WriteProblemFile(files, p->fileName, p->bytes, lines) != 0) unwritten = true;
      if (p->after.Held()) {
        lines.Put(p->after.Text());
        console.Put(lines.text);
      } else {  // too long to hold: streamed, in its place
        console.Put(lines.text);
        p->after.CopyTo(console);
      }
      pipeline.Release();
    }
  } catch (...) {
    failure = std::current_exception();
    pipeline.Stop();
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
  const std::string_view extension = withSolutions ? ".KI2" : ".BOD";
  const bool any = options.check || options.exact || options.standard || options.html;
  SolutionLines lines(options);
  if (any) run.solutions.SetHandler(&lines);
  SolutionChecker* checker = lines.Checker();
  std::unique_ptr<html::Page> page;
  if (options.html) {
    page = std::make_unique<html::Page>(baseName);
    lines.SetPage(page.get(), withSolutions);
  }

  int status = 0;
  bool unwritten = false;  // a problem file could not be written
  std::exception_ptr failure;
  Pipeline<Prepared> pipeline(kPipelineDepth);
  std::thread writer(WriteProblems, std::ref(pipeline), std::ref(console), std::ref(unwritten),
                     std::ref(failure));
  // However the reading ends, the writer finishes what it has and is joined.
  struct Joined {
    Pipeline<Prepared>& pipeline;
    std::thread& writer;
    ~Joined() {
      pipeline.Close();
      if (writer.joinable()) writer.join();
    }
  } joined{pipeline, writer};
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
    // The file is written once, whole: body and solution lines. Its console
    // line comes first, as if the lines were appended after it.
    p->bytes.clear();
    FormatProblemFile(run.problem, p->bytes);
    p->after.Clear();
    lines.BeginProblem(run.problem, number);
    run.text.clear();
    if (withSolutions) run.solutions.AppendSolutionLines(number, run.text, p->after);
    AppendFileText(p->bytes, run.text);
    lines.EndProblem(p->after);
    pipeline.Publish();
  }
  pipeline.Close();
  writer.join();
  if (failure) std::rethrow_exception(failure);  // an allocation that failed on the writing side
  if (readFailed) {
    console.Put(path).Put(sjis::kCannotRead);
    status = -1;
  }
  std::fclose(database);
  if (run.solutions.ReadFailed()) status = -1;
  if (page && WriteProblemFile(baseName + ".html", page->Finish(), console) != 0) unwritten = true;
  if (checker) checker->PrintSummary(console);
  run.solutions.CloseSolutionFile();
  // A script can tell a run that left problems unwritten, or a check that
  // found faults, from a clean one; read failures come first.
  if (status == 0 && (unwritten || (checker && checker->FoundFaults()))) status = 1;
  return status;
}

int RunMain(int argc, const char* const* argv, Console& console) {
  PrintBanner(console);
  // Options come before the database name; everything from it on is as ever.
  Options options;
  int at = 1;
  for (; at < argc && std::string_view(argv[at]).substr(0, 2) == "--"; ++at) {
    const std::string_view option = argv[at];
    if (option == "--check") {
      options.check = true;
    } else if (option == "--exact") {
      options.exact = true;
    } else if (option == "--standard") {
      options.standard = true;
    } else if (option == "--html") {
      options.html = true;
    } else if (option == "--help") {
      console.Put(sjis::kUsage).Put(sjis::kOptionsHelp);
      return 0;
    } else {
      console.Put(sjis::kUnknownOption).Put(option).Put("\a\n").Put(sjis::kUsage).Put(sjis::kOptionsHelp);
      return -1;
    }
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
