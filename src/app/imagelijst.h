#pragma once
// The window's image list: 25 pictures, indexed 0 to 24, drawn from the SVG
// files of the program's resources so that they stay crisp at any scale.

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace vorlix {

class ImageLijst {
public:
    static constexpr int kCount = 25;
    // Picture index; requires 0 <= index < kCount.
    static QIcon icon(int index);
};

// A header logo drawn for size at the screen's pixel ratio.
QPixmap logoPixmap(const QString& resource, QSize size, qreal devicePixelRatio);

}  // namespace vorlix
