// sample_rows.cpp: the sample grid's positions and the tracing of a row.
#include "preview/sample_rows.h"

Sampling sampling_of(const PreviewOptions& options) {
  return options.supersample ? Sampling{2, 0.25, 0.5} : Sampling{1, 0.5, 1};
}

double row_height(const Scene& scene, int index) {
  Sampling sampling = sampling_of(scene.options);
  return scene.grid.top - (sampling.offset + index * sampling.spacing) * scene.grid.step;
}

void prepare_row(const Scene& scene, int index, const std::vector<double>& u, SampleRow& out) {
  out.index = index;
  out.v = row_height(scene, index);
  restrict_to_row(scene.polynomial, out.v, out.row);
  clear_halves_of_row(out.row, out.v, scene.options.radius, u, out.clear);
  out.samples.resize(u.size());
  out.prepared = true;
}

// The depth the crossings of the two samples before it point to (the last
// one's where only it crosses). Neighbouring rays meet a sheet at nearly
// the same depth, and Newton's method from there takes well under half the
// steps it takes from the middle of the root's bracket; the bracket, found
// by the ray's own search, still decides which root is first.
double guess_from(const RaySample* last, const RaySample* before_last) {
  if (last == nullptr || !last->crosses) return no_guess;
  if (before_last == nullptr || !before_last->crosses) return last->s;
  return 2 * last->s - before_last->s;
}

void trace_row(const Scene& scene, int index, const TraceScene& trace, const std::vector<double>& u,
               TraceScratch& scratch, SampleRow& out) {
  prepare_row(scene, index, u, out);
  for (std::size_t i = 0; i < u.size(); ++i)
    out.samples[i] = trace_sample(trace, out.row, u[i], out.v, out.clear[i],
                                  guess_from(i > 0 ? &out.samples[i - 1] : nullptr,
                                             i > 1 ? &out.samples[i - 2] : nullptr),
                                  scratch);
}

void sample_columns(const Scene& scene, std::vector<double>& u) {
  Sampling sampling = sampling_of(scene.options);
  u.clear();
  for (int column = 0; column < scene.options.width; ++column)
    for (int sub_column = 0; sub_column < sampling.per_side; ++sub_column)
      u.push_back(scene.grid.left +
                  (static_cast<double>(column) + sampling.offset + sub_column * sampling.spacing) * scene.grid.step);
}

TraceScene trace_scene_of(const Scene& scene) {
  // An eighth of a pixel keeps the searches' curvature error small.
  return {&scene.polynomial, &scene.model, &scene.frame, scene.options.radius,
          sampling_of(scene.options).spacing * scene.grid.step, 0.125 * scene.grid.step,
          rays_cleared_by_terms(scene.polynomial, scene.model)};
}
