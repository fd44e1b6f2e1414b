// render_bench.cpp: 512x512 previews with the default view and radius, at
// one ray a pixel and at 2x2, on 1 and 4 threads and the hardware's count
// (threads = 0). Reading and expanding the expression are not timed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "preview/render.h"
#include "support/surface_coefficients.h"

namespace {

std::string example(const char* name) {
  std::ifstream file(std::string(POLYPRIM_EXAMPLES) + "/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void render(benchmark::State& state, const std::string& text) {
  SurfaceCoefficients surface = surface_coefficients(text);
  PreviewOptions options;
  options.threads = static_cast<int>(state.range(0));
  options.supersample = state.range(1) == 4;
  for (auto _ : state) {
    Image image = render_surface(surface.coefficients, surface.order, options);
    benchmark::DoNotOptimize(image.rgb.data());
  }
  state.counters["order"] = surface.order;
}

void thread_counts(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"threads", "rays"});
  for (int rays : {1, 4})
    for (int threads : {1, 4, 0}) bench->Args({threads, rays});
  bench->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);
}

BENCHMARK_CAPTURE(render, sphere, example("sphere.txt"))->Apply(thread_counts);
BENCHMARK_CAPTURE(render, torus, example("torus.txt"))->Apply(thread_counts);
BENCHMARK_CAPTURE(render, barth_sextic, example("barth_sextic.txt"))->Apply(thread_counts);
BENCHMARK_CAPTURE(render, chmutov_octic, example("chmutov8.txt"))->Apply(thread_counts);
// Order 34: nearly the cube [-1, 1]^3, whose terms at the ball's rim are 3^34
// times those at the cube.
BENCHMARK_CAPTURE(render, rounded_cube_34, std::string("x^34 + y^34 + z^34 - 1."))->Apply(thread_counts);
// Order 34 with every coefficient of the view's polynomial in use and sums
// that cancel.
BENCHMARK_CAPTURE(render, dense_34, std::string("(x^2 + y^2 + z^2 - 1)*(x^32 - y^16*z^16) - 0.01."))
    ->Apply(thread_counts);

}  // namespace
