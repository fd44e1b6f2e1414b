// sample_rows.h: what every way of sampling the picture shares: the scene,
// where the samples lie, and a row of them traced one after another.
#pragma once

#include <vector>

#include "preview/camera.h"
#include "preview/ray_polynomial.h"
#include "preview/render.h"
#include "preview/trace.h"

struct Scene {
  ViewPolynomial polynomial;
  ModelTerms model;
  ViewFrame frame;
  ScreenGrid grid;
  PreviewOptions options;
};

// The grid of samples: per_side a pixel along each side, the first offset
// from the pixel's corner, spacing apart, in pixels. Sample row j and
// column i of the grid lie at the same place however the pixels are sampled.
struct Sampling {
  int per_side;
  double offset;
  double spacing;
};

Sampling sampling_of(const PreviewOptions& options);

// One row of samples: its height, its polynomial, what its rays met; traced
// marks the samples traced where a row is traced only in part.
struct SampleRow {
  int index = 0;  // the grid's row, from the top of the picture
  double v = 0;
  RowPolynomial row;
  std::vector<ClearHalves> clear;
  std::vector<RaySample> samples;
  bool prepared = false;
  std::vector<unsigned char> traced;
};

// The height of the grid's row index.
double row_height(const Scene& scene, int index);

// The row's polynomial and which halves of the chords at u hold no root.
void prepare_row(const Scene& scene, int index, const std::vector<double>& u, SampleRow& out);

// Where a ray's crossing is refined from, given the samples just before it
// on its row (null where there is none).
double guess_from(const RaySample* last, const RaySample* before_last);

// The row's samples at u one after another, each refined from the depths of
// those before it: the order is the row's own, whatever thread traces it.
void trace_row(const Scene& scene, int index, const TraceScene& trace, const std::vector<double>& u,
               TraceScratch& scratch, SampleRow& out);

// The screen positions of the grid's columns, pixel by pixel.
void sample_columns(const Scene& scene, std::vector<double>& u);

TraceScene trace_scene_of(const Scene& scene);
