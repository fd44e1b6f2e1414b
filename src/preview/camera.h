// camera.h: the view: a parallel projection toward the origin from a direction
// given by azimuth and elevation, z up on the screen.
// Parallel rays keep sizes true and share one direction, so the polynomial is
// turned into view coordinates once for the whole picture.
#pragma once

// Unit vectors in model coordinates. The camera looks along depth; right and up
// span the screen, and (right, up, -depth) is right-handed.
struct ViewFrame {
  double right[3];
  double up[3];
  double depth[3];
};

// The camera sits in the direction (cos e cos a, cos e sin a, sin e): azimuth a
// turns from +x toward +y about the z axis, elevation e rises toward +z.
ViewFrame view_frame(double azimuth_degrees, double elevation_degrees);

// Screen coordinates of a sample at (column + dx, row + dy), dx and dy in
// [0, 1): u = left + (column + dx) * step, v = top - (row + dy) * step. The
// shorter side of the picture spans the clipping ball's diameter.
struct ScreenGrid {
  double left;
  double top;
  double step;
};

ScreenGrid screen_grid(int width, int height, double radius);
