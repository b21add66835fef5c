#include "common/utf8.h"

#include <utility>

#include "common/chars.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace ranzo {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

#ifdef _WIN32

SjisToUtf8::SjisToUtf8() : converter_(nullptr) {}
SjisToUtf8::~SjisToUtf8() = default;

// Character by character: MultiByteToWideChar replaces an invalid sequence
// with a character of its own choosing unless told to fail, and then fails
// the whole text.
void SjisToUtf8::Append(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(text[i++]);
      continue;
    }
    // Bytes that begin no character of the code page, which Windows maps
    // to characters of its own where iconv does not.
    if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD) {
      out.append(kReplacement);
      ++i;
      continue;
    }
    const int length = static_cast<int>(CharLength(text, i));
    wchar_t wide[2];
    int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text.data() + i, length, wide, 2);
    if (n <= 0) {
      out.append(kReplacement);
      ++i;
      continue;
    }
    char utf8[8];
    n = WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr);
    out.append(utf8, static_cast<std::size_t>(n > 0 ? n : 0));
    i += static_cast<std::size_t>(length);
  }
}

#else

namespace {

const iconv_t kNone =
    reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr): iconv's failure value

}  // namespace

SjisToUtf8::SjisToUtf8() {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == kNone) cd = iconv_open("UTF-8", "SHIFT_JIS");
  converter_ = cd;
}

SjisToUtf8::~SjisToUtf8() {
  if (converter_ != kNone) iconv_close(static_cast<iconv_t>(converter_));
}

void SjisToUtf8::Append(std::string& out, std::string_view text) {
  const auto cd = static_cast<iconv_t>(converter_);
  if (cd == kNone) {  // a C library without the code page: only ASCII is known
    for (const char c : text) c >= 0 ? out.push_back(c) : void(out.append(kReplacement));
    return;
  }
  // A byte becomes at most three bytes of UTF-8: a half-width katakana, or U+FFFD.
  const std::size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* in = const_cast<char*>(text.data());  // iconv's signature; not written
  std::size_t inLeft = text.size();
  char* to = out.data() + start;
  std::size_t toLeft = out.size() - start;
  while (inLeft > 0 && iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) {
    // EILSEQ, or EINVAL for a lead byte at the end: the byte is replaced.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (toLeft < kReplacement.size()) break;  // cannot happen within the bound
    for (const char c : kReplacement) *to++ = c;
    toLeft -= kReplacement.size();
    ++in;
    --inLeft;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

#endif

#ifdef _WIN32

bool ShiftJisFromUtf8(std::string_view, std::string&) { return false; }

#else

bool ShiftJisFromUtf8(std::string_view utf8, std::string& sjis) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == kNone) return false;
  // A character of UTF-8 (one to four bytes) is at most two bytes of Shift_JIS.
  std::string out(2 * utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());  // iconv's signature; not written
  std::size_t inLeft = utf8.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  const bool converted = iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  if (!converted) return false;
  out.resize(static_cast<std::size_t>(to - out.data()));
  if (Utf8FromSjis(out) != utf8) return false;
  sjis = std::move(out);
  return true;
}

#endif

std::string Utf8FromSjis(std::string_view text) {
  std::string out;
  SjisToUtf8().Append(out, text);
  return out;
}

std::string ShiftJisToUtf8(std::string_view text, bool* hadInvalid) {
  std::string out = Utf8FromSjis(text);
  if (hadInvalid != nullptr) *hadInvalid = out.find("\xEF\xBF\xBD") != std::string::npos;
  return out;
}

}  // namespace ranzo
