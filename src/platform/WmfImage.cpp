// Placeholder until the reader lands.
#include "platform/WmfImage.h"

#include <QPainter>

struct WmfImage::Data {};
WmfImage::WmfImage() = default;
WmfImage::~WmfImage() = default;
WmfImage::WmfImage(const WmfImage &) = default;
WmfImage &WmfImage::operator=(const WmfImage &) = default;
WmfImage WmfImage::fromFile(const QString &) { return {}; }
WmfImage WmfImage::fromData(const QByteArray &) { return {}; }
bool WmfImage::isNull() const { return !d; }
QRectF WmfImage::bounds() const { return {}; }
QSize WmfImage::defaultSize() const { return {}; }
void WmfImage::paint(QPainter &, const QRectF &) const {}
QImage WmfImage::toImage(const QSize &, const QColor &) const { return {}; }
