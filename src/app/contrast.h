#pragma once
// How well two colours stand apart, as the Web Content Accessibility
// Guidelines measure it: the relative luminance of each colour (its sRGB
// channels made linear, weighted by how bright the eye sees them) plus
// 0.05, the lighter over the darker. The ratio runs from 1 (the same
// colour) to 21 (black on white) and does not depend on the order of the
// two; the guidelines ask 4.5 of normal text. Alpha is ignored.

#include <QColor>

namespace vorlix {

double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace vorlix
