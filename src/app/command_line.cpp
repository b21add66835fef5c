#include "app/command_line.h"

#include <string_view>
#include <utility>

#include "common/sjis.h"
#include "common/utf8.h"

namespace ranzo {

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

// The options that are there or not.
constexpr std::pair<std::string_view, bool Options::*> kFlags[] = {
    {"--check", &Options::check}, {"--exact", &Options::exact},        {"--standard", &Options::standard},
    {"--html", &Options::html},   {"--sfen-list", &Options::sfenList}, {"--solve", &Options::solve},
    {"--quiet", &Options::quiet},
};

// Reads the value option at argv[at] (at moves past a value of its own);
// false, with the message, when it has none or a wrong one.
bool ReadValue(const ValueOption& option, std::string_view arg, int argc, const char* const* argv, int& at,
               CommandLine& c) {
  const std::size_t equals = arg.find('=');
  std::string_view value;
  if (equals != std::string_view::npos) {
    value = arg.substr(equals + 1);
  } else if (at + 1 < argc) {
    value = argv[++at];
  } else {
    c.message.assign(option.name).append(sjis::kOptionNoValue);
    return false;
  }
  if (SetValue(option, value, c.options)) return true;
  c.message.assign(option.name).append(sjis::kOptionIs);
  if (option.choices.empty()) {
    AppendDecimal(c.message, static_cast<long long>(option.low));
    c.message.append(sjis::kOptionFrom);
    AppendDecimal(c.message, static_cast<long long>(option.high));
    c.message.append(sjis::kOptionUpTo);
  } else {
    c.message.append(option.choices).append(sjis::kOptionOneOf);
  }
  c.message.append(value).append("\a\n");
  return false;
}

// The option at argv[at]; false where the command line stops there.
bool ReadOption(std::string_view arg, int argc, const char* const* argv, int& at, CommandLine& c) {
  if (arg == "--help" || arg == "-h") return c.stop = Stop::kHelp, false;
  if (arg == "--version") return c.stop = Stop::kVersion, false;
  for (const auto& [flag, member] : kFlags) {
    if (arg == flag) return c.options.*member = true;
  }
  const std::string_view name = arg.substr(0, arg.find('='));
  for (const ValueOption& option : kValueOptions) {
    if (option.name != name) continue;
    if (ReadValue(option, arg, argc, argv, at, c)) return true;
    return c.stop = Stop::kBadOption, false;
  }
  c.message.assign(arg);
  return c.stop = Stop::kUnknownOption, false;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine c;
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
    if (!ReadOption(arg, argc, argv, at, c)) break;
  }
  c.first = at;
  if (c.stop != Stop::kNone) return c;
  // Behind the names an option is a mistake, not a name: "ranzo32 tsume --check".
  for (int i = at; i < argc && !ended; ++i) {
    if (std::string_view(argv[i]).substr(0, 2) == "--") {
      c.message.assign(sjis::kOptionAfterName).append(argv[i]).append("\a\n");
      c.stop = Stop::kBadOption;
      return c;
    }
  }
  const Options& o = c.options;
  if (o.format != Format::kKi2 && (o.check || o.exact || o.standard))
    c.stop = Stop::kFormatOnlyKi2;
  else if (at >= argc)
    c.stop = Stop::kNoName;
  return c;
}

}  // namespace ranzo
