#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/parsers.h"
#include "common/text_lines.h"

// A Tangra export written again as a PyMovie light-curve file of the same recording, for the tests
// and benchmarks that hold the checks on both formats to each other. No GoogleTest here, so the
// benchmarks can use it too.
namespace nocturo::test {

struct TPyMovieFromTangra {
  std::vector<std::string> Names;  // the aperture of object k is Names[k - 1], or "objk"
  std::string_view LineBreak = "\n";
  bool ImageLines = true;  // false: neither x,y lines nor ycentroid columns
};

namespace pymovie_from_tangra {

inline std::string Hundredths(double Value) {
  char Text[40];
  std::snprintf(Text, sizeof Text, "%.2f", Value);
  return Text;
}

// Tangra's "[HH:mm:ss.fff]" in PyMovie's four decimals; what Tangra could not read, PyMovie's
// mark of a failed read.
inline std::string Time(std::string_view Tangra) {
  if (Tangra.size() == 14 && Tangra.find('?') == std::string_view::npos)
    return std::string(Tangra.substr(0, 13)) + "0]";
  return "[00:00:00.0000]";
}

}  // namespace pymovie_from_tangra

// Per object k: an aperture in a block with the x,y of Tangra's StartingX and StartingY and its
// signal-, appsum-… columns; signal is Signal minus Background ("%.2f"), empty where Tangra's
// fields are no numbers, and the centroid is StartingY on every row (unless ImageLines is off).
// Frames become "n.00", times get a fourth decimal, and Tangra's camera becomes the metadata's
// CAMERA-MODEL.
inline std::string PyMovieFromTangra(std::string_view Tangra,
                                     const TPyMovieFromTangra& Options = {}) {
  namespace P = pymovie_from_tangra;
  const TTextLines Lines = TTextLines::FromText(Tangra);
  std::size_t ColumnLine = 0, ObjectLine = 0;
  for (std::size_t I = 1; I < Lines.size() && ColumnLine == 0; ++I) {
    if (ObjectLine == 0 && Lines[I].starts_with("Object")) ObjectLine = I;
    if (Lines[I].starts_with("FrameNo")) ColumnLine = I;
  }
  const std::size_t Objects = (CutFields(Lines[ColumnLine]).size() - 2) / 2;
  std::vector<std::string> Names, Xs, Ys;
  for (std::size_t K = 0; K < Objects; ++K) {
    Names.push_back(K < Options.Names.size() ? Options.Names[K] : "obj" + std::to_string(K + 1));
    const std::vector<std::string_view> Fields =
        ObjectLine > 0 ? CutFields(Lines[ObjectLine + 1 + K]) : std::vector<std::string_view>();
    Xs.emplace_back(FieldOrEmpty(Fields, 6).empty() ? "0" : FieldOrEmpty(Fields, 6));
    Ys.emplace_back(FieldOrEmpty(Fields, 7).empty() ? "0" : FieldOrEmpty(Fields, 7));
  }
  const std::string_view Camera = Lines.size() > 7 ? FieldAt(Lines[7], 8) : std::string_view();

  std::string Text;
  const auto Line = [&](std::string_view Part) { Text.append(Part).append(Options.LineBreak); };
  Line("# PyMovie Version 4.2.5");
  Line("# source: " + std::string(Lines.size() > 2 ? Lines[2] : ""));
  Line("#");
  Line("# Aperture photometry was used to extract the lightcurves");
  Line("#");
  Line("# lunar background: False");
  Line("# yellow mask = default: False");
  for (std::size_t K = 0; K < Objects; ++K) {
    Line("#");
    Line("# aperture name: " + Names[K]);
    Line("# ____ aperture size: 51");
    if (Options.ImageLines) Line("# ____ x,y: (" + Xs[K] + ", " + Ys[K] + ") at frame 0");
    Line("# ____ threshold: 99999");
    Line("# ____ color: red");
    Line("# ____ csv output order: " + std::to_string(K));
  }
  Line("#");
  if (!Camera.empty()) Line("#CAMERA-MODEL: " + std::string(Camera));
  Line("#");
  Line("# Aperture photometry was used to extract the lightcurves");
  std::string Columns = "FrameNum,timeInfo";
  for (const std::string& Name : Names) Columns += ",signal-" + Name;
  for (const std::string& Name : Names)
    for (const char* Prefix : {"appsum-", "avgbkg-", "stdbkg-", "nmaskpx-", "maxpx-", "xcentroid-",
                               "ycentroid-", "hit-defect-"})
      if (Options.ImageLines || std::string_view(Prefix) != "ycentroid-")
        Columns.append(",").append(Prefix).append(Name);
  Line(Columns);

  std::vector<std::string_view> Fields;
  for (std::size_t Row = ColumnLine + 1; Row < Lines.size(); ++Row) {
    CutFields(Lines[Row], Fields);
    std::string Out = std::string(Fields[0]) + ".00," + P::Time(FieldOrEmpty(Fields, 1));
    std::string Groups;
    for (std::size_t K = 0; K < Objects; ++K) {
      const auto Signal = DecimalParse(FieldOrEmpty(Fields, 2 + 2 * K), "");
      const auto Background = DecimalParse(FieldOrEmpty(Fields, 3 + 2 * K), "");
      Out += ',';
      if (Signal && Background) Out += P::Hundredths(*Signal - *Background);
      Groups += "," + (Signal ? P::Hundredths(*Signal) : std::string()) + "," +
                (Background ? P::Hundredths(*Background / 89) : std::string()) + ",2.80,-89,100," +
                P::Hundredths(*DecimalParse(Xs[K], "")) + "," +
                (Options.ImageLines ? P::Hundredths(*DecimalParse(Ys[K], "")) + "," : "") + "0";
    }
    Line(Out + Groups);
  }
  return Text;
}

}  // namespace nocturo::test
