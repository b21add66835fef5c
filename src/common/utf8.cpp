#include "common/utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#endif

namespace ranzo {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

#ifdef _WIN32

// One character of code page 932 (one or two bytes) appended as UTF-8; false
// when the bytes are none.
bool AppendCharacter(std::string_view bytes, std::string& out) {
  wchar_t wide[2];
  const int n =
      MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide, 2);
  if (n <= 0) return false;
  char utf8[8];
  const int m = WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr);
  if (m <= 0) return false;
  out.append(utf8, static_cast<std::size_t>(m));
  return true;
}

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

#else

// One converter a thread, opened at its first use: an open per call would
// cost more than most conversions.
class Converter {
 public:
  Converter() : cd_(iconv_open("UTF-8", "CP932")) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open's failure is (iconv_t)-1.
  bool Ok() const { return reinterpret_cast<std::intptr_t>(cd_) != -1; }
  iconv_t Get() const { return cd_; }

 private:
  iconv_t cd_;
};

#endif

}  // namespace

std::string ShiftJisToUtf8(std::string_view text, bool* hadInvalid) {
  if (hadInvalid != nullptr) *hadInvalid = false;
  if (IsAscii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() * 3 / 2 + 4);
  bool invalid = false;
#ifdef _WIN32
  // Character by character: MB_ERR_INVALID_CHARS refuses a whole run for one bad byte.
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const std::size_t n = IsLead(c) && i + 1 < text.size() ? 2 : 1;
    // Windows maps 0x80, 0xA0 and 0xFD to 0xFF to characters of its own;
    // they start no Shift_JIS character, as iconv has it.
    const bool none = c == 0x80 || c == 0xA0 || c >= 0xFD;
    if (!none && AppendCharacter(text.substr(i, n), out)) {
      i += n;
    } else {
      out.append(kReplacement);
      invalid = true;
      ++i;  // the byte behind a bad lead byte starts the next character
    }
  }
#else
  thread_local Converter converter;
  iconv_t cd = converter.Get();
  if (!converter.Ok()) {
    // No converter (a C library without CP932): nothing can be read as text.
    for (const char c : text) {
      if (static_cast<unsigned char>(c) < 0x80) {
        out.push_back(c);
      } else {
        out.append(kReplacement);
        invalid = true;
      }
    }
  } else {
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* to = buffer;
      std::size_t toLeft = sizeof buffer;
      const std::size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
      out.append(buffer, static_cast<std::size_t>(to - buffer));
      if (r != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ, or EINVAL for a lead byte at the end: one byte replaced, the
      // next read afresh (a bad trail byte may be a character of its own).
      out.append(kReplacement);
      invalid = true;
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
#endif
  if (hadInvalid != nullptr) *hadInvalid = invalid;
  return out;
}

}  // namespace ranzo
