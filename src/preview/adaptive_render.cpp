// adaptive_render.cpp: first one ray a pixel, at the centre of its
// upper-left quarter (the 2x2 grid's row 2r, column 2c), over a stripe of
// rows; then, band by band, the pixels whose first rays and those of their
// neighbours show a change (see corner_change) are traced in full and the
// others interpolated. A traced pixel is the mean of its quarters, each as
// the full grid has it: its normal, where it awaits one, from the grid's
// neighbouring rays, traced where no pixel needed them.
// Every first ray and every band depends only on its own rows, so which
// thread takes which changes nothing in the picture.
#include "preview/adaptive_render.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "preview/sample_refinement.h"
#include "preview/worker_threads.h"

namespace {

// Pixel rows a band takes: few, since a band traces the grid's rows beside
// it only for the normals that await one.
constexpr int band_rows = 2;

// First rays kept at once (56 bytes each): pictures taller than this holds
// are done in stripes, the rows next to a stripe's traced for it too.
constexpr std::size_t stripe_samples = std::size_t{1} << 19;

struct FirstRays {
  int first_row = 0;  // the pixel row of samples[0]
  int rows = 0;
  std::vector<RaySample> samples;
  std::vector<unsigned char> change;  // a CornerChange for each pixel of those rows
  std::vector<unsigned char> bent;    // colours_bend along the row or the column
};

struct BandWork {
  std::vector<SampleRow> grid;  // the grid's rows 2 first_row - 1 to 2 (first_row + rows)
  std::vector<unsigned char> refined;
  std::vector<unsigned char> apart;  // a square apart at or beside each pixel of rows first_row - 1 to first_row + rows
  TraceScratch scratch;
  std::vector<double> row_u;
  std::vector<std::size_t> row_columns;
  std::vector<ClearHalves> row_clear;
};

struct Band {
  const Scene* scene;
  const TraceScene* trace;
  const std::vector<double>* u;  // of the grid's columns
  const FirstRays* first;
  int first_row, rows;
  BandWork* work;
};

std::size_t width_of(const Scene& scene) { return static_cast<std::size_t>(scene.options.width); }

const RaySample* first_ray(const FirstRays& first, std::size_t width, int r, std::size_t c) {
  if (r < first.first_row || r >= first.first_row + first.rows) return nullptr;
  return &first.samples[static_cast<std::size_t>(r - first.first_row) * width + c];
}

void trace_first_rays(const Scene& scene, const TraceScene& trace, const std::vector<double>& first_u,
                      std::atomic<int>& next_row, FirstRays& first) {
  SampleRow row;
  TraceScratch scratch;
  for (int k = next_row++; k < first.rows; k = next_row++) {
    trace_row(scene, 2 * (first.first_row + k), trace, first_u, scratch, row);
    std::copy(row.samples.begin(), row.samples.end(),
              first.samples.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * first_u.size()));
  }
}

// The change across the square of first rays right of and below each pixel
// of a row, and whether the colours bend at each of its first rays; the
// last row and column, which have no square, count as apart.
void mark_changes(const Scene& scene, std::atomic<int>& next_row, FirstRays& first) {
  std::size_t width = width_of(scene);
  for (int k = next_row++; k < first.rows; k = next_row++) {
    int r = first.first_row + k;
    std::size_t row_start = static_cast<std::size_t>(k) * width;
    const RaySample* above = first_ray(first, width, r - 1, 0);
    const RaySample* here = first_ray(first, width, r, 0);
    const RaySample* below = first_ray(first, width, r + 1, 0);
    for (std::size_t c = 0; c < width; ++c) {
      bool bent = colours_bend(c > 0 ? &here[c - 1] : nullptr, here[c], c + 1 < width ? &here[c + 1] : nullptr) ||
                  colours_bend(above != nullptr ? &above[c] : nullptr, here[c], below != nullptr ? &below[c] : nullptr);
      first.bent[row_start + c] = bent;
      CornerChange change = CORNERS_APART;
      if (c + 1 < width && below != nullptr)
        change = corner_change({&here[c], &here[c + 1], &below[c], &below[c + 1]}, scene.grid.step);
      first.change[row_start + c] = static_cast<unsigned char>(change);
    }
  }
}

// A pixel is traced in full where its own square changes or has a corner
// where the colours bend, or a square beside it shows the corners apart.
void mark_refined(const Band& band) {
  BandWork& work = *band.work;
  const FirstRays& first = *band.first;
  std::size_t width = width_of(*band.scene);
  int height = band.scene->options.height;
  auto at = [&](int r, std::size_t c) { return static_cast<std::size_t>(r - first.first_row) * width + c; };
  work.apart.assign(static_cast<std::size_t>(band.rows + 2) * width, 0);
  for (int k = 0; k < band.rows + 2; ++k) {
    int r = band.first_row - 1 + k;
    if (r < 0 || r >= height) continue;
    unsigned char* apart = &work.apart[static_cast<std::size_t>(k) * width];
    for (std::size_t c = 0; c < width; ++c)
      if (first.change[at(r, c)] == CORNERS_APART) {
        if (c > 0) apart[c - 1] = 1;
        apart[c] = 1;
        if (c + 1 < width) apart[c + 1] = 1;
      }
  }
  work.refined.assign(static_cast<std::size_t>(band.rows) * width, 0);
  for (int k = 0; k < band.rows; ++k) {
    int r = band.first_row + k;
    const unsigned char* apart = &work.apart[static_cast<std::size_t>(k) * width];
    for (std::size_t c = 0; c < width; ++c) {
      bool refined = apart[c] || apart[c + width] || apart[c + 2 * width];
      if (!refined && first.change[at(r, c)] != CORNERS_SMOOTH) refined = true;
      // Not of the last row or column here: those are apart.
      if (!refined)
        refined = first.bent[at(r, c)] || first.bent[at(r, c + 1)] || first.bent[at(r + 1, c)] ||
                  first.bent[at(r + 1, c + 1)];
      work.refined[static_cast<std::size_t>(k) * width + c] = refined;
    }
  }
}

bool is_refined(const Band& band, int r, int i) {
  std::size_t width = width_of(*band.scene);
  return band.work->refined[static_cast<std::size_t>(r - band.first_row) * width + static_cast<std::size_t>(i / 2)] != 0;
}

SampleRow& local_row(const Band& band, int j) {
  return band.work->grid[static_cast<std::size_t>(j - (2 * band.first_row - 1))];
}

// The grid's sample (j, i) where it is traced, else null.
const RaySample* known_sample(const Band& band, int j, int i) {
  std::size_t at = static_cast<std::size_t>(i);
  if (j % 2 == 0 && i % 2 == 0) {
    const RaySample* first = first_ray(*band.first, width_of(*band.scene), j / 2, at / 2);
    if (first != nullptr) return first;
  }
  const SampleRow& row = local_row(band, j);
  return row.prepared && row.traced[at] ? &row.samples[at] : nullptr;
}

SampleRow& prepared_row(const Band& band, int j) {
  SampleRow& row = local_row(band, j);
  if (!row.prepared) {
    row.index = j;
    row.v = row_height(*band.scene, j);
    restrict_to_row(band.scene->polynomial, row.v, row.row);
    row.samples.resize(band.u->size());
    row.traced.assign(band.u->size(), 0);
    row.prepared = true;
  }
  return row;
}

// A neighbour that a normal needs and no traced pixel has: traced here, as
// the full grid traces the rows just outside its bands, from its bracket's
// middle.
const RaySample* needed_sample(const Band& band, int j, int i) {
  if (const RaySample* known = known_sample(band, j, i)) return known;
  SampleRow& row = prepared_row(band, j);
  std::size_t at = static_cast<std::size_t>(i);
  row.samples[at] = trace_sample(*band.trace, row.row, (*band.u)[at], row.v, ClearHalves{false, false}, no_guess,
                                 band.work->scratch);
  row.traced[at] = 1;
  return &row.samples[at];
}

// The rays of the traced pixels on the grid's row j but their first, left
// to right, each refined from the depths of the two before it.
void trace_grid_row(const Band& band, int j) {
  BandWork& work = *band.work;
  const std::vector<double>& u = *band.u;
  work.row_columns.clear();
  work.row_u.clear();
  // None of the row is traced yet but the first rays.
  const unsigned char* refined = &work.refined[static_cast<std::size_t>(j / 2 - band.first_row) * width_of(*band.scene)];
  for (std::size_t c = 0; c < width_of(*band.scene); ++c) {
    if (!refined[c]) continue;
    for (std::size_t i = 2 * c + (j % 2 == 0 ? 1 : 0); i <= 2 * c + 1; ++i) {
      work.row_columns.push_back(i);
      work.row_u.push_back(u[i]);
    }
  }
  if (work.row_columns.empty()) return;
  SampleRow& row = prepared_row(band, j);
  clear_halves_of_row(row.row, row.v, band.scene->options.radius, work.row_u, work.row_clear);
  for (std::size_t k = 0; k < work.row_columns.size(); ++k) {
    int i = static_cast<int>(work.row_columns[k]);
    double guess =
        guess_from(i > 0 ? known_sample(band, j, i - 1) : nullptr, i > 1 ? known_sample(band, j, i - 2) : nullptr);
    row.samples[work.row_columns[k]] =
        trace_sample(*band.trace, row.row, work.row_u[k], row.v, work.row_clear[k], guess, work.scratch);
    row.traced[work.row_columns[k]] = 1;
  }
}

Colour grid_colour(const Band& band, int j, int i) {
  const RaySample& sample = *known_sample(band, j, i);
  if (!sample.awaits_normal) return sample.colour;
  int columns = static_cast<int>(band.u->size());
  NeighbourSamples neighbours = {i > 0 ? needed_sample(band, j, i - 1) : nullptr,
                                 i + 1 < columns ? needed_sample(band, j, i + 1) : nullptr,
                                 needed_sample(band, j + 1, i), needed_sample(band, j - 1, i)};
  const SampleRow& row = prepared_row(band, j);
  return finish_sample(*band.trace, row.row, (*band.u)[static_cast<std::size_t>(i)], row.v, sample, neighbours,
                       band.work->scratch);
}

// The quarters summed by rows, left to right, as a pixel of the full grid.
Colour traced_pixel(const Band& band, int r, int c) {
  Colour sum = {0, 0, 0};
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      Colour colour = grid_colour(band, 2 * r + dy, 2 * c + dx);
      sum.red += colour.red;
      sum.green += colour.green;
      sum.blue += colour.blue;
    }
  return {sum.red * 0.25, sum.green * 0.25, sum.blue * 0.25};
}

void write_band(const Band& band, Image& image) {
  std::size_t width = width_of(*band.scene);
  for (int r = band.first_row; r < band.first_row + band.rows; ++r) {
    std::uint8_t* out = &image.rgb[static_cast<std::size_t>(r) * width * 3];
    for (std::size_t c = 0; c < width; ++c) {
      Colour colour;
      if (is_refined(band, r, static_cast<int>(2 * c))) {
        colour = traced_pixel(band, r, static_cast<int>(c));
      } else {
        const FirstRays& first = *band.first;
        colour = interpolated_pixel({first_ray(first, width, r, c), first_ray(first, width, r, c + 1),
                                     first_ray(first, width, r + 1, c), first_ray(first, width, r + 1, c + 1)});
      }
      Rgb rgb = rgb_of(colour);
      out[3 * c] = rgb.red;
      out[3 * c + 1] = rgb.green;
      out[3 * c + 2] = rgb.blue;
    }
  }
}

void render_band(const Band& band, Image& image) {
  mark_refined(band);
  band.work->grid.resize(static_cast<std::size_t>(2 * band.rows + 2));
  for (SampleRow& row : band.work->grid) row.prepared = false;
  for (int j = 2 * band.first_row; j < 2 * (band.first_row + band.rows); ++j) trace_grid_row(band, j);
  write_band(band, image);
}

}  // namespace

void render_adaptive(const Scene& scene, int threads, Image& image) {
  std::vector<double> u, first_u;
  sample_columns(scene, u);
  for (std::size_t i = 0; i < u.size(); i += 2) first_u.push_back(u[i]);
  TraceScene trace = trace_scene_of(scene);
  int height = scene.options.height;
  // Whole bands a stripe, so that the bands lie as they would in one stripe.
  int stripe_rows = static_cast<int>(std::max<std::size_t>(8, stripe_samples / first_u.size()));
  stripe_rows -= stripe_rows % band_rows;
  FirstRays first;
  for (int stripe = 0; stripe < height; stripe += stripe_rows) {
    int end = std::min(height, stripe + stripe_rows);
    // A pixel's square reaches the row below, and a square beside it one more.
    first.first_row = std::max(0, stripe - 1);
    first.rows = std::min(height, end + 2) - first.first_row;
    first.samples.resize(static_cast<std::size_t>(first.rows) * first_u.size());
    first.change.resize(first.samples.size());
    first.bent.resize(first.samples.size());
    std::atomic<int> next_row(0), next_change(0);
    run_on_threads(std::min(threads, first.rows),
                   [&] { trace_first_rays(scene, trace, first_u, next_row, first); });
    run_on_threads(std::min(threads, first.rows), [&] { mark_changes(scene, next_change, first); });
    int bands = (end - stripe + band_rows - 1) / band_rows;
    std::atomic<int> next_band(0);
    run_on_threads(std::min(threads, bands), [&] {
      BandWork work;
      for (int b = next_band++; b < bands; b = next_band++) {
        int first_row = stripe + b * band_rows;
        Band band = {&scene, &trace, &u, &first, first_row, std::min(band_rows, end - first_row), &work};
        render_band(band, image);
      }
    });
  }
}
