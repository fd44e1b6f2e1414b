// picture_reply.h: the picture a page asked for, with what the page shows
// beside it: the radius drawn and the warning of a picture without surface.
#pragma once

#include <string>

#include "check/printed_primitive.h"
#include "preview/render.h"

struct PictureAsked {
  PreviewOptions picture;
  bool auto_radius = false;  // "radius": "auto": picture.radius is found from the surface
  std::string radius_text;   // a radius given, as the page wrote it, for the warning
};

struct PictureReply {
  std::string png;      // empty after an error
  std::string radius;   // the radius drawn, as a JSON number
  std::string warning;  // "" when some of the surface is in the ball
  std::string error;
};

PictureReply draw_picture(const PrintedPrimitive& printed, const PictureAsked& asked);
