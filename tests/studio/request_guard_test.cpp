// request_guard_test.cpp: the Host and Origin a request must carry, compared
// whole: a prefix, a suffix or another port is another site.
#include "studio/request_guard.h"

#include <gtest/gtest.h>

namespace {

struct GuardCase { const char* value; bool own; };

TEST(RequestGuard, Host) {
  const GuardCase hosts[] = {
      {"127.0.0.1:8017", true},
      {"localhost:8017", true},
      {"127.0.0.1", false},                    // the default port 80 is not ours
      {"127.0.0.1:80170", false},
      {"127.0.0.1:8017.attacker.example", false},
      {"attacker.example:8017", false},
      {"LOCALHOST:8017", false},
      {"", false},
  };
  for (const GuardCase& c : hosts) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.own, is_own_host(c.value, 8017));
  }
}

TEST(RequestGuard, Origin) {
  const GuardCase origins[] = {
      {"http://127.0.0.1:8017", true},
      {"http://localhost:8017", true},
      {"https://127.0.0.1:8017", false},
      {"http://127.0.0.1:8018", false},
      {"http://127.0.0.1:8017/", false},
      {"null", false},                         // a sandboxed frame or a file
      {"", false},
  };
  for (const GuardCase& c : origins) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(c.own, is_own_origin(c.value, 8017));
  }
}

}  // namespace
