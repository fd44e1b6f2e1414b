// axes.h: the axis triad drawn over a picture's lower left corner.
#pragma once

#include "preview/camera.h"
#include "preview/image.h"

// The x, y and z axes from one point, as the view turns them: red, green and
// blue, the one nearest the camera drawn last. The triad keeps within the
// corner's square of 0.16 of the shorter side, about the ball's disc.
void draw_axes(const ViewFrame& frame, Image& image);
