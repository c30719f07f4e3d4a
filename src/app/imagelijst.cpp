/*
 * Gives the window's pictures as icons from the program's SVG resources, and draws a header logo
 * centred in a transparent pixmap at the screen's pixel ratio.
 */
#include "imagelijst.h"

#include <QPainter>
#include <QSvgRenderer>

namespace vorlix {

QIcon ImageLijst::icon(int index) {
    Q_ASSERT(index >= 0 && index < kCount);
    // The index is written as two digits, zero-padded: index 7 gives ":/images/imagelist/07.svg".
    return QIcon(QStringLiteral(":/images/imagelist/%1.svg").arg(index, 2, 10, QLatin1Char('0')));
}

QPixmap logoPixmap(const QString& resource, QSize size, qreal devicePixelRatio) {
    QSvgRenderer renderer(resource);
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Keep the logo's own aspect inside the box.
    const QSizeF natural = renderer.defaultSize();
    // A 200×100 logo in a 50×50 box fits as 50×25 and is placed at (0, 12.5) by the centring
    // below.
    const QSizeF fitted = natural.scaled(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target(
        QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2),
        fitted);
    renderer.render(&painter, target);
    return pixmap;
}

}  // namespace vorlix
