// request_guard.h: which requests the studio answers. A page of another
// site may send requests to a loopback port, directly or through a name it
// makes resolve to 127.0.0.1 (DNS rebinding): such a request carries that
// site's Host or Origin, which is not the studio's own.
#pragma once

#include <string>

// "127.0.0.1:PORT" or "localhost:PORT": the names of the studio's address.
bool is_own_host(const std::string& host, int port);

// "http://" and one of those; a state-changing request must carry it.
bool is_own_origin(const std::string& origin, int port);
