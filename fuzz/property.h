// The fuzz targets' property check: a broken property is a finding, like a crash.
#pragma once

#include <cstdlib>

inline void Check(bool ok) {
  if (!ok) std::abort();
}
