#include "common/console.h"

namespace ranzo {

void AppendDecimal(std::string& out, long long value, int minDigits) {
  char digits[24];
  int n = 0;
  // Work on the magnitude as unsigned so that the lowest value cannot overflow.
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out.push_back('-');
  for (int i = n; i < minDigits - (value < 0 ? 1 : 0); ++i) out.push_back('0');
  while (n > 0) out.push_back(digits[--n]);
}

Console& Console::PutInt(long long value) {
  std::string text;
  AppendDecimal(text, value);
  Write(text);
  return *this;
}

void StdioConsole::Write(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stream_); }

}  // namespace ranzo
