// studio_server.h: the studio's HTTP server on the loopback address.
#pragma once

#include <string>

#include "studio/studio_options.h"

// Serves until SIGINT or SIGTERM, then stops the readings under way and
// returns 0. checker: the polyprim-check program that reads each text.
// Returns 1 when the port cannot be had, after saying so on standard error.
int serve_studio(const StudioOptions& options, const std::string& checker);
