// lexer.h: the scanner: bytes of standard input to tokens.
#pragma once

#include <cstdint>
#include <cstdio>

// Returns the next token code, storing its value in yylval for NUMBER and
// identifier tokens.
std::int16_t yylex();

// The text of the token just matched, zero-terminated; valid until the next
// call of yylex.
extern const char* yytext;

// Whether the NUMBER just returned stored a value in yylval.number. It did not
// for an identifier other than x, y and z (yylval.text holds its text) or for
// a literal with no digit before its first letter, such as .A or .E5.
bool last_number_has_value();

// With reader_notes recording, reads on to the end of the line that the
// scanner stopped in, so that the whole line can be shown; nothing else may
// read after this.
void read_rest_of_line();

// With reader_notes recording, reads on to the end of the input, for a
// program that writes the input back; nothing else may read after this.
void read_rest_of_input();

// Points the scanner at another stream and forgets what it had read ahead
// (for tests; the program reads standard input).
void lexer_reset(std::FILE* input);
