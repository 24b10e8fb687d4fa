/*
 * Maps the roles a check reads to apertures of a recording source and writes the lines that report
 * the choice. ChooseObjects validates the names in Source.RequestedNames through NamedApertures
 * and FindByName. When none are named, it takes the first apertures in order. It fills
 * Source.Objects and Source.ReportLines. SplitObjectNames turns a comma list into such names.
 */
#include "common/recording_source.h"

#include <algorithm>

#include "common/nocturo_error.h"
#include "common/number_forms.h"

namespace nocturo {

namespace {

// The report's labels end in this column, as those of the occulted-signal report do.
constexpr std::size_t kLabelWidth = 19;

// Names a and b give "a", "b" with their quotes; an empty list gives an empty text.
std::string QuotedList(const std::vector<std::string>& Names) {
  std::string Text;
  for (const std::string& Name : Names)
    Text.append(Text.empty() ? "\"" : ", \"").append(Name) += '"';
  return Text;
}

std::string RoleList(const std::vector<std::string>& Roles) {
  std::string Text;
  for (const std::string& Role : Roles) Text.append(Text.empty() ? "" : ", ").append(Role);
  return Text;
}

std::string ApertureCount(std::size_t Count) {
  return DecimalText(Count) + (Count == 1 ? " aperture" : " apertures");
}

// Names are compared exactly, case included; the first match wins, and a miss throws listing every
// aperture of the file.
std::size_t FindByName(const TRecordingSource& Source, const std::string& Name) {
  for (std::size_t Index = 0; Index < Source.Apertures.size(); ++Index)
    if (Source.Apertures[Index].Name == Name) return Index;
  std::vector<std::string> Names;
  for (const TSourceAperture& Aperture : Source.Apertures) Names.push_back(Aperture.Name);
  throw TNocturoError("The PyMovie file has no aperture named \"" + Name +
                      "\"; its apertures are " + QuotedList(Names) + ".");
}

std::vector<std::size_t> NamedApertures(const TRecordingSource& Source,
                                        const std::vector<std::string>& Roles) {
  const std::vector<std::string>& Names = Source.RequestedNames;
  // An empty result tells the caller that nothing was named, so apertures are taken by order.
  if (Names.empty()) return {};
  // With roles given, the name count must equal the role count; with no roles, the names are still
  // looked up and checked for repeats.
  if (!Roles.empty() && Names.size() != Roles.size())
    throw TNocturoError("The check reads " + ApertureCount(Roles.size()) + " (" + RoleList(Roles) +
                        "), but " + DecimalText(Names.size()) +
                        (Names.size() == 1 ? " is" : " are") + " named: " + QuotedList(Names) +
                        ".");
  std::vector<std::size_t> Chosen;
  for (const std::string& Name : Names) {
    const std::size_t Index = FindByName(Source, Name);
    // The same aperture named twice would give two objects one light curve, so it is refused.
    if (std::find(Chosen.begin(), Chosen.end(), Index) != Chosen.end())
      throw TNocturoError("The aperture \"" + Name +
                          "\" is named twice: each object needs an aperture of its own.");
    Chosen.push_back(Index);
  }
  return Chosen;
}

std::string ReportLine(const std::string& Role, const TSourceAperture& Aperture, char LF) {
  std::string Line = Role + " aperture";
  // Labels are padded to kLabelWidth: a 15-character label gets 4 blanks before ": ", and a longer
  // one is left as is.
  Line.resize(std::max(Line.size(), kLabelWidth), ' ');
  Line.append(": ").append(Aperture.Name);
  if (Aperture.White)
    Line.append(Aperture.BackgroundRemoved
                    ? " (white: its sum less |nmaskpx| \xC3\x97 avgbkg)"
                    : " (white: its raw sum, the file has no avgbkg or nmaskpx column)");
  return Line += LF;
}

}  // namespace

void ChooseObjects(TRecordingSource& Source, const std::vector<std::string>& Roles, char LF,
                   bool AlwaysName) {
  // Both outputs are cleared first, so an early return or a throw leaves nothing from an earlier
  // call.
  Source.Objects.clear();
  Source.ReportLines.clear();
  if (!Source.IsPyMovie()) {
    if (!Source.RequestedNames.empty())
      throw TNocturoError(
          "Apertures are chosen by name in PyMovie light-curve files only. This file is a Tangra "
          "export: its objects are read in their order, object 1 first.");
    return;
  }
  // Names are checked before the Roles test, so bad names throw even for a check that reads no
  // aperture, which then keeps Objects empty.
  std::vector<std::size_t> Chosen = NamedApertures(Source, Roles);
  if (Roles.empty()) return;
  if (Chosen.empty()) {
    if (Source.Apertures.size() < Roles.size())
      throw TNocturoError("The PyMovie file has " + ApertureCount(Source.Apertures.size()) +
                          "; the check reads " + DecimalText(Roles.size()) + " (" +
                          RoleList(Roles) + ").");
    // With no names, object k is aperture k: a two-role check on a five-aperture file takes
    // apertures 0 and 1.
    for (std::size_t Object = 0; Object < Roles.size(); ++Object) Chosen.push_back(Object);
  }
  const bool Named = !Source.RequestedNames.empty();
  const bool AnyWhite = std::any_of(Chosen.begin(), Chosen.end(), [&](std::size_t Index) {
    return Source.Apertures[Index].White;
  });
  // The report is written only when names were given, a chosen aperture is white, or the caller
  // asks.
  if (Named || AnyWhite || AlwaysName)
    for (std::size_t Object = 0; Object < Roles.size(); ++Object)
      Source.ReportLines += ReportLine(Roles[Object], Source.Apertures[Chosen[Object]], LF);
  Source.Objects = std::move(Chosen);
}

std::string CameraOrUnknown(std::string_view Camera) {
  return Camera.empty() ? std::string("unknown") : std::string(Camera);
}

std::vector<std::string> SplitObjectNames(std::string_view List) {
  std::vector<std::string> Names;
  while (true) {
    // find gives npos when no comma is left; min turns that into the size, which marks the last
    // name.
    const std::size_t Comma = std::min(List.find(','), List.size());
    std::string_view Name = List.substr(0, Comma);
    const std::size_t First = Name.find_first_not_of(" \t");
    Name = First == std::string_view::npos
               ? std::string_view()
               : Name.substr(First, Name.find_last_not_of(" \t") - First + 1);
    // Any blank name, as in "a,,b", "a," or an empty list, makes the whole result empty rather
    // than partial.
    if (Name.empty()) return {};
    Names.emplace_back(Name);
    if (Comma == List.size()) return Names;
    List.remove_prefix(Comma + 1);
  }
}

}  // namespace nocturo
