// request_guard.cpp: exact comparisons only: a prefix or suffix match would
// let "127.0.0.1:8017.example" through.
#include "studio/request_guard.h"

bool is_own_host(const std::string& host, int port) {
  std::string suffix = ":" + std::to_string(port);
  return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

bool is_own_origin(const std::string& origin, int port) {
  const std::string scheme = "http://";
  return origin.compare(0, scheme.size(), scheme) == 0 && is_own_host(origin.substr(scheme.size()), port);
}
