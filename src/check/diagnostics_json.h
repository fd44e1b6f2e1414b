// diagnostics_json.h: a diagnostic as one line of JSON, for editors and the
// browser studio: one object per diagnostic, offsets in the file's bytes.
// Built only where nlohmann-json was found; elsewhere the option that asks
// for it is refused, and this is never called.
#pragma once

#include <string>

#include "check/diagnostics.h"

#ifdef POLYPRIM_JSON_DIAGNOSTICS
constexpr bool has_json_diagnostics = true;
#else
constexpr bool has_json_diagnostics = false;
#endif

// The object, ended by a line end: file, line, column, offset, length,
// severity, message, notes and fixits (see the manual for the schema).
std::string json_diagnostic_line(const std::string& file_name, const SourceText& source,
                                 const Diagnostic& diagnostic);
