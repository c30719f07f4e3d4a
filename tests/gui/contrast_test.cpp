// The contrast ratio against figures the accessibility guidelines publish.

#include "contrast.h"

#include <gtest/gtest.h>

namespace {

struct ContrastCase {
    const char* a;
    const char* b;
    double ratio;
};

const ContrastCase kCases[] = {
    {"#000000", "#ffffff", 21.0},   // the whole range
    {"#ffffff", "#000000", 21.0},   // either order
    {"#efefef", "#efefef", 1.0},    // a colour on itself
    {"#767676", "#ffffff", 4.54},   // the palest grey that passes on white
    {"#777777", "#ffffff", 4.48},   // one step paler fails
    {"#0000ff", "#ffffff", 8.59},   // blue: weighted least
    {"#00ff00", "#000000", 15.30},  // green: weighted most
    {"#ff0000", "#ffffff", 4.00},  {"#808080", "#000000", 5.32},
};

}  // namespace

TEST(ContrastRatio, MatchesPublishedFigures) {
    for (const ContrastCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a << " on " << c.b);
        EXPECT_NEAR(vorlix::contrastRatio(QColor(QLatin1String(c.a)), QColor(QLatin1String(c.b))),
                    c.ratio, 0.005);
    }
}
