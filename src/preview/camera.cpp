// camera.cpp: the view frame and the screen grid.
#include "preview/camera.h"

#include <algorithm>
#include <cmath>

ViewFrame view_frame(double azimuth_degrees, double elevation_degrees) {
  const double degree = std::acos(-1.0) / 180;
  double a = azimuth_degrees * degree, e = elevation_degrees * degree;
  double toward_camera[3] = {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
  // Right depends on the azimuth alone, so a view from straight above or below
  // still has a frame.
  ViewFrame frame = {{-std::sin(a), std::cos(a), 0}, {0, 0, 0}, {0, 0, 0}};
  // up = toward_camera x right
  frame.up[0] = toward_camera[1] * frame.right[2] - toward_camera[2] * frame.right[1];
  frame.up[1] = toward_camera[2] * frame.right[0] - toward_camera[0] * frame.right[2];
  frame.up[2] = toward_camera[0] * frame.right[1] - toward_camera[1] * frame.right[0];
  for (int axis = 0; axis < 3; ++axis) frame.depth[axis] = -toward_camera[axis];
  return frame;
}

ScreenGrid screen_grid(int width, int height, double radius) {
  double step = 2 * radius / std::min(width, height);
  return {-0.5 * width * step, 0.5 * height * step, step};
}
