// render.cpp: the picture, band by band of rows on several threads: here
// at one ray a pixel, at 2x2 in adaptive_render.
// A band's bytes come from the band's own computation alone, so which
// thread takes which band changes nothing in the picture.
#include "preview/render.h"

#include <atomic>
#include <thread>
#include <utility>

#include "preview/adaptive_render.h"
#include "preview/axes.h"
#include "preview/sample_rows.h"
#include "preview/worker_threads.h"

namespace {

// Rows are rendered in bands of this many, a band by one thread, so that
// the samples of a band find the depths above and below them among its
// own. Every sample's colour is the same in any band layout, but where its
// normal comes from a depth in the row just outside its band (see
// margin_sample), which may then move within the depth resolution.
constexpr int band_rows = 8;

// What one thread keeps between bands: the last three rows of samples and
// the rows just above and below the band, and the samples' positions along a
// row.
struct Workspace {
  SampleRow window[3];
  SampleRow margin_above, margin_below;
  TraceScratch scratch;
  std::vector<double> u;
};

// The sample of a row outside the band, traced as its own band traces it
// but for the guess of its depth: the samples before it may not be traced
// here, so its crossing is refined from its bracket's middle and may lie
// within the depth resolution of the one its own band finds.
const RaySample* margin_sample(const Scene& scene, const TraceScene& trace, std::size_t i, Workspace& work,
                               SampleRow& margin) {
  if (!margin.prepared) {
    prepare_row(scene, margin.index, work.u, margin);
    margin.traced.assign(work.u.size(), 0);
  }
  if (!margin.traced[i]) {
    margin.samples[i] = trace_sample(trace, margin.row, work.u[i], margin.v, margin.clear[i], no_guess, work.scratch);
    margin.traced[i] = 1;
  }
  return &margin.samples[i];
}

// Writes a row of pixels, one sample each, those that wait for a normal
// finished from their neighbours (a null above or below: the margin row).
void write_row(const Scene& scene, const TraceScene& trace, const SampleRow& row, const SampleRow* above,
               const SampleRow* below, Workspace& work, Image& image) {
  std::size_t count = row.samples.size();
  std::uint8_t* out = &image.rgb[static_cast<std::size_t>(row.index) * count * 3];
  for (std::size_t i = 0; i < count; ++i) {
    const RaySample& sample = row.samples[i];
    Colour colour = sample.colour;
    if (sample.awaits_normal) {
      NeighbourSamples neighbours = {
          i > 0 ? &row.samples[i - 1] : nullptr, i + 1 < count ? &row.samples[i + 1] : nullptr,
          below != nullptr ? &below->samples[i] : margin_sample(scene, trace, i, work, work.margin_below),
          above != nullptr ? &above->samples[i] : margin_sample(scene, trace, i, work, work.margin_above)};
      colour = finish_sample(trace, row.row, work.u[i], row.v, sample, neighbours, work.scratch);
    }
    Rgb rgb = rgb_of(colour);
    out[3 * i] = rgb.red;
    out[3 * i + 1] = rgb.green;
    out[3 * i + 2] = rgb.blue;
  }
}

// The rows of samples of a band are traced one after another; each is
// finished once the next is traced, from the one before and the one after.
void render_band(const Scene& scene, int band, Workspace& work, Image& image) {
  const PreviewOptions& options = scene.options;
  TraceScene trace = trace_scene_of(scene);
  sample_columns(scene, work.u);
  int first = band * band_rows;
  int count = options.height - first < band_rows ? options.height - first : band_rows;
  work.margin_above.index = first - 1;
  work.margin_below.index = first + count;
  work.margin_above.prepared = work.margin_below.prepared = false;
  for (int j = 0; j <= count; ++j) {
    if (j < count) trace_row(scene, first + j, trace, work.u, work.scratch, work.window[j % 3]);
    if (j == 0) continue;
    int done = j - 1;
    const SampleRow* above = done > 0 ? &work.window[(done - 1) % 3] : nullptr;
    const SampleRow* below = j < count ? &work.window[j % 3] : nullptr;
    write_row(scene, trace, work.window[done % 3], above, below, work, image);
  }
}

void render_bands(const Scene& scene, std::atomic<int>& next_band, Image& image) {
  Workspace work;
  int bands = (scene.options.height + band_rows - 1) / band_rows;
  for (int band = next_band++; band < bands; band = next_band++) render_band(scene, band, work, image);
}

int requested_threads(const PreviewOptions& options) {
  int count = options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
  return count < 1 ? 1 : count;
}

bool is_renderable(const std::vector<double>& coefficients, int order, const PreviewOptions& options) {
  return holds_order(coefficients, order) && options.width >= 1 && options.height >= 1 && options.radius > 0;
}

}  // namespace

Image render_surface(const std::vector<double>& coefficients, int order, const PreviewOptions& options) {
  Image image;
  if (!is_renderable(coefficients, order, options)) return image;
  ViewFrame frame = view_frame(options.azimuth, options.elevation);
  std::vector<double> scaled = scaled_to_one(coefficients);
  ViewPolynomial polynomial = to_view_coordinates(scaled, order, frame);
  ModelTerms model = sparse_model_terms(scaled, order, polynomial.order);
  Scene scene = {std::move(polynomial), std::move(model), frame,
                 screen_grid(options.width, options.height, options.radius), options};
  image.width = options.width;
  image.height = options.height;
  std::size_t width = static_cast<std::size_t>(options.width);
  std::size_t height = static_cast<std::size_t>(options.height);
  image.rgb.assign(width * height * 3, 0);
  int threads = requested_threads(options);
  if (options.supersample) {
    render_adaptive(scene, threads, image);
  } else {
    std::atomic<int> next_band(0);
    int bands = (options.height + band_rows - 1) / band_rows;
    run_on_threads(threads < bands ? threads : bands, [&] { render_bands(scene, next_band, image); });
  }
  if (options.axes) draw_axes(frame, image);
  return image;
}
