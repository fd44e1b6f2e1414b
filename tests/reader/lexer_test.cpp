// lexer_test.cpp: token sequences, messages and number values of the scanner.
// Tokens are compared as one line of text: XVAR, NUMBER[text]=value (or
// NUMBER[text] when it carries no value), 'c' for a character, END for 0.
#include "reader/lexer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "reader/scanner_input.h"
#include "reader/tokens.h"
#include "support/test_nodes.h"

namespace {

std::string describe_token(std::int16_t token) {
  char buffer[64];
  switch (token) {
    case 0: return "END";
    case XVAR: return "XVAR";
    case YVAR: return "YVAR";
    case ZVAR: return "ZVAR";
    case NUMBER:
      if (!last_number_has_value()) return std::string("NUMBER[") + yytext + "]";
      std::snprintf(buffer, sizeof buffer, "]=%g", yylval.number);
      return std::string("NUMBER[") + yytext + buffer;
    default:
      if (token > 32 && token < 127) return std::string("'") + static_cast<char>(token) + "'";
      std::snprintf(buffer, sizeof buffer, "#%d", token);
      return buffer;
  }
}

// Scans to the end of input; the texts of the tokens and what the scanner
// wrote to standard output.
struct Scan {
  std::string tokens;
  std::string output;
};

// The same bytes on standard input, which the scanner takes a line at a time
// into its block, the way polyprim reads; a stream handed to lexer_reset, as
// ScannerInput's is, goes a byte at a time. Token rows run both ways.
struct StandardInputFeed {
  explicit StandardInputFeed(const std::string& bytes) {
    char path[] = "/tmp/polyprim_lexer_XXXXXX";
    int file = mkstemp(path);
    EXPECT_GE(file, 0);
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), write(file, bytes.data(), bytes.size()));
    close(file);
    EXPECT_NE(nullptr, std::freopen(path, "r", stdin));
    unlink(path);
    lexer_reset(nullptr);
  }
  ~StandardInputFeed() { lexer_reset(nullptr); }
  StandardInputFeed(const StandardInputFeed&) = delete;
  StandardInputFeed& operator=(const StandardInputFeed&) = delete;
};

enum Feed { STREAM, STANDARD_INPUT };
const Feed feeds[] = {STREAM, STANDARD_INPUT};
const char* feed_name(Feed feed) { return feed == STREAM ? "a stream" : "standard input"; }

Scan scan_tokens() {
  Scan scan;
  testing::internal::CaptureStdout();
  for (int count = 0; count < 100; ++count) {
    std::int16_t token = yylex();
    if (!scan.tokens.empty()) scan.tokens += ' ';
    scan.tokens += describe_token(token);
    if (token == 0) break;
  }
  scan.output = testing::internal::GetCapturedStdout();
  return scan;
}

Scan scan_all(const std::string& input, Feed feed = STREAM) {
  if (feed == STANDARD_INPUT) {
    StandardInputFeed standard_input(input);
    return scan_tokens();
  }
  ScannerInput stream(input);
  return scan_tokens();
}

std::string not_found(const std::string& text) { return "Identifier not found: '" + text + "'\n"; }

struct TokenCase {
  std::string input;
  std::string tokens;
  std::string output;
};

TEST(Lexer, TokenSequences) {
  const std::string letters199(199, 'q');
  const TokenCase cases[] = {
      {"x", "XVAR END", ""},
      {"y", "YVAR END", ""},
      {"z", "ZVAR END", ""},
      {"X", "NUMBER[X] END", not_found("X")},
      {"xy", "NUMBER[xy] END", not_found("xy")},
      {"x1", "NUMBER[x1] END", not_found("x1")},
      {"x_1", "NUMBER[x_1] END", not_found("x_1")},
      {"xyz", "NUMBER[xyz] END", not_found("xyz")},
      {"_x", "'_' XVAR END", ""},
      {"2x", "NUMBER[2]=2 XVAR END", ""},
      {"2E", "NUMBER[2E]=2 END", ""},
      {"2Ex", "NUMBER[2E]=2 XVAR END", ""},
      {"1e5", "NUMBER[1]=1 NUMBER[e5] END", not_found("e5")},
      {"1E5", "NUMBER[1E5]=100000 END", ""},
      {"1E+5", "NUMBER[1E]=1 '+' NUMBER[5]=5 END", ""},
      {"1.5E-3", "NUMBER[1.5E]=1.5 '-' NUMBER[3]=3 END", ""},
      {"1.", "NUMBER[1]=1 '.' END", ""},
      {"1.5.", "NUMBER[1.5]=1.5 '.' END", ""},
      {"1..2", "NUMBER[1]=1 '.' NUMBER[.2]=0.2 END", ""},
      {".5", "NUMBER[.5]=0.5 END", ""},
      {".", "'.' END", ""},
      {"x.5", "XVAR NUMBER[.5]=0.5 END", ""},
      {"x+2.E", "XVAR '+' NUMBER[2.E]=2 END", ""},
      {"x\n+\ny.", "XVAR '+' YVAR '.' END", ""},
      {std::string(199, ' ') + "x", "XVAR END", ""},
      {letters199, "NUMBER[" + letters199 + "] END", not_found(letters199)},
      {"", "END", ""},
      {std::string("x\0y", 3), "XVAR END", ""},
      {"x\r\n+y.", "XVAR '+' YVAR '.' END", ""},
      {"x\x1a+y.", "XVAR END", ""},
      {"x\xe9+y", "XVAR '+' YVAR END", ""},
      // Both characters after "1." go back when no fraction follows.
      {"1.x", "NUMBER[1]=1 '.' XVAR END", ""},
      {"1.(", "NUMBER[1]=1 '.' '(' END", ""},
      {"1.\xe9y", "NUMBER[1]=1 '.' YVAR END", ""},
      // A high byte ends the token it interrupts.
      {"x\xe9y", "XVAR YVAR END", ""},
      {"12\xff" "3", "NUMBER[12]=12 NUMBER[3]=3 END", ""},
      // A carriage return is gone before tokens are formed.
      {"x\ry", "NUMBER[xy] END", not_found("xy")},
      {"1\r.\r5", "NUMBER[1.5]=1.5 END", ""},
      // Lowercase a to f never belong to a number.
      {"1a", "NUMBER[1]=1 NUMBER[a] END", not_found("a")},
      {"0FF", "NUMBER[0FF]=0 END", ""},
      {".A", "NUMBER[.A] END", ""},
      {".E5", "NUMBER[.E5] END", ""},
      {".5.5", "NUMBER[.5]=0.5 NUMBER[.5]=0.5 END", ""},
      {"A.5", "NUMBER[A] NUMBER[.5]=0.5 END", not_found("A")},
      // Characters the grammar does not use are still tokens.
      {"=#_", "'=' '#' '_' END", ""},
      {"\f\v\x7f", "#12 #11 #127 END", ""},
      {" \t\n x \t\n ", "XVAR END", ""},
      {"x y z", "XVAR YVAR ZVAR END", ""},
      // Case matters, and the whole text is compared.
      {"Y Z x0", "NUMBER[Y] NUMBER[Z] NUMBER[x0] END", not_found("Y") + not_found("Z") + not_found("x0")},
      // Whole numbers ended within a line are read in one pass, up to 15
      // digits; a full stop, a letter A to F or a 16th digit goes the long way.
      {"12+3 ", "NUMBER[12]=12 '+' NUMBER[3]=3 END", ""},
      {"123456789012345x", "NUMBER[123456789012345]=1.23457e+14 XVAR END", ""},
      {"1234567890123456x", "NUMBER[1234567890123456]=1.23457e+15 XVAR END", ""},
      {"7.x", "NUMBER[7]=7 '.' XVAR END", ""},
      {"7.5+", "NUMBER[7.5]=7.5 '+' END", ""},
      {"7A+7E2+", "NUMBER[7A]=7 '+' NUMBER[7E2]=700 '+' END", ""},
      {"x\ny\r\n+\n", "XVAR YVAR '+' END", ""},
      {std::string("x+y\0z.", 6), "XVAR '+' YVAR END", ""},
  };
  for (const TokenCase& c : cases) {
    for (Feed feed : feeds) {
      SCOPED_TRACE("input: \"" + c.input + "\" from " + feed_name(feed));
      Scan scan = scan_all(c.input, feed);
      EXPECT_EQ(c.tokens, scan.tokens);
      EXPECT_EQ(c.output, scan.output);
    }
  }
}

TEST(Lexer, EndOfInputRepeats) {
  const std::string inputs[] = {"", "x", "x\x1a+y."};
  for (const std::string& input : inputs) {
    SCOPED_TRACE("input: \"" + input + "\"");
    ScannerInput feed(input);
    std::int16_t token = yylex();
    while (token != 0) token = yylex();
    EXPECT_EQ(0, yylex());
    EXPECT_EQ(0, yylex());
  }
}

TEST(Lexer, IdentifierMessageComesWhenTheTokenIsRead) {
  ScannerInput feed("ab cd");
  testing::internal::CaptureStdout();
  yylex();
  std::string after_first = testing::internal::GetCapturedStdout();
  EXPECT_EQ(not_found("ab"), after_first);
  testing::internal::CaptureStdout();
  yylex();
  EXPECT_EQ(not_found("cd"), testing::internal::GetCapturedStdout());
}

TEST(Lexer, IdentifierTextIsTheTokenText) {
  ScannerInput feed("abc");
  testing::internal::CaptureStdout();
  EXPECT_EQ(NUMBER, yylex());
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ("abc", yylval.text);
}

struct ValueCase {
  std::string text;
  double value;
};

TEST(Lexer, NumberValues) {
  const ValueCase cases[] = {
      {"1E5", 100000},
      {"12AB", 12},
      {"1A5", 1},
      {"2E", 2},
      {"0FF", 0},
      {"1A.5", 1},
      {"3.A", 3},
      {"1.E3", 1000},
      {"1.5E3", 1500},
      {".5E2", 50},
      {"007", 7},
      {".5E", 0.5},
      {"1E0001", 10},
      {"1E3A4", 1000},
      {"1.25", 1.25},
      {"0.1", 0.1},
      {"1E308", 1e308},
      {"1E309", DBL_MAX},
      {"1E99999999999999999999", DBL_MAX},
      {"0E99999", 0},
      {"1" + std::string(400, '0'), DBL_MAX},
      {"." + std::string(400, '0') + "1", 0},
      {"4.9E" , 4.9},
      {"12345678901234567890", 12345678901234567890.0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE("text: " + c.text);
    ScannerInput feed(c.text);
    ASSERT_EQ(NUMBER, yylex());
    EXPECT_EQ(c.text, yytext);
    ASSERT_TRUE(last_number_has_value());
    EXPECT_EQ(c.value, yylval.number);
    EXPECT_EQ(0, yylex());
  }
}

// Short literals are converted without strtod; they must give its value to
// the last bit, whatever the digits and the place of the full stop.
TEST(Lexer, ShortNumbersMatchStrtod) {
  std::mt19937 random(15);
  std::string all_texts;
  std::vector<std::string> texts;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    int length = static_cast<int>(random() % 16) + 1;
    for (int i = 0; i < length; ++i) text += static_cast<char>('0' + random() % 10);
    int stop = static_cast<int>(random() % static_cast<std::uint32_t>(length + 2));
    if (stop <= length) text.insert(static_cast<std::size_t>(stop), ".");
    if (text == ".") continue;
    SCOPED_TRACE("text: " + text);
    ScannerInput feed(text);
    ASSERT_EQ(NUMBER, yylex());
    ASSERT_TRUE(last_number_has_value());
    double want = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(0, std::memcmp(&want, &yylval.number, sizeof want)) << want << " against " << yylval.number;
    texts.push_back(text);
    all_texts += text + " ";
  }
  // All of them once more, in one line of standard input.
  StandardInputFeed feed(all_texts);
  for (const std::string& text : texts) {
    SCOPED_TRACE("text from standard input: " + text);
    ASSERT_EQ(NUMBER, yylex());
    double want = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(0, std::memcmp(&want, &yylval.number, sizeof want)) << want << " against " << yylval.number;
    // A full stop with a blank after it is a token of its own.
    if (text.back() == '.') {
      ASSERT_EQ('.', yylex());
    }
  }
  EXPECT_EQ(0, yylex());
}

TEST(Lexer, NumberWithoutValueLeavesYylvalAlone) {
  ScannerInput feed("7 .A .E5");
  ASSERT_EQ(NUMBER, yylex());
  ASSERT_TRUE(last_number_has_value());
  for (const char* text : {".A", ".E5"}) {
    SCOPED_TRACE(text);
    ASSERT_EQ(NUMBER, yylex());
    EXPECT_STREQ(text, yytext);
    EXPECT_FALSE(last_number_has_value());
    EXPECT_EQ(7.0, yylval.number);
  }
}

TEST(Lexer, LongTokensAreKeptWhole) {
  const std::string identifier(100000, 'w');
  Scan scan = scan_all(identifier + "+x");
  EXPECT_EQ("NUMBER[" + identifier + "] '+' XVAR END", scan.tokens);
  EXPECT_EQ(not_found(identifier), scan.output);

  // The value is taken from the whole text, not from its first 199 characters.
  const std::string zeros(100000, '0');
  const ValueCase cases[] = {
      {zeros + "7", 7},
      {"." + zeros + "5E100006", 500000},
      {"1" + zeros, DBL_MAX},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.text.size()));
    ScannerInput feed(c.text + "x");
    ASSERT_EQ(NUMBER, yylex());
    EXPECT_EQ(c.text, yytext);
    EXPECT_EQ(c.value, yylval.number);
    EXPECT_EQ(XVAR, yylex());
  }
}

TEST(Lexer, TenMegabytesOfBlanksAreOneSkip) {
  std::string input(10 * 1024 * 1024, ' ');
  for (std::size_t i = 0; i < input.size(); i += 80) input[i] = '\n';
  input += "y";
  Scan scan = scan_all(input);
  EXPECT_EQ("YVAR END", scan.tokens);
}

#if !defined(__SANITIZE_ADDRESS__)
// An input that never ends: one identifier of endless letters.
ssize_t endless_letters(void*, char* buffer, std::size_t size) {
  std::memset(buffer, 'a', size);
  return static_cast<ssize_t>(size);
}

void limit_address_space_growth(std::size_t extra_bytes) {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  std::size_t now = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  rlimit limit{now + extra_bytes, now + extra_bytes};
  setrlimit(RLIMIT_AS, &limit);
}

void scan_endless_identifier() {
  stdout_to_stderr();
  limit_address_space_growth(64u << 20);
  cookie_io_functions_t io = {endless_letters, nullptr, nullptr, nullptr};
  lexer_reset(fopencookie(nullptr, "r", io));
  yylex();
}
#endif

TEST(LexerDeathTest, ExhaustedMemoryEndsTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#else
  EXPECT_EXIT(scan_endless_identifier(), testing::ExitedWithCode(1),
              "^Failed to allocate a value node\n$");
#endif
}

}  // namespace
