/*
 * Checks that ParseChartSize reads "WxH" or "WXH" into a TChartSize with each side from 1 to
 * 16384, and gives std::nullopt for zero, sides past 16384, a missing or extra part, signs,
 * spaces, decimals, empty text and a number too long to hold.
 */
#include "common/chart_size.h"

#include <gtest/gtest.h>

#include <string_view>

namespace nocturo {
namespace {

TEST(ParseChartSize, ReadsWidthAndHeightInPixels) {
  const struct {
    std::string_view Text;
    TChartSize Size;
  } Cases[] = {
      {"1600x900", {1600, 900}},
      {"1600X900", {1600, 900}},
      {"1x1", {1, 1}},
      {"16384x16384", {16384, 16384}},
  };
  for (const auto& Case : Cases) EXPECT_EQ(ParseChartSize(Case.Text), Case.Size) << Case.Text;
}

TEST(ParseChartSize, RefusesAnythingElse) {
  for (const std::string_view Text :
       {"0x900", "16385x1", "1x16385", "1600", "x900", "1600x", "1600x900x2", "1600xX900", "-1x5",
        " 1600x900", "1600x900 ", "+5x5", "1.5x2", "", "99999999999x1"})
    EXPECT_EQ(ParseChartSize(Text), std::nullopt) << Text;
}

}  // namespace
}  // namespace nocturo
