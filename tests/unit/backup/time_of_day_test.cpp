#include "backup/time_of_day.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace backup_test {
namespace {

using backup::MinuteDigits;
using backup::TextEncoding;
using backup::TimeOfDay;
using backup::TimeReading;

// A written time in both encodings: u8 for the installer's properties, code page 936 for the
// command line (what a full-width character becomes there is given, the rest is ASCII).
struct Written {
  std::string utf8;
  std::string cp936;
  TimeReading reading;
  int hour = 0;
  int minute = 0;
};

void PrintTo(const Written& c, std::ostream* os) { *os << '"' << c.utf8 << '"'; }

class WrittenTime : public ::testing::TestWithParam<Written> {};

// The installer and the program read the same time from the same characters.
TEST_P(WrittenTime, ReadsTheSameInBothEncodings) {
  for (const auto& [text, encoding] :
       {std::pair{GetParam().utf8, TextEncoding::Utf8}, std::pair{GetParam().cp936, TextEncoding::CodePage936}}) {
    TimeOfDay time;
    EXPECT_EQ(GetParam().reading, backup::ReadWrittenTime(text, encoding, time)) << text;
    if (GetParam().reading == TimeReading::Valid) {
      EXPECT_EQ(GetParam().hour, time.hour);
      EXPECT_EQ(GetParam().minute, time.minute);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WrittenTime,
    ::testing::Values(Written{"02:30", "02:30", TimeReading::Valid, 2, 30},
                      Written{"2:30", "2:30", TimeReading::Valid, 2, 30},
                      Written{"23:59", "23:59", TimeReading::Valid, 23, 59},
                      Written{"0:00", "0:00", TimeReading::Valid, 0, 0},
                      Written{u8"02：30", "02\xa3\xba""30", TimeReading::Valid, 2, 30},
                      Written{u8"０２:３０", "\xa3\xb0\xa3\xb2:\xa3\xb3\xa3\xb0", TimeReading::Valid, 2, 30},
                      Written{u8"１９：０５", "\xa3\xb1\xa3\xb9\xa3\xba\xa3\xb0\xa3\xb5", TimeReading::Valid, 19, 5},
                      Written{"24:00", "24:00", TimeReading::NeverComes},
                      Written{"12:60", "12:60", TimeReading::NeverComes},
                      Written{u8"９９：９９", "\xa3\xb9\xa3\xb9\xa3\xba\xa3\xb9\xa3\xb9", TimeReading::NeverComes},
                      Written{"2:3", "2:3", TimeReading::NotATime},
                      Written{"123:00", "123:00", TimeReading::NotATime},
                      Written{"0230", "0230", TimeReading::NotATime},
                      Written{"02:30:00", "02:30:00", TimeReading::NotATime},
                      Written{":", ":", TimeReading::NotATime},
                      Written{"", "", TimeReading::NotATime},
                      Written{" 02:30", " 02:30", TimeReading::NotATime},
                      Written{"02:30x", "02:30x", TimeReading::NotATime},
                      // Other characters that share a byte with a full-width form: 氨 is B0 B1 in
                      // code page 936, E6 B0 A8 in UTF-8.
                      Written{u8"02氨30", "02\xb0\xb1""30", TimeReading::NotATime},
                      Written{u8"两点半", "\xc1\xbd\xb5\xe3\xb0\xeb", TimeReading::NotATime}));

TEST(TimeOfDay, TheBoxesTakeAOneDigitMinute) {
  TimeOfDay time;
  EXPECT_EQ(TimeReading::Valid, backup::ReadHourMinute("9", "5", MinuteDigits::OneOrTwo, TextEncoding::CodePage936, time));
  EXPECT_EQ(9, time.hour);
  EXPECT_EQ(5, time.minute);
  EXPECT_EQ(TimeReading::NotATime, backup::ReadHourMinute("9", "5", MinuteDigits::Two, TextEncoding::CodePage936, time));
  EXPECT_EQ(TimeReading::NotATime, backup::ReadHourMinute("", "30", MinuteDigits::OneOrTwo, TextEncoding::CodePage936, time));
  EXPECT_EQ(TimeReading::NeverComes, backup::ReadHourMinute("24", "0", MinuteDigits::OneOrTwo, TextEncoding::CodePage936, time));
  EXPECT_EQ("09:05", backup::WrittenTime(TimeOfDay{9, 5}));
}

}  // namespace
}  // namespace backup_test
