#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/check_descriptor.h"

namespace nocturo {

// JSON objects keep their fields in the order they were written.
using TJson = nlohmann::ordered_json;

// A run's figures as JSON numbers at full precision (null for not-a-number, the texts
// "Infinity" and "-Infinity" for the infinities); null when the run stopped before its figures.
TJson SummaryJson(const std::optional<TCheckSummary>& Summary);

// The columns of the summary table of a check: the scalar fields of its JSON summary, a LED's
// fields prefixed "ledN_", the regression's fields as they are and those of detectability's most
// significant dip prefixed "observed_".
std::vector<std::string> SummaryColumns(TCheckKind Kind);

// One field of the summary table from Summary (as SummaryJson gives it): numbers as JSON writes
// them, texts as they are, empty for null or a missing field.
std::string SummaryCell(const TJson& Summary, const std::string& Column);

// Bytes in base64 (RFC 4648, with padding).
std::string Base64(std::string_view Bytes);

// Field as a CSV field: quoted when it holds ',', '"' or a line break, '"' doubled.
std::string CsvField(std::string_view Field);

}  // namespace nocturo
