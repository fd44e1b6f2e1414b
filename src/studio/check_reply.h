// check_reply.h: what the page receives for one reading of its text: the
// primitive as polyprim-check wrote it and its diagnostics, or why the
// reading was stopped.
#pragma once

#include <nlohmann/json.hpp>

#include "studio/child_run.h"
#include "studio/studio_options.h"

// {"state": "done", "status": N, "primitive": TEXT, "diagnostics": [...]}
// or {"state": "stopped", "message": WHY} or {"state": "superseded"}. Each
// diagnostic is one line of polyprim-check's JSON diagnostics as it wrote
// it; a line that is no JSON object becomes an error without a position.
nlohmann::json check_reply(const ChildOutcome& outcome, const StudioOptions& options);
