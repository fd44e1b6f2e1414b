// tokens.h: what the scanner and the parser share: token codes, the semantic
// value, and the hooks of the traditional scanner/parser interface.
#pragma once

#include <cstdint>

#include "model/node.h"

// ORDER: token codes and node kinds. Single characters are their own codes;
// NUMBER, XVAR, YVAR and ZVAR come from model/node.h.
enum : std::int16_t {
  END_OF_INPUT = 0,
};

union SemanticValue {
  double number;     // NUMBER: the literal's value
  Node* node;        // expr and constant: the tree built for them
  const char* text;  // identifiers: the token text
};

extern SemanticValue yylval;

// Writes the message and a line end to standard output.
void yyerror(const char* message);

// Asked by the scanner at end of input; nonzero means no further input.
std::int16_t yywrap();
