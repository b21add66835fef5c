#include "app/run.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "app/names.h"
#include "app/solution_lines.h"
#include "common/sjis.h"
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

// Everything one run keeps from problem to problem; the buffers are reused.
struct Run {
  Problem problem;
  SolutionReader solutions;
  ProblemRecord record;
  std::string fileName;
  std::string bytes;         // the whole problem file as it goes to disk
  std::string text;          // its solution lines, with "\n" line ends
  SpillConsole solutionLog;  // what the solution lines print, shown behind the file's own line
  StringConsole log;         // a problem's console lines, printed at once
  char databaseBuffer[1 << 16];
};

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
  const bool any = options.check || options.exact || options.standard;
  SolutionLines lines(options);
  if (any) run.solutions.SetHandler(&lines);
  SolutionChecker* checker = lines.Checker();

  int status = 0;
  bool unwritten = false;  // a problem file could not be written
  for (int number = 1;; ++number) {
    const std::size_t got = std::fread(run.record.data(), 1, kRecordSize, database);
    if (got < kRecordSize) {
      // The end of the file, or a partial last record, ends the run quietly;
      // a read error is no end: the rest of the database was not converted.
      if (std::ferror(database)) {
        console.Put(path).Put(sjis::kCannotRead);
        status = -1;
      }
      break;
    }
    // A problem's console lines go out together, in one write of the console.
    run.log.text.clear();
    DecodeProblemRecord(run.record, databaseName, number, run.problem, run.log);
    run.fileName.assign(baseName);
    AppendDecimal(run.fileName, number, 4);
    run.fileName.append(extension);
    // The file is written once, whole: body and solution lines. Its console
    // line comes first, as if the lines were appended after it.
    run.bytes.clear();
    FormatProblemFile(run.problem, run.bytes);
    run.solutionLog.Clear();
    lines.BeginProblem(run.problem, number);
    run.text.clear();
    if (withSolutions) run.solutions.AppendSolutionLines(number, run.text, run.solutionLog);
    AppendFileText(run.bytes, run.text);
    if (WriteProblemFile(run.fileName, run.bytes, run.log) != 0) unwritten = true;
    if (run.solutionLog.Held()) {
      run.log.Put(run.solutionLog.Text());
    } else {  // too long to hold: streamed, in its place
      console.Put(run.log.text);
      run.log.text.clear();
      run.solutionLog.CopyTo(console);
    }
    if (checker) checker->EndProblem(run.log);
    console.Put(run.log.text);
  }
  std::fclose(database);
  if (run.solutions.ReadFailed()) status = -1;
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
