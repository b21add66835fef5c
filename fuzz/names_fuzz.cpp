// The two names taken from the first argument. Both must be prefixes of it;
// the database name keeps no dot behind its last backslash byte; the output
// base name keeps at most five bytes behind its folder, in whole characters.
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
  const std::size_t slash = db.rfind('\\');
  Check(db.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos);
  Check(db.size() == arg.size() || arg[db.size()] == '.');

  const std::string base = DeriveOutputBaseName(arg);
  Check(arg.compare(0, base.size(), base) == 0);
  Check(base.find('.') == std::string::npos || base.rfind('.') < arg.rfind('.'));
  // Walk the base name as Shift_JIS: behind its last backslash at most five bytes.
  std::size_t folder = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(base[i]))) {
      Check(i + 1 < base.size() || i + 1 == arg.size() || arg.rfind('.') == i + 1);  // never split
      ++i;
    } else if (base[i] == '\\') {
      folder = i + 1;
    }
  }
  Check(base.size() - folder <= 5);
  return 0;
}
