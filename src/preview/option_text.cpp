// option_text.cpp: strict readers for option values: no blanks, no signs
// where none belong, nothing left over.
#include "preview/option_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Digits only, the value from 1 to limit; end is where the digits stop.
bool read_count(const char* text, int limit, int& value, const char*& end) {
  long long total = 0;
  const char* p = text;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    total = total * 10 + (*p - '0');
    if (total > limit) return false;
  }
  if (p == text || total < 1) return false;
  value = static_cast<int>(total);
  end = p;
  return true;
}

// A finite decimal number as strtod reads it, without leading blanks.
bool read_number(const char* text, double& value, const char*& end) {
  if (*text == '\0' || std::isspace(static_cast<unsigned char>(*text))) return false;
  char* stop = nullptr;
  errno = 0;
  double number = std::strtod(text, &stop);
  if (stop == text || errno == ERANGE || !std::isfinite(number)) return false;
  value = number;
  end = stop;
  return true;
}

}  // namespace

bool parse_size(const char* text, int& width, int& height) {
  int w = 0, h = 0;
  const char* end = nullptr;
  if (!read_count(text, max_picture_side, w, end) || *end != 'x') return false;
  if (!read_count(end + 1, max_picture_side, h, end) || *end != '\0') return false;
  width = w;
  height = h;
  return true;
}

bool parse_view(const char* text, double& azimuth, double& elevation) {
  double a = 0, e = 0;
  const char* end = nullptr;
  if (!read_number(text, a, end) || *end != ',') return false;
  if (!read_number(end + 1, e, end) || *end != '\0') return false;
  if (e < -90 || e > 90) return false;
  azimuth = a;
  elevation = e;
  return true;
}

bool parse_radius(const char* text, double& radius) {
  double r = 0;
  const char* end = nullptr;
  if (!read_number(text, r, end) || *end != '\0' || !(r >= 1e-6 && r <= 1e6)) return false;
  radius = r;
  return true;
}

bool parse_threads(const char* text, int& threads) {
  int n = 0;
  const char* end = nullptr;
  if (!read_count(text, 1024, n, end) || *end != '\0') return false;
  threads = n;
  return true;
}
