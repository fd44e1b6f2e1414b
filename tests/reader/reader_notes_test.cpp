// reader_notes_test.cpp: the positions and parse events that the reader
// records when asked. Tokens are written text@offset, with the text taken
// from the recorded input at that offset, so a wrong offset shows as a wrong
// text; events as kind@offset of the token they name.
#include "reader/reader_notes.h"

#include <gtest/gtest.h>

#include <string>

#include "model/node.h"
#include "reader/lexer.h"
#include "reader/parser.h"
#include "reader/scanner_input.h"

namespace {

// Records while it lives; polyprim's reader records nothing.
struct Recording {
  ReaderNotes notes;
  Recording() { reader_notes = &notes; }
  ~Recording() { reader_notes = nullptr; }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
};

std::string describe_tokens(const ReaderNotes& notes) {
  std::string text;
  for (std::size_t i = 0; i < notes.tokens.size(); ++i) {
    const TokenNote token = notes.tokens[i];
    if (!text.empty()) text += ' ';
    text += token.token == 0 ? "END" : notes.input.substr(token.offset, token.length);
    text += "@" + std::to_string(token.offset);
  }
  return text;
}

std::string token_at(const ReaderNotes& notes, std::size_t index) {
  const TokenNote& token = notes.tokens[index];
  return notes.input.substr(token.offset, token.length) + "@" + std::to_string(token.offset);
}

std::string describe_events(const ReaderNotes& notes) {
  std::string text;
  for (const ReaderEvent& event : notes.events) {
    if (!text.empty()) text += ' ';
    switch (event.kind) {
      case UNKNOWN_IDENTIFIER: text += "unknown " + token_at(notes, event.token); break;
      case SKIPPED_BYTE: text += "skipped@" + std::to_string(event.offset); break;
      case NEGATED_BASE_OF_POWER:
        text += "negated " + token_at(notes, event.token) + " to " + token_at(notes, event.last_token);
        break;
      case QUOTIENT:
        text += "quotient " + token_at(notes, event.token);
        if (event.divisor_is_constant) text += " by " + std::to_string(static_cast<int>(event.divisor));
        break;
      case PARSE_SYNTAX_ERROR:
        text += "syntax-error state " + std::to_string(event.state) + " at " +
                (notes.tokens[event.token].token == 0 ? "END" : token_at(notes, event.token));
        break;
      case PARSE_STACK_OVERFLOW: text += "overflow at " + token_at(notes, event.token); break;
    }
  }
  return text;
}

struct PositionCase {
  std::string input;
  std::string tokens;
  std::string events;
};

TEST(ReaderNotes, TokenPositionsThroughPushBack) {
  const PositionCase cases[] = {
      {"x+y", "x@0 +@1 y@2 END@3", ""},
      // The end of the file waits in the push-back buffer after "1.": it is
      // no character of the input, and must not shift the full stop.
      {"1.", "1@0 .@1 END@2", ""},
      {"1.x", "1@0 .@1 x@2 END@3", ""},
      {" \t.5E2*x", ".5E2@2 *@6 x@7 END@8", ""},
      // Carriage returns are not recorded, so offsets count what remains.
      {"x\r\n+\r\ny", "x@0 +@2 y@4 END@5", ""},
      {"1.\xe9y", "1@0 .@1 y@3 END@4", "skipped@2"},
      {"x\xc2\xb2+y", "x@0 +@3 y@4 END@5", "skipped@1 skipped@2"},
      {std::string("x\0y", 3), "x@0 END@1", ""},
      {"x\x1a+y", "x@0 END@1", ""},
      {"pi*x", "pi@0 *@2 x@3 END@4", "unknown pi@0"},
      {"", "END@0", ""},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE("input: \"" + c.input + "\"");
    ScannerInput feed(c.input);
    Recording recording;
    while (yylex() != 0) {
    }
    EXPECT_EQ(c.tokens, describe_tokens(recording.notes));
    EXPECT_EQ(c.events, describe_events(recording.notes));
  }
}

TEST(ReaderNotes, ParseEvents) {
  const PositionCase cases[] = {
      {"-x^2.", "", "negated -@0 to 2@3"},
      {"y*-x^2.", "", "negated -@2 to 2@5"},
      {"-x^0.", "", "negated -@0 to 0@3"},          // (-x)^0 is 1, -(x^0) is -1
      {"-(-x)^2.", "", "negated -@0 to 2@6"},
      {"-x^3.", "", ""},                           // odd: (-x)^3 is -(x^3)
      {"--x^2.", "", ""},                          // two signs cancel either way
      {"(-x)^2.", "", ""},                         // bracketed as meant
      {"-x*y^2.", "", ""},                         // the sign is on x, the power on y
      {"x/4.", "", "quotient /@1 by 4"},
      {"x/(4).", "", "quotient /@1 by 4"},         // brackets make no node
      {"x/(2*y).", "", "quotient /@1"},
      {"2x.", "", "syntax-error state 1 at x@1"},
      {"x+y", "", "syntax-error state 1 at END"},
      {"(x.", "", "syntax-error state 3 at .@2"},
      {"x^-1.", "", "syntax-error state 13 at -@2"},
      {"x**2.", "", "syntax-error state 9 at *@2"},
      {std::string(148, '(') + "x" + std::string(148, ')') + ".", "", "overflow at )@149"},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE("input: \"" + c.input + "\"");
    ScannerInput feed(c.input);
    Recording recording;
    if (yyparse() == 0) {
      free_tree(expression_root);
      expression_root = nullptr;
    }
    EXPECT_EQ(c.events, describe_events(recording.notes));
  }
}

// polyprim's own run must not change: without notes the messages are
// written, not recorded.
TEST(ReaderNotes, NothingRecordedUnlessAsked) {
  ScannerInput feed("pi+x.");
  testing::internal::CaptureStdout();
  ASSERT_EQ(0, yyparse());
  free_tree(expression_root);
  expression_root = nullptr;
  EXPECT_EQ("Identifier not found: 'pi'\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(nullptr, reader_notes);
}

}  // namespace
