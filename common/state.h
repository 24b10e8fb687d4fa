#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/recording_source.h"
#include "nocturo_version.h"

namespace nocturo {

inline constexpr std::string_view kVersionText = NOCTURO_VERSION_TEXT;

// Everything one analysis needs, shared by the window, the header scan and the checks.
// Line numbers and counters are full width: files of 65,536 lines and more never wrap.
struct TNocturoState {
  // Window.
  std::int32_t ModuleIndex = 0;  // 0 occulted signal, 1 timestamps, 2 acquisition delay

  // Shared services.
  std::string CsvFileName;
  std::string ResultsFileName;
  double MagDrop = 0;
  std::int32_t ExposureMs = 0;
  // The line texts hold their values from the start, so no path can write an empty line break;
  // the confirm click sets them again (ApplyConfirmSettings).
  char LF = '\n';
  std::string CRLF = "\r\n";
  bool HeaderOk = false;
  std::uint32_t ObjectLine = 0;
  std::uint32_t FrameNoLine = 0;
  std::uint16_t NbSignals = 0;
  std::string DashLine = std::string(63, '-');
  std::string EqualLine = std::string(63, '=');
  std::string TangraLine;  // the file's first line: Tangra's, or PyMovie's of a PyMovie file
  // The format the header scan found, its apertures and those the run reads.
  TRecordingSource Source;

  // Owned by the checks, read or written by the window.
  std::uint16_t NbLED = 0;
  std::string CosReport;
  std::string CtsReport;

  // The regional thousands separator (UTF-8, empty for none), read once at start.
  std::string ThousandSeparator;
};

// The settings every confirm click makes before it looks at the selection.
void ApplyConfirmSettings(TNocturoState& State);

}  // namespace nocturo
