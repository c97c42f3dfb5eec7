#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>

class QPainter;

// A Windows metafile picture (placeable or plain), read by the program's own
// reader. A damaged or unreadable file gives a null picture, never a crash.
class WmfImage {
public:
    WmfImage();
    ~WmfImage();
    WmfImage(const WmfImage &);
    WmfImage &operator=(const WmfImage &);

    static WmfImage fromFile(const QString &path);
    static WmfImage fromData(const QByteArray &data);

    bool isNull() const;
    // The picture's own size in logical units and its size at 96 dpi.
    QRectF bounds() const;
    QSize defaultSize() const;
    // Paints the picture scaled into target.
    void paint(QPainter &painter, const QRectF &target) const;
    QImage toImage(const QSize &size, const QColor &background = Qt::transparent) const;

    struct Data;

private:
    std::shared_ptr<const Data> d;
};
