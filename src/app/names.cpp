#include "app/names.h"

#include "common/chars.h"

namespace ranzo {

namespace {
constexpr std::size_t kBaseNameBytes = 5;
}

std::string DeriveDatabaseName(std::string_view arg) {
  const std::size_t slash = arg.rfind('\\');
  const std::size_t from = slash == std::string_view::npos ? 0 : slash;
  const std::size_t dot = arg.find('.', from);
  return std::string(arg.substr(0, dot));
}

std::string DeriveOutputBaseName(std::string_view arg) {
  const std::size_t dot = arg.rfind('.');
  if (dot != std::string_view::npos) arg = arg.substr(0, dot);

  // The last backslash that is a character of its own, not the second byte of one.
  std::size_t start = 0;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(arg[i]))) {
      ++i;
    } else if (arg[i] == '\\') {
      start = i + 1;
    }
  }

  // Keep at most five bytes from there, in whole characters.
  std::size_t end = start;
  while (end < arg.size()) {
    const std::size_t width = CharLength(arg, end);
    if (end + width - start > kBaseNameBytes) break;
    end += width;
  }
  return std::string(arg.substr(0, end));
}

}  // namespace ranzo
