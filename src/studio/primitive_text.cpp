// primitive_text.cpp: reads the numbers of the primitive's lines in their
// written order and puts each where the writer took it from.
#include "studio/primitive_text.h"

#include <cstdlib>
#include <cstring>

#include "output/primitive.h"

namespace {

// QUADRIC writes x^2 y^2 z^2, then xy xz yz, then x y z and the constant:
// the array position of each number in the written order.
const int quadric_positions[10] = {0, 4, 7, 1, 2, 5, 3, 6, 8, 9};

// The start of the line that opens the primitive, or npos.
std::size_t primitive_start(const std::string& text) {
  for (std::size_t line = 0; line < text.size();) {
    for (const char* keyword : {"PLANE ", "QUADRIC ", "QUARTIC\n", "POLY "})
      if (text.compare(line, std::strlen(keyword), keyword) == 0) return line;
    std::size_t end = text.find('\n', line);
    if (end == std::string::npos) break;
    line = end + 1;
  }
  return std::string::npos;
}

// The numbers after "<" in the primitive, in order, up to its END_ line.
bool read_numbers(const std::string& text, std::size_t start, int count, std::vector<double>& numbers) {
  const char* c = text.c_str() + start;
  while (*c != '\0' && *c != '<') ++c;
  while (static_cast<int>(numbers.size()) < count) {
    while (*c == ' ' || *c == '\n' || *c == '<' || *c == '>') ++c;
    char* end = nullptr;
    double value = std::strtod(c, &end);
    if (end == c) return false;
    numbers.push_back(value);
    c = end;
  }
  return std::strstr(c, "END_") != nullptr;
}

int written_order(const std::string& text, std::size_t start) {
  switch (text[start + 1]) {
    case 'L': return 1;
    case 'U': return text[start + 2] == 'A' && text[start + 3] == 'D' ? 2 : 4;
    default: return std::atoi(text.c_str() + start + 5);
  }
}

}  // namespace

PrintedPrimitive read_primitive_text(const std::string& text) {
  PrintedPrimitive printed;
  std::size_t start = primitive_start(text);
  if (start == std::string::npos) return printed;
  int order = written_order(text, start);
  if (order < 0 || order > max_order) return printed;
  int count = coef_count(order);
  std::vector<double> numbers;
  if (!read_numbers(text, start, count, numbers)) return printed;
  printed.order = order;
  printed.coefficients.assign(static_cast<std::size_t>(count), 0.0);
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    std::size_t position = order == 2 ? static_cast<std::size_t>(quadric_positions[k]) : k;
    printed.coefficients[position] = numbers[k];
  }
  printed.written = true;
  return printed;
}
