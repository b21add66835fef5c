#include "app/names.h"

#include "common/chars.h"

namespace ranzo {

namespace {
constexpr std::size_t kBaseNameBytes = 5;

// Where the last part of a name begins: behind its last slash or its last
// backslash that is a character of its own (read as Shift_JIS, so that the
// second byte of 表 or ソ is no backslash). A slash is never the second byte
// of a character.
std::size_t LastPartStart(std::string_view name) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(name[i]))) {
      ++i;
    } else if (name[i] == '\\' || name[i] == '/') {
      start = i + 1;
    }
  }
  return start;
}
}  // namespace

std::string DeriveDatabaseName(std::string_view arg) {
  // The backslash is searched byte by byte, as ever; a later slash ends the folder part too.
  const std::size_t backslash = arg.rfind('\\');
  const std::size_t slash = arg.rfind('/');
  std::size_t from = backslash == std::string_view::npos ? 0 : backslash;
  if (slash != std::string_view::npos && (backslash == std::string_view::npos || slash > backslash))
    from = slash;
  const std::size_t dot = arg.find('.', from);
  return std::string(arg.substr(0, dot));
}

std::string DeriveOutputBaseName(std::string_view arg) {
  // A name with a slash has folders the old rule never knew: its extension is
  // the last dot of its last part. Without one, the last dot of the whole text
  // goes, folder part included ("old.set\shogi" -> "old"), as it always has.
  const bool slashed = arg.find('/') != std::string_view::npos;
  const std::size_t dot = arg.rfind('.');
  if (dot != std::string_view::npos && (!slashed || dot >= LastPartStart(arg))) arg = arg.substr(0, dot);

  // Keep at most five bytes of the last part, in whole characters.
  const std::size_t start = LastPartStart(arg);
  std::size_t end = start;
  while (end < arg.size()) {
    const std::size_t width = CharLength(arg, end);
    if (end + width - start > kBaseNameBytes) break;
    end += width;
  }
  return std::string(arg.substr(0, end));
}

}  // namespace ranzo
