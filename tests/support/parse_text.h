// parse_text.h: test helper that parses text in memory into a tree.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "model/node.h"
#include "reader/parser.h"
#include "reader/scanner_input.h"

// The parsed tree, which the caller owns; null, with a test failure, when the
// text does not parse.
inline Node* parse_text(const std::string& input) {
  ScannerInput feed(input);
  if (yyparse() != 0) {
    ADD_FAILURE() << "does not parse: " << input;
    return nullptr;
  }
  Node* root = expression_root;
  expression_root = nullptr;
  return root;
}
