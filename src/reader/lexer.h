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

// Looks the current token text up among x, y and z; anything else gets the
// "Identifier not found" message and becomes a NUMBER.
std::int16_t lookup_identifier();

// Points the scanner at another stream and forgets what it had read ahead
// (for tests; the program reads standard input).
void lexer_reset(std::FILE* input);
