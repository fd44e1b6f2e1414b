// diagnostics_json.cpp: the JSON Lines form of a diagnostic. Lines and
// columns are those of the text form; offsets and lengths count the file's
// bytes, carriage returns included, so that an editor can apply a fix-it to
// the file as it is.
#include "check/diagnostics_json.h"

#ifdef POLYPRIM_JSON_DIAGNOSTICS

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Sets line, column, offset and length; null where there is no position.
void add_place(Json& object, const SourceText& source, std::size_t offset, std::size_t length) {
  if (offset == no_position) {
    object["line"] = nullptr;
    object["column"] = nullptr;
    object["offset"] = nullptr;
    object["length"] = 0;
    return;
  }
  offset = std::min(offset, source.text.size());
  length = std::min(length, source.text.size() - offset);
  SourcePosition position = position_of(source, offset);
  FileRange range = file_range(source, offset, length);
  object["line"] = position.line;
  object["column"] = position.column;
  object["offset"] = range.offset;
  object["length"] = range.length;
}

Json note_object(const SourceText& source, const DiagnosticNote& note) {
  Json object;
  object["message"] = note.message;
  if (note.offset != no_position) add_place(object, source, note.offset, note.length);
  return object;
}

Json fixit_object(const SourceText& source, const FixIt& fixit) {
  FileRange range = file_range(source, fixit.offset, fixit.length);
  Json object;
  object["offset"] = range.offset;
  object["length"] = range.length;
  object["replacement"] = fixit.replacement;
  return object;
}

}  // namespace

std::string json_diagnostic_line(const std::string& file_name, const SourceText& source,
                                 const Diagnostic& diagnostic) {
  Json object;
  object["file"] = file_name;
  add_place(object, source, diagnostic.offset, diagnostic.length);
  object["severity"] = severity_name(diagnostic.severity);
  object["message"] = diagnostic.message;
  object["notes"] = Json::array();
  for (const DiagnosticNote& note : diagnostic.notes) object["notes"].push_back(note_object(source, note));
  object["fixits"] = Json::array();
  for (const FixIt& fixit : diagnostic.fixits) object["fixits"].push_back(fixit_object(source, fixit));
  // Input bytes that are no UTF-8 (a file name, a quoted token) become U+FFFD
  // rather than ending the run.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

#else

std::string json_diagnostic_line(const std::string&, const SourceText&, const Diagnostic&) { return std::string(); }

#endif
