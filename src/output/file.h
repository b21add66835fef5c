// A whole file written safely: never through a link, never torn, never left
// half written.
#pragma once

#include <string>
#include <string_view>

namespace ranzo {

// Writes whole files: Write puts bytes at path. A free name is created new,
// exclusively and without following a link; where the system can (Linux), the
// file is written unnamed and linked at the name once it holds every byte, so
// that a run killed part way leaves no part of a file at any name; where it
// cannot (NFS, vfat, CIFS; Windows always), the file is written under the
// temporary name below and moved to its free name, never replacing, once
// whole. A name that
// exists (an earlier run's file, a link, another run's file) is replaced: the
// bytes go to a temporary file of the same folder ("ranzo32-<process id>.tmp",
// "ranzo32-<process id>.<writer>.tmp" for the writers after the first), which
// is then renamed over the name, so that the name, never a link's target,
// changes, and readers see the whole old file or the whole new one. A folder,
// or a regular file the user may not write, is left alone. On any failure
// nothing of this write is left behind and an earlier file stays as it was;
// false then. Where a name existed (a re-run's folder), the next is taken to
// exist too, and no exclusive create is tried first.
// One writer per thread: writers that write at once need their own numbers.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(int writer = 0) : writer_(writer) {}
  bool Write(const std::string& path, std::string_view bytes);

 private:
  bool WriteNew(const std::string& path, std::string_view bytes);
  bool WriteNamed(const std::string& path, std::string_view bytes,
                  bool (*place)(const std::string&, const std::string&));

  int writer_;
  bool replacing_ = false;
  bool unnamed_ = true;  // whether files can be created without a name first
  std::string folder_;   // reused from file to file
};

// The threads that write a run's files where none is asked for: two or
// three, by the processors the run may use.
int DefaultWriterCount();

}  // namespace ranzo
