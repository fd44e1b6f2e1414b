// syntax_recovery.h: polyprim-check's reading after a syntax error, so that
// one run reports every slip: the rest of the expression is scanned, and a
// syntax check of the tokens, which recovers from each error, records the
// further errors among the notes. The parse that polyprim does is untouched.
#pragma once

#include "reader/reader_notes.h"

// At most this many syntax errors are recorded, the parser's first included.
constexpr int max_syntax_errors = 20;

// Call after yyparse refused a token with notes recording: reads on to the
// closing full stop or the end of the input and adds a PARSE_SYNTAX_ERROR
// event for each further error. Returns whether it stopped at the limit.
bool recover_after_syntax_error(ReaderNotes& notes);
