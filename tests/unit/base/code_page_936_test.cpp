#include "base/code_page_936.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

struct ByteCase {
  unsigned char byte;
  bool lead;
  bool trail;
};

TEST(CodePage936, LeadAndTrailBytesAtTheEdgesOfTheirRanges) {
  const ByteCase cases[] = {
      {0x00, false, false}, {0x3F, false, false}, {0x40, false, true},  {0x7E, false, true},
      {0x7F, false, false}, {0x80, false, true},  {0x81, true, true},   {0xA3, true, true},
      {0xFE, true, true},   {0xFF, false, false},
  };
  for (const ByteCase& c : cases) {
    EXPECT_EQ(base::IsGbkLeadByte(c.byte), c.lead) << std::hex << int{c.byte};
    EXPECT_EQ(base::IsGbkTrailByte(c.byte), c.trail) << std::hex << int{c.byte};
  }
}

struct CutCase {
  std::string text;
  std::size_t maxBytes;
  std::size_t length;
};

TEST(CodePage936, CutKeepsTheLongestStartThatSplitsNoCharacter) {
  const std::string zhong = "\xD6\xD0";  // 中
  const std::string wen = "\xCE\xC4";    // 文
  const CutCase cases[] = {
      {"", 5, 0},
      {"abc", 5, 3},
      {"abc", 3, 3},
      {"abc", 2, 2},
      {"abc", 0, 0},
      {"ab" + zhong, 4, 4},
      {"ab" + zhong, 3, 2},  // the limit falls after the lead byte: the character goes whole
      {zhong + wen, 3, 2},
      {zhong + wen, 1, 0},
      {zhong + "a" + wen, 3, 3},
      {zhong + "a" + wen, 4, 3},
      {"\x81\x40", 1, 0},   // a trail byte in the ASCII range is no character of its own
      {"\x80" "a", 1, 1},   // 80 starts no character
      {"\xFF" "a", 1, 1},   // nor does FF
      {"\xFE\xFE", 1, 0},
      {"a\xD6", 1, 1},
      {"a\xD6", 5, 2},      // a lead byte with no trail at the end: the text is kept as it is
  };
  for (const CutCase& c : cases) {
    EXPECT_EQ(base::GbkCutLength(c.text, c.maxBytes), c.length)
        << "\"" << c.text << "\" (" << c.text.size() << " bytes) at most " << c.maxBytes;
  }
}

}  // namespace
