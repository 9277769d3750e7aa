#include "framework/name_match.h"

#include <gtest/gtest.h>

namespace {

// Names and patterns as the listing has them: code page 936 (the sources' Chinese is compiled
// into it).
TEST(NameMatches, TheLongNameAloneAsWindowsReadsAPattern) {
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"exp1219.dmp", "exp*.dmp", true},
      {"EXP1219.DMP", "exp*.dmp", true},  // ASCII letters in either case
      {"exp.dmp", "exp*.dmp", true},      // * is none too
      {"exp.dmp_old", "exp*.dmp", false},  // its short name EXPDMP~1.DMP matches; the long name does not
      {"exp1219.dmp.tmp", "exp*.dmp", false},
      {"xexp.dmp", "exp*.dmp", false},
      {"exp1.dmp", "exp?.dmp", true},
      {"exp.dmp", "exp?.dmp", false},  // ? is exactly one
      {"exp12.dmp", "exp?.dmp", false},
      {"exp1.dmp", "exp1.dmp", true},
      {"a.b.c", "*.c", true},
      {"abcabd", "*abd", true},  // the * takes more after a false start
      {"anything", "*", true},
      {"", "*", true},
      {"backup", "*.*", true},  // ".*" at the end: also a name without a dot
      {"backup.dmp", "*.*", true},
      {"export", "exp*.*", true},
      {"export", "exp*.d*", false},
      {"数据1219.dmp", "数据*.dmp", true},
      {"数据1219.dmp", "数?1219.dmp", true},  // a double-byte character is one
      {"数1219.dmp", "数??1219.dmp", false},
      {"备份.dmp", "数据*.dmp", false},
      {"\xD5\x5C" "a.dmp", "?a.dmp", true},  // 誠: its second byte is no character of its own
      {"\xD5\x5C" "a.dmp", "\xD5\x5C" "A.DMP", true},
      {"\xD5\x7C" "a.dmp", "\xD5\x5C" "a.dmp", false},
      {"\x81\x41.dmp", "\x81\x61.dmp", false},  // second bytes A and a: two characters, no case between them
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.matches, fw::NameMatches(c.name, c.pattern)) << c.name << " ~ " << c.pattern;
  }
}

}  // namespace
