#pragma once

#include <string_view>

namespace nocturo {

// The window's own messages, shared with the runner so both say the same.
inline constexpr std::string_view kSelectModuleText = "Select a module please!";
inline constexpr std::string_view kNoFileText = "ERROR: file not found or no csv file selected.";
inline constexpr std::string_view kNoFileCaption = "Error";
inline constexpr std::string_view kUnknownFormatText =
    "Unaccepted file format.\n\nOnly csv file from Tangra with 'TextValue - [HH:mm:ss.fff] Excel "
    "Friendly' choice is supported.\n\nEND OF APPLICATION.";
inline constexpr std::string_view kUnknownFormatCaption = "Unknown Format";
inline constexpr std::string_view kInvalidDecimalText =
    "The value entered is not a valid decimal number.";
inline constexpr std::string_view kInvalidIntegerText =
    "The value entered is not a valid integer number.";
inline constexpr std::string_view kTooFewSignalsText =
    "The number of signals found in the CSV file is less than 3\nCheck the file.\n\nEND OF "
    "APPLICATION.";
inline constexpr std::string_view kTooFewSignalsCaption = "File error";
// The caption of a warning said beside a report (the runner's standard error and JSON record).
inline constexpr std::string_view kWarningCaption = "Warning";

}  // namespace nocturo
