// option_text.h: reads the values of the preview's command-line options.
// Each returns false, leaving its outputs alone, unless the whole text is a
// value in range.
#pragma once

// "WxH": two whole numbers from 1 to max_picture_side, such as "512x384".
constexpr int max_picture_side = 8192;
bool parse_size(const char* text, int& width, int& height);

// "A,E" in degrees: any azimuth, an elevation from -90 to 90, such as "30,25".
bool parse_view(const char* text, double& azimuth, double& elevation);

// A radius from 1e-6 to 1e6.
bool parse_radius(const char* text, double& radius);

// A thread count from 1 to 1024.
bool parse_threads(const char* text, int& threads);
