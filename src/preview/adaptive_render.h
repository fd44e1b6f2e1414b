// adaptive_render.h: the picture at 2x2 rays a pixel, with the three rays of
// a pixel beside its first traced only where the picture changes there.
#pragma once

#include "preview/image.h"
#include "preview/sample_rows.h"

// image: of the scene's size, filled here. The bytes do not depend on the
// number of threads.
void render_adaptive(const Scene& scene, int threads, Image& image);
