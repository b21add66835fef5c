#include "solution/reader.h"

#include <climits>
#include <cstring>

#include "common/sjis.h"

namespace ranzo {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The number a line begins with, read as strtol reads it (white space, an
// optional sign, digits); out-of-range values saturate.
bool LeadingNumber(const char* s, int& number) {
  while (IsSpace(*s)) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (*s < '0' || *s > '9') return false;
  long long value = 0;
  for (; *s >= '0' && *s <= '9'; ++s)
    if (value <= INT_MAX) value = value * 10 + (*s - '0');
  if (negative) value = -value;
  number = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
  return true;
}

// Appends text and a line end, every "\n" as CR LF for the file's line ends.
void AppendLine(std::string& out, std::string_view text, SolutionReader::LineEnds ends) {
  const bool crlf = ends == SolutionReader::LineEnds::kFile;
  if (crlf) {
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1))
      out.append(text.substr(0, lf)).append("\r\n");
  }
  out.append(text);
  out.append(crlf ? "\r\n" : "\n");
}

bool Contains(const char* text, std::string_view word) {
  return std::string_view(text).find(word) != std::string_view::npos;
}

}  // namespace

bool SolutionReader::OpenSolutionFile(std::string_view databaseName, Console& console) {
  path_.assign(databaseName).append(".tjn");
  file_ = std::fopen(path_.c_str(), "rb");
  owned_ = true;
  // A folder opens on some systems and fails at its first read: probe it, so
  // that such a file is refused the same way everywhere.
  if (file_ != nullptr) {
    const int c = std::fgetc(file_);
    if (c == EOF && std::ferror(file_)) {
      std::fclose(file_);
      file_ = nullptr;
    } else if (c != EOF) {
      std::ungetc(c, file_);
    }
  }
  if (file_ == nullptr) {
    console.Put(path_).Put(sjis::kCannotRead);
    return false;
  }
  return true;
}

void SolutionReader::CloseSolutionFile() {
  if (file_ != nullptr && owned_) std::fclose(file_);
  file_ = nullptr;
}

// The next bytes of the file, up to and including its next line feed; false
// at its end. fgets, not fread: from a pipe or a FIFO each line is taken as
// it comes, not when a block is full. What stands between a NUL and the line
// feed that fgets read with it is dropped (every use of a line ends at its
// first NUL), the NUL and the line feed kept. A read error ends the file
// too, but is reported: the solutions behind it are lost.
bool SolutionReader::Refill(Console& console) {
  if (readFailed_) return false;
  if (read_.size() < kReadSize) read_.resize(kReadSize);
  at_ = 0;
  end_ = 0;
  if (std::fgets(read_.data(), static_cast<int>(kReadSize), file_) != nullptr) {
    end_ = std::strlen(read_.data());
    const bool whole = end_ == kReadSize - 1 || (end_ > 0 && read_[end_ - 1] == '\n');
    if (!whole && !std::feof(file_)) {  // a NUL in a line: fgets stopped at its line feed
      read_[end_++] = '\0';
      read_[end_++] = '\n';
    }
  }
  if (end_ > 0) return true;
  if (std::ferror(file_)) {
    readFailed_ = true;
    console.Put(path_).Put(sjis::kCannotRead);
  }
  return false;
}

void SolutionReader::Take(const char* bytes, std::size_t n) {
  const std::size_t room = kMaxSolutionLine - line_.size();
  if (n > room) overlong_ = true, n = room;
  line_.append(bytes, n);
}

// A line up to and including its line end: a line feed, a carriage return
// and a line feed, or a carriage return alone (the line ends of old Macs).
// Lines of any length are read whole; of one longer than kMaxSolutionLine
// bytes only the head is kept, and overlong_ says so. A line that a read
// error cut short is none.
bool SolutionReader::ReadLine(Console& console) {
  line_.clear();
  overlong_ = false;
  for (;;) {
    if (at_ == end_ && !Refill(console)) break;
    const char* begin = read_.data() + at_;
    const char* end = read_.data() + end_;
    const char* q = begin;
    while (q < end && *q != '\n' && *q != '\r') ++q;
    Take(begin, static_cast<std::size_t>(q - begin));
    at_ += static_cast<std::size_t>(q - begin);
    if (q == end) continue;
    ++at_;
    Take(q, 1);
    if (*q == '\n') return true;
    if (at_ == end_ && !Refill(console)) return !readFailed_;
    if (read_[at_] == '\n') Take(&read_[at_++], 1);
    return true;
  }
  return !readFailed_ && (!line_.empty() || overlong_);
}

void SolutionReader::AppendSolutionLines(int problemNumber, std::string& problemText, Console& console,
                                         LineEnds ends) {
  translator_.sideToMove = shogi::kAttacker;
  for (;;) {
    if (!pending_ && !ReadLine(console)) break;
    int number = 0;
    const bool numbered = LeadingNumber(line_.c_str(), number);
    if (numbered) {
      lastNumber_ = number, haveNumber_ = true;
    } else if (haveNumber_) {
      number = lastNumber_;
    } else {
      continue;  // a heading above the first numbered line belongs to no problem
    }
    if (number < problemNumber) {
      // A stale line (out of order, repeated, or carrying a finished problem's
      // number) would never match again: drop it instead of stalling the file.
      if (numbered) console.Put(sjis::kOutOfOrder).PutInt(number).Put(")\a\n");
      pending_ = false;
      continue;
    }
    if (number != problemNumber) {
      pending_ = true;
      console.Put(sjis::kNoSolution);
      AppendLine(problemText, sjis::kNoSolution.substr(0, sjis::kNoSolution.size() - 1), ends);
      break;
    }
    pending_ = false;
    if (overlong_) {
      // Cut into pieces it would put its tail into other problems' files, or
      // read as lines of their own: it is left out whole, and said.
      console.Put(sjis::kLineTooLong).PutInt(number).Put(")\a\n");
      continue;
    }
    char* space = std::strchr(line_.data(), ' ');
    if (space == nullptr) break;
    char* moveText = space + 1;
    anyLine_ = true;
    std::string_view translated = translator_.Translate(moveText, console);
    if (handler_ != nullptr) translated = handler_->OnSolutionLine(moveText, translated, console);
    AppendLine(problemText, translated, ends);
    if (Contains(moveText, sjis::kUntil) || Contains(moveText, sjis::kBelow)) break;
  }
}

}  // namespace ranzo
