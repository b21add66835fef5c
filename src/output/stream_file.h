// A file written as it is made (the page of --html), never held whole in
// memory, and put at its name only once complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/console.h"

namespace ranzo {

// The bytes go to a temporary file of the target's folder
// ("ranzo32-<process id>.stream.tmp", created exclusively, so never through a
// link), which Commit renames over the target: the name, never a link's
// target, changes, and a run that stops part way leaves the earlier file, or
// no file, at the name. A temporary left by a killed run has a name no
// problem file or page has.
class StreamFile final : public Console {
 public:
  explicit StreamFile(std::string path);
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;
  ~StreamFile() override;  // a file not committed is removed

  // Ignored once a write or the create has failed.
  void Write(std::string_view bytes) override;
  // Closes the file and moves it into place; false when any byte is not on
  // disk or the name cannot be taken (a folder stands there), and then
  // nothing is left of this file.
  bool Commit();

 private:
  void Discard();

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace ranzo
