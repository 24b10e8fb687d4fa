#pragma once

// The parts the chart requests of every kind are written and read with: a JSON object written
// member by member around its series, the series packed and unpacked, and a bounded parse.
// Only the figures' JSON code includes this.

#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "checks/check_figures_json.h"

namespace nocturo::chart_json {

using nlohmann::json;

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Throws TNocturoError: "The chart request is not valid: " What ".".
[[noreturn]] void Refuse(const std::string& What);
// Name in quotes, for messages.
std::string Quoted(const char* Name);
// A size in MiB when whole, else in bytes.
std::string SizeText(std::size_t Bytes);

// ---- Writing ----

// A JSON value as one line, anything that is not UTF-8 replaced.
std::string JsonText(const json& Value);
// A number, not-a-number and the infinities written as "NaN", "Inf" and "-Inf".
json ScalarToJson(double Value);

// The members of one JSON object, written in the order given.
class TObjectText {
 public:
  explicit TObjectText(std::string& Text) : Text(Text) { Text += '{'; }
  ~TObjectText() { Text += '}'; }
  TObjectText(const TObjectText&) = delete;
  TObjectText& operator=(const TObjectText&) = delete;

  void Raw(const char* Name, std::string_view Value) {
    Key(Name);
    Text += Value;
  }
  void Value(const char* Name, const json& Value) { Raw(Name, JsonText(Value)); }
  void Scalar(const char* Name, double Value) { Raw(Name, JsonText(ScalarToJson(Value))); }
  // Evenly spaced, in runs, in text or in base 64, whichever the series allows (see
  // ChartRequestToJson).
  void Series(const char* Name, const std::vector<double>& Values);
  std::string& Inner(const char* Name) {
    Key(Name);
    return Text;
  }

 private:
  void Key(const char* Name) {
    if (Members++ > 0) Text += ',';
    Text.append(1, '"').append(Name).append("\":");
  }

  std::string& Text;
  std::size_t Members = 0;
};

// ---- Reading ----

// The document, parsed within the limits of a request (values, nesting); TNocturoError when it is
// not JSON or goes beyond them.
json ParseBounded(std::string_view Json);
const json& Member(const json& Object, const char* Name);
const std::string& TextOf(const json& Object, const char* Name, std::size_t MaxBytes);
double ScalarOf(const json& Object, const char* Name);
void RequireSameLength(std::size_t A, std::size_t B, const char* NameA, const char* NameB);

// Reads the series and numbers of one request within its limits.
class TSeriesReader {
 public:
  explicit TSeriesReader(const TChartRequestLimits& Limits) : Limits(Limits) {}

  const TChartRequestLimits& Limits;

  std::vector<double> SeriesOf(const json& Object, const char* Name) const {
    const json& Value = Member(Object, Name);
    if (Value.is_object()) return Expanded(Value, Name);
    if (!Value.is_string()) Refuse(Quoted(Name) + " is not a series");
    return Unpacked(Value.get_ref<const std::string&>(), Name);
  }
  // A series that requests of earlier versions lack: empty then, else as long as Frames.
  std::vector<double> AddedSeriesOf(const json& Object, const char* Name, std::size_t Frames,
                                    const char* FramesName = "Frames") const {
    if (!Object.contains(Name)) return {};
    std::vector<double> Series = SeriesOf(Object, Name);
    if (!Series.empty()) RequireSameLength(Frames, Series.size(), FramesName, Name);
    return Series;
  }

 private:
  [[noreturn]] void RefuseLength(const char* Name) const;

  // First, First + Step, ...: the count is weighed before a single point is made.
  std::vector<double> Expanded(const json& Packed, const char* Name) const;

  std::vector<double> Unpacked(const std::string& Text, const char* Name) const;

  // The points of a series written as runs (AppendRuns); the count is weighed first.
  std::vector<double> FromRuns(std::string_view Text, const char* Name) const;

  // The doubles of a series written in base 64 (AppendBase64).
  std::vector<double> Decoded(std::string_view Text, const char* Name) const;
};

}  // namespace nocturo::chart_json
