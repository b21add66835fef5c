#include "app/names.h"

#include <gtest/gtest.h>

namespace ranzo {
namespace {

struct NameCase {
  const char* firstArgument;
  const char* databaseName;
  const char* baseName;
};

TEST(Names, DerivedFromTheFirstArgument) {
  const NameCase cases[] = {
      {"tsume", "tsume", "tsume"},
      {"tsume.dia", "tsume", "tsume"},
      {"tsumeshogi.dia", "tsumeshogi", "tsume"},
      {"C:\\kifu\\shogidata.dia", "C:\\kifu\\shogidata", "C:\\kifu\\shogi"},
      {"tsume.old.dia", "tsume", "tsume"},
      {"old.set\\shogi", "old.set\\shogi", "old"},
      {"abcde", "abcde", "abcde"},
      {"abcdef", "abcdef", "abcde"},
      {"", "", ""},
      {".dia", "", ""},
      {"a\\", "a\\", "a\\"},
      {"C:tsumeshogi", "C:tsumeshogi", "C:tsu"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.firstArgument);
    EXPECT_EQ(DeriveDatabaseName(c.firstArgument), c.databaseName);
    EXPECT_EQ(DeriveOutputBaseName(c.firstArgument), c.baseName);
  }
}

// A slash ends a folder as a backslash does, in both names; the five-byte cut
// is of the file's own name. (Only the backslash did before: "data/tsumeshogi.dia"
// gave the prefix "data/", "./sub/tsume" read ".dia".)
TEST(Names, SlashEndsAFolder) {
  const NameCase cases[] = {
      {"data/tsumeshogi.dia", "data/tsumeshogi", "data/tsume"},
      {"./sub/tsume", "./sub/tsume", "./sub/tsume"},
      {"../db/tsume.dia", "../db/tsume", "../db/tsume"},
      {"sub/deeper/tsumeshogi.dia", "sub/deeper/tsumeshogi", "sub/deeper/tsume"},
      {"/srv/kifu.old/db/tsume.dia", "/srv/kifu.old/db/tsume", "/srv/kifu.old/db/tsume"},
      {"/srv/kifu.old/db/tsume", "/srv/kifu.old/db/tsume", "/srv/kifu.old/db/tsume"},
      {"./--x", "./--x", "./--x"},
      {"a/tsume.old.dia", "a/tsume", "a/tsume"},
      {"a/.dia", "a/", "a/"},
      {"a/", "a/", "a/"},
      {"x\\y/abcdefg", "x\\y/abcdefg", "x\\y/abcde"},
      {"x/y.z\\abcdefg", "x/y.z\\abcdefg", "x/y.z\\abcde"},
      // 表 (0x95 0x5C) behind a slash: its second byte is no folder.
      {"d/\x95\x5C\x8E\x86\x8E\x86.dia", "d/\x95\x5C\x8E\x86\x8E\x86", "d/\x95\x5C\x8E\x86"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.firstArgument);
    EXPECT_EQ(DeriveDatabaseName(c.firstArgument), c.databaseName);
    EXPECT_EQ(DeriveOutputBaseName(c.firstArgument), c.baseName);
  }
}

// 表 is 0x95 0x5C and ソ 0x83 0x5C: their second byte is a backslash.
TEST(Names, SecondByteBackslashIsNoFolderForTheBaseName) {
  // "d\表紙.dia": the base name counts from the real backslash only.
  EXPECT_EQ(DeriveOutputBaseName("d\\\x95\x5C\x8E\x86.dia"), "d\\\x95\x5C\x8E\x86");
  // "表ab\cdefgh": the last real backslash is the one before c.
  EXPECT_EQ(DeriveOutputBaseName("\x95\x5C"
                                 "ab\\cdefgh"),
            "\x95\x5C"
            "ab\\cdefg");
  // "ソソソ.dia": no folder at all; the first five bytes in whole characters.
  EXPECT_EQ(DeriveOutputBaseName("\x83\x5C\x83\x5C\x83\x5C.dia"), "\x83\x5C\x83\x5C");
  // The database name searches byte by byte: the 0x5C of ソ counts.
  EXPECT_EQ(DeriveDatabaseName("a.b\\\x83\x5C"
                               "c.dia"),
            "a.b\\\x83\x5C"
            "c");
  EXPECT_EQ(DeriveDatabaseName("d\\a.\x83\x5C.dia"), "d\\a.\x83\x5C");
}

TEST(Names, FiveByteCutNeverSplitsACharacter) {
  // "ab詰将棋": the cut after five bytes would leave the lead byte of 将.
  EXPECT_EQ(DeriveOutputBaseName("ab\x8B\x6C\x8F\xAB\x8A\xFB.dia"), "ab\x8B\x6C");
  EXPECT_EQ(DeriveOutputBaseName("x\\ab\x8B\x6C\x8F\xAB"), "x\\ab\x8B\x6C");
  // A lead byte at the very end of the text stands alone.
  EXPECT_EQ(DeriveOutputBaseName("abcd\x8B"), "abcd\x8B");
}

}  // namespace
}  // namespace ranzo
