/*
 * Checks the parsers that turn a time-of-day text into seconds. TimeToSeconds is matched bit for
 * bit against fixed doubles: it returns -1 for text it cannot read and throws TNocturoError for
 * fields out of range. ExactSecondsOfDay is checked to return the decimal value written, or
 * nullopt for any text it refuses. GetCameraName is checked to read the camera from the eighth
 * header line, at a field chosen by the form of that line's first field.
 */
#include "common/time_utils.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "common/nocturo_error.h"

namespace nocturo {
namespace {

// Expected is compared with EXPECT_EQ, so it must be the exact double returned, not a rounded one.
struct TTimeCase {
  const char* Text;
  double Expected;
};

TEST(TimeToSeconds, CarriesTheRoundingOfTheJulianDate) {
  // These are not whole seconds: "[00:00:01.000]" gives 0.9999945759773254, so any change in the
  // arithmetic shows here. The cases also show that ":" may stand before the milliseconds, and
  // that "0789" reads as 789.
  const TTimeCase Cases[] = {
      {"[00:00:00.000]", 0},
      {"[00:00:01.000]", 0.9999945759773254},
      {"[00:00:00.040]", 0.03999173641204834},
      {"[12:34:56.789]", 45296.78898900747},
      {"[23:59:59.999]", 86399.99899417162},
      {"12:34:56.789", 45296.78898900747},  // the brackets are only removed
      {"[12:34:56:789]", 45296.78898900747},
      {"[12:34:56.789.5]", 45296.78898900747},  // fields after the fourth are ignored
      {"[12:34:56.0789]", 45296.78898900747},
  };
  for (const auto& Case : Cases) EXPECT_EQ(TimeToSeconds(Case.Text), Case.Expected) << Case.Text;
}

TEST(TimeToSeconds, ReadsAShortFractionAsTenthsOrHundredths) {
  // A fraction of one or two digits is scaled to milliseconds: ".6" is 600 ms and ".06" is 60 ms.
  // A four-digit ".0066" reads the same as ".066".
  EXPECT_EQ(TimeToSeconds("[08:48:48.66]"), TimeToSeconds("[08:48:48.660]"));
  EXPECT_EQ(TimeToSeconds("[08:48:48.6]"), TimeToSeconds("[08:48:48.600]"));
  EXPECT_EQ(TimeToSeconds("[08:48:48.06]"), TimeToSeconds("[08:48:48.060]"));
  EXPECT_EQ(TimeToSeconds("[08:48:48.066]"), TimeToSeconds("[08:48:48.0066]"));
}

// Tangra's bracketed form takes a quicker path than other texts; both must give the same double.
TEST(TimeToSeconds, ReadsTheBracketedFormAsAnyOther) {
  // A step of 4321 ms gives about 20000 samples that vary every field. Text + 1 with length 12
  // drops both brackets of "[HH:MM:SS.mmm]".
  for (int Milliseconds = 0; Milliseconds < 86400000; Milliseconds += 4321) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "[%02d:%02d:%02d.%03d]", Milliseconds / 3600000,
                  Milliseconds / 60000 % 60, Milliseconds / 1000 % 60, Milliseconds % 1000);
    ASSERT_EQ(TimeToSeconds(Text), TimeToSeconds(std::string_view(Text + 1, 12))) << Text;
  }
}

TEST(TimeToSeconds, AnswersMinusOneForTextItCannotRead) {
  // Each of these answers -1 without throwing: a missing or empty fraction, a non-digit, or a
  // space.
  for (const char* Text : {"", "??:??:??.???", "[12:34:56]", "[12:34:56.]", "[aa:34:56.789]",
                           "[-1:34:56.789]", "[12:34:56 .789]", "[12:34:56.789 ]"})
    EXPECT_EQ(TimeToSeconds(Text), -1) << Text;
}

TEST(TimeToSeconds, FailsOnAFieldOutOfRange) {
  // A field that reads but is out of range throws. "[-2:...]" throws here, while "[-1:...]" above
  // answers -1.
  for (const char* Text : {"[24:00:00.000]", "[00:60:00.000]", "[00:00:60.000]", "[00:00:00.1000]",
                           "[-2:00:00.000]", "[$FF:00:00.000]"})
    EXPECT_THROW(TimeToSeconds(Text), TNocturoError) << Text;
}

TEST(ExactSecondsOfDay, ReadsTheDecimalItIs) {
  struct TCase {
    const char* Text;
    // nullopt stands for refused text; this function never throws on the cases below.
    std::optional<double> Seconds;
  };
  const TCase Cases[] = {
      {"[12:14:07.2400]", 44047.24},
      {"12:14:07.24", 44047.24},
      {"[8:5:3.25]", 29103.25},
      {"[00:00:00.0000]", 0.0},
      {"[23:59:59.9999999]", 86399.9999999},
      {"[01:00:00]", 3600.0},
      {"[01:00:00.123456789]", 3600.123456789},
      {"[24:00:00.000]", std::nullopt},
      {"[00:60:00.000]", std::nullopt},
      {"[12:14:07.]", 44047.0},
      {"[12:14:07.2x]", std::nullopt},
      {"[12:14]", std::nullopt},
      {"??:??:??.???", std::nullopt},
      {"", std::nullopt},
      {"[123:14:07.2]", std::nullopt},
      // Any number of decimals (PyMovie writes as many as it likes), still rounded once.
      {"[01:00:00.1234567890]", 3600.123456789},
      {"[01:00:00.12345678949999]", 3600.12345678949999},
      {"[21:03:17.520000000000000000001]", 75797.52},
      {"[21:03:17.52000000000x]", std::nullopt},
  };
  // A missing fraction, one-digit fields and any number of decimals are accepted. Three-digit
  // hours and stray characters are not.
  for (const TCase& Case : Cases)
    EXPECT_EQ(ExactSecondsOfDay(Case.Text), Case.Seconds) << Case.Text;
  // A 40 ms cadence read exactly: every step is 40 ms to the double's precision.
  const double First = *ExactSecondsOfDay("[21:03:17.4800]");
  const double Second = *ExactSecondsOfDay("[21:03:17.5200]");
  // Both values must differ by 0.04 to within 1e-11, so a frame cadence survives the reading.
  EXPECT_NEAR(Second - First, 0.04, 1e-11);
}

TEST(GetCameraName, PicksTheFieldByTheFormOfTheFirst) {
  const auto Header = [](const char* CameraLine) {
    // The text puts CameraLine at line index 7.
    return TTextLines::FromText(std::string("0\n1\n2\n3\n4\n5\n6\n") + CameraLine + "\n8\n");
  };
  // With a first field of "1.00" the camera is field 8, and its spaces are kept.
  EXPECT_EQ(GetCameraName(Header("1.00,no,Red,no,F,A,B,N, asi462mm ,,7")), " asi462mm ");
  // With "1,00" the first number is cut in two, so the camera moves to field 9.
  EXPECT_EQ(GetCameraName(Header("1,00,no,Red,no,F,A,B,N,watec,,7")), "watec");
  EXPECT_EQ(GetCameraName(Header("1.00,no,Red")), "");
  EXPECT_EQ(GetCameraName(Header("")), "");
  // With only seven lines there is no camera line, and the call throws.
  EXPECT_THROW(GetCameraName(TTextLines::FromText("0\n1\n2\n3\n4\n5\n6\n")), TNocturoError);
}

}  // namespace
}  // namespace nocturo
