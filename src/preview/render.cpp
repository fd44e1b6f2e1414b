// render.cpp: the picture, row by row on several threads.
// A row's bytes come from the row's own computation alone, so which thread
// takes which row changes nothing in the picture.
#include "preview/render.h"

#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

#include "preview/axes.h"
#include "preview/camera.h"
#include "preview/ray_polynomial.h"
#include "preview/trace.h"

namespace {

struct Scene {
  ViewPolynomial polynomial;
  ScreenGrid grid;
  PreviewOptions options;
};

// What one thread keeps between rows: the row polynomial for each sample
// height, and the samples' colours summed per pixel.
struct Workspace {
  RowPolynomial rows[2];
  TraceScratch scratch;
  std::vector<Colour> sums;
  std::vector<double> u;
  std::vector<ClearHalves> clear;
};

void render_row(const Scene& scene, int row, Workspace& work, Image& image) {
  const PreviewOptions& options = scene.options;
  int samples = options.supersample ? 2 : 1;
  double offset = options.supersample ? 0.25 : 0.5;
  double spacing = 0.5;
  std::size_t width = static_cast<std::size_t>(options.width);  // at least 1
  TraceScene trace = {&scene.polynomial, options.radius, spacing * scene.grid.step};
  work.sums.assign(width, Colour{0, 0, 0});
  for (int sub_row = 0; sub_row < samples; ++sub_row) {
    double v = scene.grid.top - (row + offset + sub_row * spacing) * scene.grid.step;
    restrict_to_row(scene.polynomial, v, work.rows[sub_row]);
    work.u.clear();
    for (std::size_t column = 0; column < width; ++column)
      for (int sub_column = 0; sub_column < samples; ++sub_column)
        work.u.push_back(scene.grid.left +
                         (static_cast<double>(column) + offset + sub_column * spacing) * scene.grid.step);
    clear_halves_of_row(work.rows[sub_row], v, options.radius, work.u, work.clear);
    for (std::size_t column = 0; column < width; ++column)
      for (std::size_t sub_column = 0; sub_column < static_cast<std::size_t>(samples); ++sub_column) {
        std::size_t sample = column * static_cast<std::size_t>(samples) + sub_column;
        Colour colour = trace_ray(trace, work.rows[sub_row], work.u[sample], v, work.clear[sample], work.scratch);
        Colour& sum = work.sums[column];
        sum.red += colour.red;
        sum.green += colour.green;
        sum.blue += colour.blue;
      }
  }
  double weight = 1.0 / (samples * samples);
  std::uint8_t* out = &image.rgb[static_cast<std::size_t>(row) * width * 3];
  for (std::size_t column = 0; column < width; ++column) {
    const Colour& sum = work.sums[column];
    Rgb rgb = rgb_of({sum.red * weight, sum.green * weight, sum.blue * weight});
    out[3 * column] = rgb.red;
    out[3 * column + 1] = rgb.green;
    out[3 * column + 2] = rgb.blue;
  }
}

void render_rows(const Scene& scene, std::atomic<int>& next_row, Image& image) {
  Workspace work;
  for (int row = next_row++; row < scene.options.height; row = next_row++)
    render_row(scene, row, work, image);
}

int thread_count(const PreviewOptions& options) {
  int count = options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
  if (count < 1) count = 1;
  return count < options.height ? count : options.height;
}

bool is_renderable(const std::vector<double>& coefficients, int order, const PreviewOptions& options) {
  return holds_order(coefficients, order) && options.width >= 1 && options.height >= 1 && options.radius > 0;
}

}  // namespace

Image render_surface(const std::vector<double>& coefficients, int order, const PreviewOptions& options) {
  Image image;
  if (!is_renderable(coefficients, order, options)) return image;
  ViewFrame frame = view_frame(options.azimuth, options.elevation);
  Scene scene = {to_view_coordinates(scaled_to_one(coefficients), order, frame),
                 screen_grid(options.width, options.height, options.radius), options};
  image.width = options.width;
  image.height = options.height;
  std::size_t width = static_cast<std::size_t>(options.width);
  std::size_t height = static_cast<std::size_t>(options.height);
  image.rgb.assign(width * height * 3, 0);
  std::atomic<int> next_row(0);
  std::vector<std::thread> workers;
  // The calling thread works too; a thread that cannot be started leaves its
  // rows to the others.
  for (int i = 1; i < thread_count(options); ++i) {
    try {
      workers.emplace_back(render_rows, std::cref(scene), std::ref(next_row), std::ref(image));
    } catch (const std::system_error&) {
      break;
    }
  }
  render_rows(scene, next_row, image);
  for (std::thread& worker : workers) worker.join();
  if (options.axes) draw_axes(frame, image);
  return image;
}
