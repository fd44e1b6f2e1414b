// studio_server.cpp: the routes, and the checks every request passes first.
// Handlers run on the HTTP library's pool of threads: each request's data is
// its own, and what they share (the page registry) locks itself.
#include "studio/studio_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <cmath>
#include <cstdio>
#include <thread>

#include "output/coef_text.h"
#include "studio/check_reply.h"
#include "studio/child_run.h"
#include "studio/embedded_files.h"
#include "studio/page_registry.h"
#include "studio/picture_reply.h"
#include "studio/primitive_text.h"
#include "studio/request_guard.h"
#include "studio/save_file.h"

namespace {

using nlohmann::json;

// A request's body; the text in it, the largest the editor sends.
constexpr std::size_t max_body_bytes = 1u << 20;
constexpr std::size_t max_text_bytes = 256u << 10;
constexpr int max_picture_pixels_side = 1024;
// Enough threads for many pages and their kept-alive connections at once; a
// reading waits in its own thread for its process.
constexpr std::size_t server_threads = 64;

struct Studio {
  StudioOptions options;
  std::string checker;
  int port = 0;
  PageRegistry registry;
};

// A file name need not be UTF-8: its stray bytes become U+FFFD.
void reply_json(httplib::Response& response, const json& value) {
  response.set_content(value.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& response, int status, const std::string& why) {
  response.status = status;
  reply_json(response, {{"error", why}});
}

// The request's JSON object in body; false after refusing it.
bool body_object(const httplib::Request& request, httplib::Response& response, json& body) {
  body = json::parse(request.body, nullptr, false);
  if (body.is_object()) return true;
  refuse(response, 400, "the body is not a JSON object");
  return false;
}

bool string_field(const json& body, const char* name, std::string& value) {
  auto field = body.find(name);
  if (field == body.end() || !field->is_string()) return false;
  value = field->get<std::string>();
  return true;
}

bool number_field(const json& body, const char* name, double low, double high, double& value) {
  auto field = body.find(name);
  if (field == body.end() || !field->is_number()) return false;
  value = field->get<double>();
  return std::isfinite(value) && value >= low && value <= high;
}

// The page token of a request, known to the registry, or false after refusing.
bool known_page(Studio& studio, const json& body, httplib::Response& response, std::string& token) {
  if (!string_field(body, "page", token)) {
    refuse(response, 400, "no page token");
    return false;
  }
  if (is_known_page(studio.registry, token)) return true;
  refuse(response, 403, "not a page this studio served");
  return false;
}

bool text_field(const json& body, httplib::Response& response, std::string& text) {
  if (!string_field(body, "text", text)) {
    refuse(response, 400, "no text");
    return false;
  }
  if (text.size() <= max_text_bytes) return true;
  refuse(response, 413, "the text is longer than " + std::to_string(max_text_bytes) + " bytes");
  return false;
}

httplib::Server::HandlerResponse guard(Studio& studio, const httplib::Request& request,
                                       httplib::Response& response) {
  // Nothing the studio serves may be framed or cached by another page.
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("X-Frame-Options", "DENY");
  response.set_header("Content-Security-Policy",
                      "default-src 'self'; img-src 'self' blob:; frame-ancestors 'none'");
  if (!is_own_host(request.get_header_value("Host"), studio.port)) {
    refuse(response, 403, "foreign Host");
    return httplib::Server::HandlerResponse::Handled;
  }
  if (request.method != "GET" && request.method != "HEAD" &&
      !is_own_origin(request.get_header_value("Origin"), studio.port)) {
    refuse(response, 403, "foreign Origin");
    return httplib::Server::HandlerResponse::Handled;
  }
  return httplib::Server::HandlerResponse::Unhandled;
}

void serve_page(Studio& studio, httplib::Response& response) {
  std::string page = text_of(*find_page_file("index.html"));
  const std::string placeholder = "@PAGE_TOKEN@";
  page.replace(page.find(placeholder), placeholder.size(), register_page(studio.registry));
  response.set_content(page, "text/html; charset=utf-8");
}

void serve_asset(const std::string& name, const char* type, httplib::Response& response) {
  response.set_content(text_of(*find_page_file(name)), type);
}

void serve_start(Studio& studio, httplib::Response& response) {
  json examples = json::array();
  for (std::size_t k = 0; k < example_file_count; ++k)
    examples.push_back({{"name", example_files[k].name}, {"text", text_of(example_files[k])}});
  json start = {{"examples", examples}, {"file", nullptr}, {"text", nullptr},
                {"limits", {{"seconds", studio.options.time_limit_seconds},
                            {"megabytes", studio.options.memory_limit_mb}}}};
  if (!studio.options.file.empty()) {
    start["file"] = studio.options.file;
    start["text"] = read_saved_text(studio.options.file);
  }
  reply_json(response, start);
}

void serve_check(Studio& studio, const httplib::Request& request, httplib::Response& response) {
  json body;
  std::string token, text;
  double digits = default_digits;
  if (!body_object(request, response, body) || !known_page(studio, body, response, token) ||
      !text_field(body, response, text))
    return;
  if (body.contains("digits") && (!number_field(body, "digits", 0, max_digits, digits) || digits != std::floor(digits)))
    return refuse(response, 400, "digits must be a whole number from 0 to 17");
  std::uint64_t generation = 0;
  if (!begin_reading(studio.registry, token, generation)) return refuse(response, 403, "not a page this studio served");
  std::vector<std::string> arguments = {studio.checker, "--diagnostics-format=json", "--digits",
                                        std::to_string(static_cast<int>(digits)), "-"};
  std::size_t memory = static_cast<std::size_t>(studio.options.memory_limit_mb) << 20;
#ifdef POLYPRIM_SANITIZE
  memory = 0;  // the sanitizers reserve terabytes of address space
#endif
  ChildOutcome outcome = run_child(arguments, text, {studio.options.time_limit_seconds, memory},
                                   {&studio.registry, token, generation});
  reply_json(response, check_reply(outcome, studio.options));
}

// An optional boolean field: false only when it is there and not a boolean.
bool boolean_field(const json& body, const char* name, bool& value) {
  auto field = body.find(name);
  if (field == body.end()) return true;
  if (!field->is_boolean()) return false;
  value = field->get<bool>();
  return true;
}

// "radius": a number, or "auto" for the ball that holds a bounded surface.
bool radius_field(const json& body, PictureAsked& asked) {
  auto field = body.find("radius");
  if (field != body.end() && field->is_string()) {
    asked.auto_radius = *field == "auto";
    return asked.auto_radius;
  }
  if (!number_field(body, "radius", 1e-6, 1e6, asked.picture.radius)) return false;
  asked.radius_text = field->dump();
  return true;
}

bool read_picture_options(const json& body, PictureAsked& asked) {
  PreviewOptions& picture = asked.picture;
  double width = 0, height = 0;
  if (!number_field(body, "width", 1, max_picture_pixels_side, width) ||
      !number_field(body, "height", 1, max_picture_pixels_side, height) || !radius_field(body, asked) ||
      !number_field(body, "azimuth", -1e6, 1e6, picture.azimuth) ||
      !number_field(body, "elevation", -90, 90, picture.elevation))
    return false;
  // A picture while turning may take one ray a pixel; the defaults are those of --png.
  if (!boolean_field(body, "supersample", picture.supersample) || !boolean_field(body, "axes", picture.axes))
    return false;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  return picture.width == width && picture.height == height;
}

// The radius drawn and the warning go in headers, beside the PNG body,
// where the page's same-origin fetch reads them.
void serve_picture(Studio& studio, const httplib::Request& request, httplib::Response& response) {
  json body;
  std::string token, primitive;
  if (!body_object(request, response, body) || !known_page(studio, body, response, token)) return;
  PictureAsked asked;
  if (!read_picture_options(body, asked))
    return refuse(response, 400,
                  "width and height from 1 to 1024, radius (or \"auto\"), azimuth and elevation are needed");
  PrintedPrimitive printed;
  if (string_field(body, "primitive", primitive)) printed = read_primitive_text(primitive);
  if (!printed.written) return refuse(response, 400, "no primitive to draw");
  PictureReply reply = draw_picture(printed, asked);
  if (reply.png.empty()) return refuse(response, 500, reply.error);
  response.set_header("X-Picture-Radius", reply.radius);
  if (!reply.warning.empty()) response.set_header("X-Picture-Warning", reply.warning);
  response.set_content(reply.png, "image/png");
}

void serve_save(Studio& studio, const httplib::Request& request, httplib::Response& response) {
  json body;
  std::string token, text;
  if (!body_object(request, response, body) || !known_page(studio, body, response, token) ||
      !text_field(body, response, text))
    return;
  if (studio.options.file.empty()) return refuse(response, 404, "the studio was started without a file");
  std::string error;
  if (!save_text(studio.options.file, text, error)) return refuse(response, 500, error);
  reply_json(response, {{"saved", studio.options.file}});
}

void add_routes(httplib::Server& server, Studio& studio) {
  server.set_pre_routing_handler(
      [&studio](const httplib::Request& request, httplib::Response& response) { return guard(studio, request, response); });
  server.Get("/", [&studio](const httplib::Request&, httplib::Response& response) { serve_page(studio, response); });
  server.Get("/studio.css", [](const httplib::Request&, httplib::Response& response) {
    serve_asset("studio.css", "text/css; charset=utf-8", response);
  });
  server.Get("/studio.js", [](const httplib::Request&, httplib::Response& response) {
    serve_asset("studio.js", "text/javascript; charset=utf-8", response);
  });
  server.Get("/api/start", [&studio](const httplib::Request&, httplib::Response& response) { serve_start(studio, response); });
  server.Post("/api/check", [&studio](const httplib::Request& request, httplib::Response& response) {
    serve_check(studio, request, response);
  });
  server.Post("/api/picture", [&studio](const httplib::Request& request, httplib::Response& response) {
    serve_picture(studio, request, response);
  });
  server.Post("/api/save", [&studio](const httplib::Request& request, httplib::Response& response) {
    serve_save(studio, request, response);
  });
}

// Blocked here, before the server's threads are made, so that they inherit
// the mask and only the one waiting thread takes these signals.
sigset_t block_stop_signals() {
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  return stopping;
}

}  // namespace

int serve_studio(const StudioOptions& options, const std::string& checker) {
  sigset_t stopping = block_stop_signals();
  Studio studio;
  studio.options = options;
  studio.checker = checker;
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(server_threads); };
  server.set_payload_max_length(max_body_bytes);
  add_routes(server, studio);
  const char* address = "127.0.0.1";
  studio.port = options.port == 0 ? server.bind_to_any_port(address) : options.port;
  if (studio.port < 0 || (options.port != 0 && !server.bind_to_port(address, options.port))) {
    std::fprintf(stderr, "polyprim-studio: cannot listen on %s:%d\n", address, options.port);
    return 1;
  }
  std::printf("polyprim-studio: serving http://%s:%d/\n", address, studio.port);
  std::fflush(stdout);
  // Without the readings' processes, every handler ends soon and the server's
  // threads can be joined.
  std::thread stopper([&server, &studio, stopping] {
    int signal_number = 0;
    sigwait(&stopping, &signal_number);
    stop_all_readings(studio.registry);
    server.stop();
  });
  bool served = server.listen_after_bind();
  if (!served) {
    // The stopper still waits: let a signal of its own end it.
    pthread_kill(stopper.native_handle(), SIGTERM);
  }
  stopper.join();
  return served ? 0 : 1;
}
