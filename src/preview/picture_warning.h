// picture_warning.h: the warning about a picture that shows no surface,
// worded here once for polyprim-check --png and polyprim-studio alike.
#pragma once

#include <string>
#include <vector>

// A radius as a message writes it where the user gave none as text (the
// default, or the one --radius auto found): "%g", such as "3" or "5.25".
std::string radius_words(double radius);

// What the picture of the polynomial clipped to the ball of the radius
// cannot show, as one line without its end; "" when some of the surface is
// in the ball. radius_text: the radius as the user gave it.
std::string picture_warning(const std::vector<double>& coefficients, int order, double radius,
                            const std::string& radius_text);
