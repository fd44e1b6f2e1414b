// shown_diagnostic.cpp: the text or JSON form of a diagnostic.
#include "check/shown_diagnostic.h"

#include "check/diagnostics_json.h"

// Chooses how a diagnostic is shown: the JSON form ignores the colour, and the text form is
// coloured for COLOUR_ALWAYS alone, so a COLOUR_AUTO that reaches this point means no colour.
TextColour chosen_colour(const CheckOptions& options) {
  return options.format == TEXT_FORMAT && options.colour == COLOUR_ALWAYS ? IN_COLOUR : NO_COLOUR;
}

std::string shown_diagnostic(DiagnosticsFormat format, TextColour colour, const std::string& file_name,
                             const SourceText& source, const Diagnostic& diagnostic) {
  if (format == JSON_FORMAT) return json_diagnostic_line(file_name, source, diagnostic);
  return format_diagnostic(file_name, source, diagnostic, colour);
}
