/*
 * Draws a status line over itself on the error console and wipes it again. Update decides whether
 * a draw is due, has Line build the text in Shift_JIS and converts it where utf8_ asks. visible_
 * carries over from there to Clear, which writes nothing when no line stands.
 */
#include "common/progress.h"

#include <cmath>
#include <cstdio>

#include "common/sjis.h"
#include "common/utf8.h"

namespace ranzo {

namespace {

// "1:05", "1:02:03".
void AppendClock(std::string& out, long long seconds) {
  // 3725 seconds give 1:02:05; below an hour the minutes lead, unpadded.
  if (seconds >= 3600) {
    AppendDecimal(out, seconds / 3600);
    out.push_back(':');
    AppendDecimal(out, seconds / 60 % 60, 2);
  } else {
    AppendDecimal(out, seconds / 60);
  }
  out.push_back(':');
  AppendDecimal(out, seconds % 60, 2);
}

constexpr std::string_view kWipe = "\r\x1b[K";  // to the line's start, and the line cleared

}  // namespace

Progress::Progress(Console& errors, bool shown, bool utf8, bool sharesTerminal, Clock::time_point start)
    : errors_(errors), shown_(shown), utf8_(utf8), sharesTerminal_(sharesTerminal), start_(start) {}

std::string Progress::Line(long long done, long long total, double elapsed) {
  std::string line(sjis::kProgressProblems);
  AppendDecimal(line, done);
  line.push_back('/');
  AppendDecimal(line, total);
  line.append("  ");
  const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.1f", rate);
  line.append(digits).append(sjis::kProgressRate);
  AppendClock(line, static_cast<long long>(elapsed));
  // A rate of 0 would divide by zero, and done beyond total would give a negative time. For 120 of
  // 1000 after 2 seconds the rate is 60, and 880 / 60 = 14.67 rounds to 0:15.
  if (rate > 0 && done <= total) {
    line.append(sjis::kProgressLeft);
    AppendClock(line, std::llround(static_cast<double>(total - done) / rate));
  }
  return line;
}

void Progress::Update(long long done, Clock::time_point now) {
  if (!shown_ || now - start_ < std::chrono::seconds(1)) return;
  // The limit holds only while a line stands: after Clear the next call may draw at once.
  if (visible_ && now - drawn_ < std::chrono::milliseconds(200)) return;
  drawn_ = now;
  const std::string line = Line(done, total_, std::chrono::duration<double>(now - start_).count());
  std::string text(kWipe);
  text.append(utf8_ ? ShiftJisToUtf8(line, nullptr) : line);
  errors_.Put(text);
  errors_.Sync();
  visible_ = true;
}

void Progress::Clear() {
  if (!visible_) return;
  errors_.Put(kWipe);
  errors_.Sync();
  visible_ = false;
}

}  // namespace ranzo
