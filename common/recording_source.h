#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where a check's recording comes from. A Tangra export is read by each check's own row loop, as
// it always was; a PyMovie light-curve file by the PyMovie reader (common/pymovie_file.h), whose
// apertures, in the order of their signal columns, are the objects 1, 2, 3… of a Tangra export.
// Both give the checks the same things: per row the frame and time texts and, per object, its
// signal minus background; per object its image line; the camera.
//
// The header scan (CheckTangraHeader) sets the format and the apertures; the run (RunCheck)
// chooses the apertures the check reads, by order or by the names asked for.
namespace nocturo {

enum class TRecordingFormat : std::uint8_t { Tangra, PyMovie };

// An aperture of a PyMovie file, as its header and column line describe it.
struct TSourceAperture {
  std::string Name;  // UTF-8
  // A white ("flash-tag") aperture: its signal column is a raw sum, from which the check takes
  // |nmaskpx| × avgbkg when the file has both columns (BackgroundRemoved).
  bool White = false;
  bool BackgroundRemoved = true;
};

struct TRecordingSource {
  TRecordingFormat Format = TRecordingFormat::Tangra;
  // PyMovie: the apertures, object 1 first.
  std::vector<TSourceAperture> Apertures;
  // The apertures asked for by name (the runner's --objects, the window's list), in the order of
  // the check's objects; empty: objects 1, 2, 3 in their order. The header scan keeps them.
  std::vector<std::string> RequestedNames;
  // Chosen for the run: the aperture of object 1, 2… (indices into Apertures); empty: in order.
  std::vector<std::size_t> Objects;
  // The report's lines naming the apertures used, each ended by the line break; empty when the
  // apertures were neither named nor white.
  std::string ReportLines;

  bool IsPyMovie() const { return Format == TRecordingFormat::PyMovie; }
  // The aperture of Object (0 for object 1).
  std::size_t ApertureOf(std::size_t Object) const {
    return Object < Objects.size() ? Objects[Object] : Object;
  }
};

// Chooses the apertures of the check's objects, one per role ("Target", "LED 1"…; none for a
// check that reads no object, whose names are only looked up), and the report lines naming them:
// when they were named or one is white, and always with AlwaysName.
// Throws TNocturoError, choosing nothing, when names are asked of a Tangra export, when their
// count is not the roles', when a name is not an aperture of the file or is given twice, and when
// the file has fewer apertures than roles.
void ChooseObjects(TRecordingSource& Source, const std::vector<std::string>& Roles, char LF,
                   bool AlwaysName = false);

// The camera as the reports write it: the name the file gives, or "unknown".
std::string CameraOrUnknown(std::string_view Camera);

// The names of a list "NAME[,NAME…]": cut at ',', blanks and tabs trimmed from each. Empty when
// a name is empty.
std::vector<std::string> SplitObjectNames(std::string_view List);

}  // namespace nocturo
