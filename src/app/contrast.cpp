/*
 * Computes the relative luminance of a colour and the contrast ratio between two colours from
 * their sRGB channels.
 */
#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace vorlix {

namespace {
double linear(double channel) {
    // Dark channels up to 0.04045 scale linearly; brighter ones follow the 2.4 power, so 0.5
    // becomes about 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
}  // namespace

double relativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a) + 0.05;
    const double lb = relativeLuminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

}  // namespace vorlix
