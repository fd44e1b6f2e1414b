// fixed_text_test.cpp: fix-its applied to the file's bytes: in order of
// offset whatever the order of the diagnostics, an insertion before a
// replacement at the same place, an overlapping edit left out, and offsets
// of the scanner's text mapped past the carriage returns it dropped.
#include "check/fixed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Diagnostic with_edits(std::vector<FixIt> fixits) {
  Diagnostic diagnostic = make_diagnostic(WARNING, 0, "m");
  diagnostic.fixits = std::move(fixits);
  return diagnostic;
}

struct FixCase {
  std::string text;                   // as the scanner read it
  std::vector<std::size_t> returns;   // carriage returns it dropped
  std::vector<std::vector<FixIt>> diagnostics;
  std::string want;                   // the file's bytes, fixed
};

TEST(FixedText, AppliesEditsToTheFileBytes) {
  const FixCase cases[] = {
      {"2x + 1.", {}, {{{1, 0, "*"}}}, "2*x + 1."},
      // 9/4y: the quotient's value and the '*' the error inserts compose.
      {"9/4y.", {}, {{{3, 0, "*"}}, {{0, 3, "2.25"}}}, "2.25*y."},
      // 2xyz: the '*' goes before the product that replaces the identifier.
      {"2xyz.", {}, {{{1, 3, "x*y*z"}}, {{1, 0, "*"}}}, "2*x*y*z."},
      // Two edits of one place: the second is left for the next reading.
      {"x**2.", {}, {{{1, 2, "^"}}, {{2, 1, "+"}}}, "x^2."},
      // CR LF line ends stay; the edit lands after the dropped return.
      {"x\n + 2y.\n", {1, 8}, {{{6, 0, "*"}}}, "x\r\n + 2*y.\r\n"},
      {"x.", {}, {}, "x."},
  };
  for (const FixCase& c : cases) {
    SCOPED_TRACE(c.want);
    std::vector<Diagnostic> diagnostics;
    for (const std::vector<FixIt>& fixits : c.diagnostics) diagnostics.push_back(with_edits(fixits));
    EXPECT_EQ(c.want, with_fixits_applied(index_lines(c.text, c.returns), diagnostics));
  }
}

}  // namespace
