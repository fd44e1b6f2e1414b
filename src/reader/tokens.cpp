// tokens.cpp: what the scanner and the parser share: the semantic value of the
// last token and the two hooks of the traditional interface.
#include "reader/tokens.h"

#include <cstdio>

// Static storage starts all bits zero, so the first NUMBER sees 0.0.
SemanticValue yylval;

void yyerror(const char* message) { std::printf("%s\n", message); }

// One expression per run: when the input is exhausted nothing follows.
std::int16_t yywrap() { return 1; }
