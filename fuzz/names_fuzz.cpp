// The two names taken from the first argument. Both must be prefixes of it;
// the database name keeps no dot behind its last backslash byte or slash; the
// output base name keeps at most five bytes behind its folder (a backslash or a
// slash), in whole characters.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/names.h"
#include "common/chars.h"
#include "property.h"

using namespace ranzo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string arg(reinterpret_cast<const char*>(data), size);
  arg = arg.substr(0, arg.find('\0'));  // an argument is a C string

  const std::string db = DeriveDatabaseName(arg);
  Check(arg.compare(0, db.size(), db) == 0);
  const std::size_t backslash = db.rfind('\\');
  const std::size_t slash = db.rfind('/');
  std::size_t last = backslash == std::string::npos ? 0 : backslash;
  if (slash != std::string::npos && (backslash == std::string::npos || slash > backslash)) last = slash;
  Check(db.find('.', last) == std::string::npos);
  Check(db.size() == arg.size() || arg[db.size()] == '.');

  const std::string base = DeriveOutputBaseName(arg);
  Check(arg.compare(0, base.size(), base) == 0);
  // The extension is gone: the last dot, or in a name with a slash the last
  // dot of its last part (a dot of a folder stays there).
  std::size_t argFolder = 0;  // behind the argument's last slash or backslash, read as Shift_JIS
  for (std::size_t i = 0; i < arg.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(arg[i]))) {
      ++i;
    } else if (arg[i] == '\\' || arg[i] == '/') {
      argFolder = i + 1;
    }
  }
  const bool dotInFolder = arg.find('/') != std::string::npos && arg.rfind('.') < argFolder;
  Check(base.find('.') == std::string::npos || base.rfind('.') < arg.rfind('.') || dotInFolder);
  // Walk the base name as Shift_JIS: behind its last backslash at most five bytes.
  std::size_t folder = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(base[i]))) {
      Check(i + 1 < base.size() || i + 1 == arg.size() || arg.rfind('.') == i + 1);  // never split
      ++i;
    } else if (base[i] == '\\' || base[i] == '/') {
      folder = i + 1;
    }
  }
  Check(base.size() - folder <= 5);
  return 0;
}
