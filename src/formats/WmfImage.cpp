#include "formats/WmfImage.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// The file is read in two passes. The first checks every record against the
// data and turns it into a plain command with its numbers, points, text or
// image already decoded; nothing in the second pass, which paints, reads the
// file again. Limits keep a hostile file from costing much memory or time.
namespace {

constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
constexpr int MaxRecords = 200000;
constexpr qint64 MaxPoints = 2000000;
constexpr qint64 MaxImagePixels = 8 * 1024 * 1024; // all bitmaps of a file together
constexpr qint64 MaxTextChars = 200000;
constexpr int MaxObjects = 4096;
constexpr int MaxSavedStates = 64;
// A picture's own size is kept within this; toImage refuses more pixels than
// MaxRenderPixels, whatever size it is asked for.
constexpr double MaxDefaultSide = 4096;
constexpr qint64 MaxRenderPixels = 32 * 1024 * 1024;
// Painting stops once the drawn area adds up to this many times the target.
constexpr double PaintBudgetInTargets = 64;

enum Fn : quint16 {
    EndOfFile = 0x0000,
    SaveDC = 0x001E,
    RealizePalette = 0x0035,
    SetPalEntries = 0x0037,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetROP2 = 0x0104,
    SetRelAbs = 0x0105,
    SetPolyFillMode = 0x0106,
    SetStretchBltMode = 0x0107,
    SetTextCharExtra = 0x0108,
    RestoreDC = 0x0127,
    SelectClipRegion = 0x012C,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    SelectPalette = 0x0234,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    StretchDIBits = 0x0F43,
};

// Windows-1252 code points 0x80-0x9F; the rest of the page is Latin-1.
constexpr std::array<char16_t, 32> Cp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromCp1252(const uchar *p, int n) {
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i) {
        const uchar c = p[i];
        if (c == 0)
            break; // C strings end early in some writers
        s.append(c >= 0x80 && c < 0xA0 ? QChar(Cp1252High[c - 0x80]) : QChar(c));
    }
    return s;
}

// Little-endian view of one record's parameters; every read is checked by
// the caller against words().
class Params {
public:
    Params(const uchar *p, qint64 bytes) : m_p(p), m_bytes(bytes) {}
    qint64 bytes() const { return m_bytes; }
    qint64 words() const { return m_bytes / 2; }
    quint16 u16(qint64 word) const { return quint16(m_p[word * 2] | (m_p[word * 2 + 1] << 8)); }
    qint16 i16(qint64 word) const { return qint16(u16(word)); }
    quint32 u32(qint64 word) const { return quint32(u16(word)) | (quint32(u16(word + 1)) << 16); }
    const uchar *at(qint64 byte) const { return m_p + byte; }

private:
    const uchar *m_p;
    qint64 m_bytes;
};

quint32 le32(const uchar *p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}
quint16 le16(const uchar *p) {
    return quint16(p[0] | p[1] << 8);
}

QColor colorRef(quint32 v) {
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

struct Cmd {
    quint16 fn = 0;
    std::array<qint32, 10> v{};
    QPolygonF points;
    std::vector<int> counts; // PolyPolygon
    QString text;
    QImage image;
    QRectF box; // what a drawing record covers, in logical units
};

// A device-independent bitmap (BITMAPINFOHEADER or BITMAPCOREHEADER, no
// compression) turned into an image; a null image when anything does not fit.
QImage decodeDib(const uchar *p, qint64 bytes, qint64 &pixelBudget) {
    if (bytes < 12)
        return {};
    const quint32 headerSize = le32(p);
    qint64 width = 0, height = 0;
    int bpp = 0;
    quint32 compression = 0, colorsUsed = 0;
    int paletteEntryBytes = 4;
    if (headerSize == 12) {
        width = le16(p + 4);
        height = qint16(le16(p + 6));
        bpp = le16(p + 10);
        paletteEntryBytes = 3;
    } else if (headerSize >= 40 && headerSize <= 124 && bytes >= qint64(headerSize)) {
        width = qint32(le32(p + 4));
        height = qint32(le32(p + 8));
        bpp = le16(p + 14);
        compression = le32(p + 16);
        colorsUsed = le32(p + 32);
    } else {
        return {};
    }
    if (compression != 0 || width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return {};
    const bool topDown = height < 0;
    height = std::abs(height);
    if (width > 32768 || height > 32768 || width * height > pixelBudget)
        return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return {};

    qint64 paletteSize = 0;
    if (bpp <= 8)
        paletteSize = colorsUsed ? colorsUsed : (1u << bpp);
    else
        paletteSize = colorsUsed;
    if (paletteSize > 256)
        return {};
    const qint64 paletteOffset = headerSize;
    const qint64 bitsOffset = paletteOffset + paletteSize * paletteEntryBytes;
    const qint64 stride = ((width * bpp + 31) / 32) * 4;
    if (bitsOffset > bytes || stride * height > bytes - bitsOffset)
        return {};

    std::array<QRgb, 256> palette{};
    if (bpp <= 8) {
        for (qint64 i = 0; i < paletteSize; ++i) {
            const uchar *e = p + paletteOffset + i * paletteEntryBytes;
            palette[size_t(i)] = qRgb(e[2], e[1], e[0]);
        }
    }

    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    pixelBudget -= width * height;
    const uchar *bits = p + bitsOffset;
    for (qint64 y = 0; y < height; ++y) {
        const uchar *row = bits + (topDown ? y : height - 1 - y) * stride;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            switch (bpp) {
            case 1:
                out[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                out[x] = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
                break;
            case 8:
                out[x] = palette[row[x]];
                break;
            case 16: {
                const quint16 v = le16(row + x * 2);
                out[x] = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            case 24:
                out[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                break;
            case 32:
                out[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
                break;
            }
        }
    }
    return image;
}

} // namespace

struct WmfImage::Data {
    QRectF bounds; // the picture frame in logical units
    QSize size;    // at 96 dpi
    bool placeable = false;
    int objectSlots = 0;
    std::vector<Cmd> cmds;
};

namespace {

bool isDrawing(quint16 fn) {
    switch (fn) {
    case LineTo:
    case Ellipse:
    case Rectangle:
    case RoundRect:
    case Arc:
    case Pie:
    case Chord:
    case SetPixel:
    case PatBlt:
    case Polygon:
    case Polyline:
    case PolyPolygon:
    case TextOut:
    case ExtTextOut:
    case StretchDIBits:
    case DibStretchBlt:
    case DibBitBlt:
        return true;
    default:
        return false;
    }
}

// Parses and checks the records. Returns false when nothing usable was found.
bool parse(const QByteArray &data, WmfImage::Data &out) {
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const qint64 size = data.size();
    qint64 pos = 0;
    quint16 inch = 0;
    QRectF bbox;

    if (size >= 22 && le32(p) == 0x9AC6CDD7u) {
        // The checksum is not enforced: several writers leave it zero, and the
        // records are checked one by one anyway.
        const qint16 left = qint16(le16(p + 6)), top = qint16(le16(p + 8));
        const qint16 right = qint16(le16(p + 10)), bottom = qint16(le16(p + 12));
        inch = le16(p + 14);
        bbox = QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
        if (bbox.isEmpty() || inch == 0)
            return false;
        out.placeable = true;
        pos = 22;
    }

    if (size - pos < 18)
        return false;
    const quint16 type = le16(p + pos);
    const quint16 headerWords = le16(p + pos + 2);
    const quint16 objects = le16(p + pos + 10);
    if ((type != 1 && type != 2) || headerWords != 9)
        return false;
    out.objectSlots = std::min<int>(objects, MaxObjects);
    pos += 18;

    qint64 pointBudget = MaxPoints;
    qint64 pixelBudget = MaxImagePixels;
    qint64 textBudget = MaxTextChars;
    // For a plain file the frame is the first window the file sets, or else
    // the extent of what it draws.
    QPointF windowOrg;
    QSizeF windowExt(0, 0);
    bool haveWindow = false;
    QRectF drawn;
    bool drawing = false;
    auto grow = [&drawn](Cmd &cmd, const QRectF &r) {
        cmd.box = r;
        drawn = drawn.isNull() ? r : drawn.united(r);
    };

    while (size - pos >= 6 && int(out.cmds.size()) < MaxRecords) {
        const qint64 words = le32(p + pos);
        const quint16 fn = le16(p + pos + 4);
        if (fn == EndOfFile)
            break;
        if (words < 3 || words > (size - pos) / 2)
            break; // a broken record length: keep what came before
        const Params a(p + pos + 6, words * 2 - 6);
        pos += words * 2;
        const qint64 n = a.words();

        Cmd c;
        c.fn = fn;
        bool keep = true;
        switch (fn) {
        case SaveDC:
        case RealizePalette:
            break;
        case SetBkMode:
        case SetMapMode:
        case SetPolyFillMode:
        case SetTextAlign:
        case SelectObject:
        case DeleteObject:
            if (n < 1)
                keep = false;
            else
                c.v[0] = a.u16(0);
            break;
        case RestoreDC:
            if (n < 1)
                keep = false;
            else
                c.v[0] = a.i16(0);
            break;
        case SetBkColor:
        case SetTextColor:
            if (n < 2)
                keep = false;
            else
                c.v[0] = qint32(a.u32(0));
            break;
        case SetWindowOrg:
        case SetWindowExt:
        case SetViewportOrg:
        case SetViewportExt:
        case OffsetWindowOrg:
        case OffsetViewportOrg:
        case LineTo:
        case MoveTo:
            if (n < 2) {
                keep = false;
                break;
            }
            c.v[0] = a.i16(1); // x
            c.v[1] = a.i16(0); // y
            if (fn == SetWindowOrg && !haveWindow)
                windowOrg = QPointF(c.v[0], c.v[1]);
            if (fn == SetWindowExt && !haveWindow && c.v[0] != 0 && c.v[1] != 0) {
                windowExt = QSizeF(c.v[0], c.v[1]);
                haveWindow = true;
            }
            if (fn == LineTo || fn == MoveTo)
                grow(c, QRectF(c.v[0], c.v[1], 0, 0));
            break;
        case ScaleWindowExt:
        case ScaleViewportExt:
            if (n < 4) {
                keep = false;
                break;
            }
            c.v[0] = a.i16(3); // x numerator
            c.v[1] = a.i16(2); // x denominator
            c.v[2] = a.i16(1); // y numerator
            c.v[3] = a.i16(0); // y denominator
            break;
        case ExcludeClipRect:
        case IntersectClipRect:
        case Ellipse:
        case Rectangle:
            if (n < 4) {
                keep = false;
                break;
            }
            c.v[0] = a.i16(3); // left
            c.v[1] = a.i16(2); // top
            c.v[2] = a.i16(1); // right
            c.v[3] = a.i16(0); // bottom
            if (fn == Ellipse || fn == Rectangle)
                grow(c, QRectF(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3])).normalized());
            break;
        case RoundRect:
            if (n < 6) {
                keep = false;
                break;
            }
            c.v[0] = a.i16(5);
            c.v[1] = a.i16(4);
            c.v[2] = a.i16(3);
            c.v[3] = a.i16(2);
            c.v[4] = a.i16(1); // corner width
            c.v[5] = a.i16(0); // corner height
            grow(c, QRectF(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3])).normalized());
            break;
        case Arc:
        case Pie:
        case Chord:
            if (n < 8) {
                keep = false;
                break;
            }
            c.v[0] = a.i16(7); // left
            c.v[1] = a.i16(6); // top
            c.v[2] = a.i16(5); // right
            c.v[3] = a.i16(4); // bottom
            c.v[4] = a.i16(3); // start x
            c.v[5] = a.i16(2); // start y
            c.v[6] = a.i16(1); // end x
            c.v[7] = a.i16(0); // end y
            grow(c, QRectF(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3])).normalized());
            break;
        case SetPixel:
            if (n < 4) {
                keep = false;
                break;
            }
            c.v[0] = a.i16(3);
            c.v[1] = a.i16(2);
            c.v[2] = qint32(a.u32(0));
            break;
        case PatBlt:
            if (n < 6) {
                keep = false;
                break;
            }
            c.v[0] = qint32(a.u32(0)); // raster operation
            c.v[1] = a.i16(5);         // x
            c.v[2] = a.i16(4);         // y
            c.v[3] = a.i16(3);         // width
            c.v[4] = a.i16(2);         // height
            grow(c, QRectF(QPointF(c.v[1], c.v[2]), QSizeF(c.v[3], c.v[4])).normalized());
            break;
        case Polygon:
        case Polyline: {
            const qint64 count = n >= 1 ? a.i16(0) : -1;
            if (count < 0 || 1 + count * 2 > n || count > pointBudget) {
                keep = false;
                break;
            }
            pointBudget -= count;
            c.points.reserve(count);
            for (qint64 i = 0; i < count; ++i)
                c.points.append(QPointF(a.i16(1 + i * 2), a.i16(2 + i * 2)));
            grow(c, c.points.boundingRect());
            break;
        }
        case PolyPolygon: {
            const qint64 polys = n >= 1 ? a.u16(0) : 0;
            if (polys == 0 || 1 + polys > n) {
                keep = false;
                break;
            }
            qint64 total = 0;
            for (qint64 i = 0; i < polys; ++i)
                total += a.u16(1 + i);
            if (1 + polys + total * 2 > n || total > pointBudget) {
                keep = false;
                break;
            }
            pointBudget -= total;
            c.counts.reserve(polys);
            for (qint64 i = 0; i < polys; ++i)
                c.counts.push_back(a.u16(1 + i));
            c.points.reserve(total);
            const qint64 base = 1 + polys;
            for (qint64 i = 0; i < total; ++i)
                c.points.append(QPointF(a.i16(base + i * 2), a.i16(base + i * 2 + 1)));
            grow(c, c.points.boundingRect());
            break;
        }
        case TextOut: {
            const qint64 len = n >= 1 ? a.i16(0) : -1;
            const qint64 strWords = (len + 1) / 2;
            if (len < 0 || 1 + strWords + 2 > n || len > textBudget) {
                keep = false;
                break;
            }
            textBudget -= len;
            c.text = fromCp1252(a.at(2), int(len));
            c.v[1] = a.i16(1 + strWords);     // y
            c.v[0] = a.i16(1 + strWords + 1); // x
            grow(c, QRectF(c.v[0], c.v[1], 0, 0));
            break;
        }
        case ExtTextOut: {
            if (n < 4) {
                keep = false;
                break;
            }
            c.v[1] = a.i16(0); // y
            c.v[0] = a.i16(1); // x
            const qint64 len = a.i16(2);
            const quint16 options = a.u16(3);
            c.v[2] = options;
            qint64 at = 4;
            if (options & 0x0006) { // opaque or clipped: a rectangle follows
                if (n < 8) {
                    keep = false;
                    break;
                }
                c.v[3] = a.i16(4);
                c.v[4] = a.i16(5);
                c.v[5] = a.i16(6);
                c.v[6] = a.i16(7);
                at = 8;
            }
            if (len < 0 || at + (len + 1) / 2 > n || len > textBudget) {
                keep = false;
                break;
            }
            textBudget -= len;
            c.text = fromCp1252(a.at(at * 2), int(len));
            grow(c, QRectF(c.v[0], c.v[1], 0, 0));
            break;
        }
        case CreatePenIndirect:
            if (n < 5) {
                keep = false;
                break;
            }
            c.v[0] = a.u16(0);         // style
            c.v[1] = a.i16(1);         // width
            c.v[2] = qint32(a.u32(3)); // colour
            break;
        case CreateBrushIndirect:
            if (n < 4) {
                keep = false;
                break;
            }
            c.v[0] = a.u16(0);         // style
            c.v[1] = qint32(a.u32(1)); // colour
            c.v[2] = a.u16(3);         // hatch
            break;
        case CreateFontIndirect: {
            if (n < 9) {
                keep = false;
                break;
            }
            c.v[0] = a.i16(0); // height
            c.v[1] = a.i16(2); // escapement
            c.v[2] = a.i16(4); // weight
            const uchar *f = a.at(10);
            c.v[3] = f[0]; // italic
            c.v[4] = f[1]; // underline
            c.v[5] = f[2]; // strike out
            const qint64 faceBytes = std::min<qint64>(32, a.bytes() - 18);
            c.text = fromCp1252(a.at(18), int(faceBytes));
            break;
        }
        case CreatePalette:
        case CreatePatternBrush:
        case DibCreatePatternBrush:
        case CreateRegion:
            // Objects this reader does not draw with still take a slot in
            // the table, so later indices stay right.
            break;
        case StretchDIBits:
        case DibStretchBlt:
        case DibBitBlt: {
            // Parameter words before the bitmap, and where the destination
            // rectangle sits among them.
            const qint64 fixed = fn == StretchDIBits ? 11 : (fn == DibStretchBlt ? 10 : 8);
            if (n <= fixed) {
                keep = false;
                break;
            }
            if (fn == StretchDIBits && a.u16(2) != 0) {
                keep = false; // palette-index colours: no palette to look them up in
                break;
            }
            c.v[0] = qint32(a.u32(0));
            const qint64 d = fixed - 4;
            c.v[1] = a.i16(d + 3); // x dest
            c.v[2] = a.i16(d + 2); // y dest
            if (fn == DibBitBlt) {
                c.v[3] = a.i16(d + 1); // width
                c.v[4] = a.i16(d);     // height
                c.v[5] = a.i16(d - 1); // x src
                c.v[6] = a.i16(d - 2); // y src
                c.v[7] = c.v[3];
                c.v[8] = c.v[4];
            } else {
                c.v[3] = a.i16(d + 1); // dest width
                c.v[4] = a.i16(d);     // dest height
                c.v[5] = a.i16(d - 1); // x src
                c.v[6] = a.i16(d - 2); // y src
                c.v[7] = a.i16(d - 3); // src width
                c.v[8] = a.i16(d - 4); // src height
            }
            c.image = decodeDib(a.at(fixed * 2), a.bytes() - fixed * 2, pixelBudget);
            if (c.image.isNull()) {
                keep = false;
                break;
            }
            grow(c, QRectF(QPointF(c.v[1], c.v[2]), QSizeF(c.v[3], c.v[4])).normalized());
            break;
        }
        default:
            keep = false; // not drawn by this reader
            break;
        }
        if (keep) {
            drawing = drawing || isDrawing(fn);
            out.cmds.push_back(std::move(c));
        }
    }

    // A plain file's logical units count as pixels.
    double w = 0, h = 0;
    if (out.placeable) {
        out.bounds = bbox;
        w = bbox.width() * 96.0 / inch;
        h = bbox.height() * 96.0 / inch;
    } else {
        out.bounds = haveWindow ? QRectF(windowOrg, windowExt).normalized() : drawn;
        if (out.bounds.width() <= 0 || out.bounds.height() <= 0)
            return false;
        w = out.bounds.width();
        h = out.bounds.height();
    }
    const double shrink = std::min(1.0, MaxDefaultSide / std::max(w, h));
    out.size = QSize(int(std::max(1.0, std::round(w * shrink))), int(std::max(1.0, std::round(h * shrink))));
    return drawing;
}

struct GdiObject {
    enum Kind { Free, Pen, Brush, Font, Other } kind = Free;
    QPen pen;
    QBrush brush;
    std::array<qint32, 6> font{};
    QString face;
};

struct DcState {
    QPointF winOrg, winExt, vpOrg, vpExt;
    int mapMode = 1;
    QPen pen{QColor(Qt::black), 0};
    QBrush brush{Qt::white};
    std::array<qint32, 6> font{};
    QString face;
    QColor textColor{Qt::black};
    QColor bkColor{Qt::white};
    bool opaque = true;
    int textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF cursor;
};

class Player {
public:
    Player(const WmfImage::Data &d, QPainter &painter, const QRectF &target) : m_d(d), m_p(painter) {
        m_device = QTransform::fromTranslate(-d.bounds.left(), -d.bounds.top()) *
                   QTransform::fromScale(target.width() / d.bounds.width(), target.height() / d.bounds.height()) *
                   QTransform::fromTranslate(target.left(), target.top()) * painter.worldTransform();
        m_objects.resize(size_t(d.objectSlots));
        m_deviceTarget = painter.worldTransform().mapRect(target);
        m_budget = PaintBudgetInTargets * m_deviceTarget.width() * m_deviceTarget.height() + 4e6;
        m_s.winOrg = m_s.vpOrg = d.bounds.topLeft();
        m_s.winExt = m_s.vpExt = QPointF(d.bounds.width(), d.bounds.height());
        // A frame in logical units of a twentieth of a point or so would make
        // the default font unreadably small: size it by the picture.
        m_defaultFontHeight = d.placeable ? d.bounds.height() / std::max(1, d.size.height()) * 16 : 16;
    }

    void play() {
        m_p.save();
        m_p.setWorldTransform(m_device);
        m_p.setClipRect(m_d.bounds, Qt::IntersectClip);
        applyTransform();
        for (const Cmd &c : m_d.cmds)
            run(c);
        while (!m_saved.empty())
            restore();
        m_p.restore();
    }

private:
    void applyTransform() {
        double sx = m_s.vpExt.x() / m_s.winExt.x(), sy = m_s.vpExt.y() / m_s.winExt.y();
        double dx = 0, dy = 0;
        if (m_s.mapMode == 7) { // isotropic: same scale both ways, centred
            const double s = std::min(std::abs(sx), std::abs(sy));
            dx = (std::abs(sx) - s) * std::abs(m_s.winExt.x()) / 2;
            dy = (std::abs(sy) - s) * std::abs(m_s.winExt.y()) / 2;
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
        m_logical = QTransform::fromTranslate(-m_s.winOrg.x(), -m_s.winOrg.y()) * QTransform::fromScale(sx, sy) *
                    QTransform::fromTranslate(m_s.vpOrg.x() + dx, m_s.vpOrg.y() + dy);
        // Offsets and scalings that pile up (OffsetWindowOrg, ScaleWindowExt)
        // can reach sizes no picture has; draw nothing until they come back.
        const QTransform full = m_logical * m_device;
        auto sane = [](double v, double limit) { return std::isfinite(v) && std::abs(v) <= limit; };
        const double scaleX = std::hypot(full.m11(), full.m12()), scaleY = std::hypot(full.m21(), full.m22());
        m_sane = sane(scaleX, 1e6) && sane(scaleY, 1e6) && sane(full.dx(), 1e8) && sane(full.dy(), 1e8) &&
                 scaleX >= 1e-6 && scaleY >= 1e-6;
        if (m_sane)
            m_p.setWorldTransform(full);
    }

    void setPenBrush(bool fill) {
        m_p.setPen(m_s.pen);
        m_p.setBrush(fill ? m_s.brush : QBrush(Qt::NoBrush));
        if (m_s.brush.style() != Qt::SolidPattern && m_s.brush.style() != Qt::NoBrush) {
            m_p.setBackgroundMode(m_s.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
            m_p.setBackground(m_s.bkColor);
        }
    }

    void save() {
        if (m_saved.size() >= size_t(MaxSavedStates))
            return;
        m_saved.push_back(m_s);
        m_p.save();
    }

    void restore() {
        if (m_saved.empty())
            return;
        m_s = m_saved.back();
        m_saved.pop_back();
        m_p.restore();
        applyTransform();
    }

    void addObject(const GdiObject &o) {
        for (auto &slot : m_objects) {
            if (slot.kind == GdiObject::Free) {
                slot = o;
                return;
            }
        }
    }

    static QPen makePen(const Cmd &c) {
        const int style = c.v[0] & 0x0F;
        if (style == 5)
            return QPen(Qt::NoPen);
        QPen pen(colorRef(quint32(c.v[2])), std::abs(c.v[1]));
        pen.setCosmetic(c.v[1] == 0);
        static constexpr Qt::PenStyle Styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                  Qt::DashDotDotLine};
        // Dashes on a wide pen are drawn solid, as GDI does.
        pen.setStyle(style < 5 && c.v[1] <= 1 ? Styles[style] : Qt::SolidLine);
        const int cap = c.v[0] & 0x0F00, join = c.v[0] & 0xF000;
        pen.setCapStyle(cap == 0x0100 ? Qt::SquareCap : cap == 0x0200 ? Qt::FlatCap : Qt::RoundCap);
        pen.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
        return pen;
    }

    static QBrush makeBrush(const Cmd &c) {
        const QColor color = colorRef(quint32(c.v[1]));
        switch (c.v[0]) {
        case 0:
            return QBrush(color);
        case 1:
            return QBrush(Qt::NoBrush);
        case 2: {
            static constexpr Qt::BrushStyle Hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                         Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            return QBrush(color, c.v[2] >= 0 && c.v[2] < 6 ? Hatches[c.v[2]] : Qt::SolidPattern);
        }
        default:
            return QBrush(Qt::gray); // pattern brushes: a neutral stand-in
        }
    }

    static QRectF rectOf(const Cmd &c) { return QRectF(QPointF(c.v[0], c.v[1]), QPointF(c.v[2], c.v[3])).normalized(); }

    QPainterPath arcPath(const Cmd &c) const {
        const QRectF r = rectOf(c);
        QPainterPath path;
        if (r.width() <= 0 || r.height() <= 0)
            return path;
        const QPointF centre = r.center();
        auto angle = [&](double x, double y) {
            return std::atan2(-(y - centre.y()) / r.height(), (x - centre.x()) / r.width()) * 180 / M_PI;
        };
        const double start = angle(c.v[4], c.v[5]);
        double sweep = angle(c.v[6], c.v[7]) - start;
        if (sweep <= 0)
            sweep += 360;
        if (c.fn == Pie) {
            path.moveTo(centre);
            path.arcTo(r, start, sweep);
            path.closeSubpath();
        } else {
            path.arcMoveTo(r, start);
            path.arcTo(r, start, sweep);
            if (c.fn == Chord)
                path.closeSubpath();
        }
        return path;
    }

    void drawText(const QPointF &at, const QString &text, const Cmd &c) {
        const QTransform full = m_logical * m_device;
        if (c.fn == ExtTextOut && (c.v[2] & 0x0002)) {
            const QRectF r = QRectF(QPointF(c.v[3], c.v[4]), QPointF(c.v[5], c.v[6])).normalized();
            m_p.fillRect(r, m_s.bkColor);
        }
        if (text.isEmpty())
            return;
        // Text is laid out in device space so that a flipped window does not
        // mirror the letters.
        const double scale = std::hypot(full.m12(), full.m22());
        double height = m_s.font[0] ? std::abs(m_s.font[0]) : m_defaultFontHeight;
        double px = height * scale;
        if (!(px >= 0.5))
            return;
        px = std::min(px, 4000.0);
        QFont font(m_s.face.isEmpty() ? QStringLiteral("Liberation Sans") : m_s.face);
        font.setPixelSize(std::max(1, int(std::lround(px))));
        if (m_s.font[0] > 0) // cell height: the em is a little smaller
            font.setPixelSize(std::max(1, int(std::lround(px * 0.85))));
        font.setWeight(QFont::Weight(std::clamp(m_s.font[2] ? m_s.font[2] : 400, 100, 900)));
        font.setItalic(m_s.font[3] != 0);
        font.setUnderline(m_s.font[4] != 0);
        font.setStrikeOut(m_s.font[5] != 0);
        const QFontMetricsF fm(font);
        const double width = fm.horizontalAdvance(text);
        if (!afford(full.inverted().mapRect(QRectF(full.map(at), QSizeF(width, fm.height())))))
            return;

        QPointF origin = (m_s.textAlign & 1) ? full.map(m_s.cursor) : full.map(at);
        double x = 0, y = 0;
        const int h = m_s.textAlign & 6, v = m_s.textAlign & 24;
        if (h == 6)
            x = -width / 2;
        else if (h == 2)
            x = -width;
        if (v == 0)
            y = fm.ascent();
        else if (v == 8)
            y = -fm.descent();

        m_p.save();
        m_p.setWorldTransform(QTransform());
        if (c.fn == ExtTextOut && (c.v[2] & 0x0004))
            m_p.setClipRect(full.mapRect(QRectF(QPointF(c.v[3], c.v[4]), QPointF(c.v[5], c.v[6])).normalized()),
                            Qt::IntersectClip);
        m_p.translate(origin);
        if (m_s.font[1])
            m_p.rotate(-m_s.font[1] / 10.0);
        const QRectF box(x, y - fm.ascent(), width, fm.height());
        if (m_s.opaque && !(c.fn == ExtTextOut && (c.v[2] & 0x0002)))
            m_p.fillRect(box, m_s.bkColor);
        m_p.setFont(font);
        m_p.setPen(m_s.textColor);
        m_p.drawText(QPointF(x, y), text);
        m_p.restore();
        if (m_s.textAlign & 1)
            m_s.cursor = full.inverted().map(origin + QPointF(width, 0));
    }

    void drawImage(const Cmd &c) {
        const quint32 rop = quint32(c.v[0]);
        const QRectF dest = QRectF(QPointF(c.v[1], c.v[2]), QSizeF(c.v[3], c.v[4])).normalized();
        if (rop == 0x00000042 || rop == 0x00FF0062) { // blackness, whiteness
            m_p.fillRect(dest, rop == 0x42 ? Qt::black : Qt::white);
            return;
        }
        QRectF src(c.v[5], c.v[6], c.v[7], c.v[8]);
        src = src.normalized().intersected(QRectF(c.image.rect()));
        if (src.isEmpty())
            src = QRectF(c.image.rect());
        m_p.drawImage(dest, c.image, src);
    }

    // Counts the device area a drawing covers; false once the picture has
    // cost more than any sensible one would.
    bool afford(const QRectF &logical) {
        const QRectF r = (m_logical * m_device).mapRect(logical).intersected(m_deviceTarget);
        m_work += 16 + std::max(0.0, r.width()) * std::max(0.0, r.height());
        return m_work <= m_budget;
    }

    void run(const Cmd &c) {
        if (isDrawing(c.fn) && !m_sane)
            return;
        if (isDrawing(c.fn) && c.fn != TextOut && c.fn != ExtTextOut && !afford(c.box.adjusted(-1, -1, 1, 1)))
            return;
        switch (c.fn) {
        case SaveDC:
            save();
            break;
        case RestoreDC: {
            if (c.v[0] < 0) {
                for (int i = 0; i < -c.v[0] && !m_saved.empty(); ++i)
                    restore();
            } else if (c.v[0] > 0) {
                while (int(m_saved.size()) >= c.v[0] && !m_saved.empty())
                    restore();
            }
            break;
        }
        case SetBkMode:
            m_s.opaque = c.v[0] == 2;
            break;
        case SetMapMode:
            m_s.mapMode = c.v[0];
            applyTransform();
            break;
        case SetPolyFillMode:
            m_s.fillRule = c.v[0] == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case SetTextAlign:
            m_s.textAlign = c.v[0];
            break;
        case SetBkColor:
            m_s.bkColor = colorRef(quint32(c.v[0]));
            break;
        case SetTextColor:
            m_s.textColor = colorRef(quint32(c.v[0]));
            break;
        case SetWindowOrg:
            m_s.winOrg = QPointF(c.v[0], c.v[1]);
            applyTransform();
            break;
        case OffsetWindowOrg:
            m_s.winOrg += QPointF(c.v[0], c.v[1]);
            applyTransform();
            break;
        case SetWindowExt:
            if (c.v[0] != 0 && c.v[1] != 0) {
                m_s.winExt = QPointF(c.v[0], c.v[1]);
                applyTransform();
            }
            break;
        case ScaleWindowExt:
        case ScaleViewportExt: {
            if (c.v[1] == 0 || c.v[3] == 0 || c.v[0] == 0 || c.v[2] == 0)
                break;
            QPointF &ext = c.fn == ScaleWindowExt ? m_s.winExt : m_s.vpExt;
            if (c.fn == ScaleViewportExt && m_d.placeable)
                break;
            ext = QPointF(ext.x() * c.v[0] / c.v[1], ext.y() * c.v[2] / c.v[3]);
            applyTransform();
            break;
        }
        // A placeable picture is fitted to its frame by its window alone:
        // viewport records there speak of the writer's device.
        case SetViewportOrg:
            if (!m_d.placeable) {
                m_s.vpOrg = QPointF(c.v[0], c.v[1]);
                applyTransform();
            }
            break;
        case OffsetViewportOrg:
            if (!m_d.placeable) {
                m_s.vpOrg += QPointF(c.v[0], c.v[1]);
                applyTransform();
            }
            break;
        case SetViewportExt:
            if (!m_d.placeable && c.v[0] != 0 && c.v[1] != 0) {
                m_s.vpExt = QPointF(c.v[0], c.v[1]);
                applyTransform();
            }
            break;
        case MoveTo:
            m_s.cursor = QPointF(c.v[0], c.v[1]);
            break;
        case LineTo: {
            const QPointF to(c.v[0], c.v[1]);
            m_p.setPen(m_s.pen);
            m_p.drawLine(m_s.cursor, to);
            m_s.cursor = to;
            break;
        }
        case IntersectClipRect:
            if (m_sane)
                m_p.setClipRect(rectOf(c), Qt::IntersectClip);
            break;
        case ExcludeClipRect: {
            if (!m_sane)
                break;
            QPainterPath all;
            all.addRect(m_logical.inverted().mapRect(m_d.bounds));
            QPainterPath hole;
            hole.addRect(rectOf(c));
            m_p.setClipPath(all.subtracted(hole), Qt::IntersectClip);
            break;
        }
        case Rectangle:
            setPenBrush(true);
            m_p.drawRect(rectOf(c));
            break;
        case Ellipse:
            setPenBrush(true);
            m_p.drawEllipse(rectOf(c));
            break;
        case RoundRect:
            setPenBrush(true);
            m_p.drawRoundedRect(rectOf(c), std::abs(c.v[4]) / 2.0, std::abs(c.v[5]) / 2.0);
            break;
        case Arc:
        case Pie:
        case Chord:
            setPenBrush(c.fn != Arc);
            m_p.drawPath(arcPath(c));
            break;
        case SetPixel: {
            const QPointF at(c.v[0], c.v[1]);
            m_p.fillRect(QRectF(at, QSizeF(1, 1)), colorRef(quint32(c.v[2])));
            break;
        }
        case PatBlt: {
            const QRectF r = QRectF(QPointF(c.v[1], c.v[2]), QSizeF(c.v[3], c.v[4])).normalized();
            const quint32 rop = quint32(c.v[0]);
            if (rop == 0x00000042)
                m_p.fillRect(r, Qt::black);
            else if (rop == 0x00FF0062)
                m_p.fillRect(r, Qt::white);
            else if (rop == 0x00F00021 && m_s.brush.style() != Qt::NoBrush)
                m_p.fillRect(r, m_s.brush);
            break;
        }
        case Polygon:
            setPenBrush(true);
            m_p.drawPolygon(c.points, m_s.fillRule);
            break;
        case Polyline:
            setPenBrush(false);
            m_p.drawPolyline(c.points);
            break;
        case PolyPolygon: {
            QPainterPath path;
            path.setFillRule(m_s.fillRule);
            qsizetype at = 0;
            for (int count : c.counts) {
                QPolygonF poly(c.points.mid(at, count));
                at += count;
                if (!poly.isEmpty()) {
                    poly.append(poly.first());
                    path.addPolygon(poly);
                }
            }
            setPenBrush(true);
            m_p.drawPath(path);
            break;
        }
        case TextOut:
        case ExtTextOut:
            drawText(QPointF(c.v[0], c.v[1]), c.text, c);
            break;
        case CreatePenIndirect: {
            GdiObject o;
            o.kind = GdiObject::Pen;
            o.pen = makePen(c);
            addObject(o);
            break;
        }
        case CreateBrushIndirect: {
            GdiObject o;
            o.kind = GdiObject::Brush;
            o.brush = makeBrush(c);
            addObject(o);
            break;
        }
        case CreateFontIndirect: {
            GdiObject o;
            o.kind = GdiObject::Font;
            std::copy(c.v.begin(), c.v.begin() + 6, o.font.begin());
            o.face = c.text;
            addObject(o);
            break;
        }
        case CreatePalette:
        case CreatePatternBrush:
        case DibCreatePatternBrush:
        case CreateRegion: {
            GdiObject o;
            o.kind = c.fn == DibCreatePatternBrush || c.fn == CreatePatternBrush ? GdiObject::Brush : GdiObject::Other;
            o.brush = QBrush(Qt::gray);
            addObject(o);
            break;
        }
        case SelectObject: {
            if (c.v[0] < 0 || c.v[0] >= int(m_objects.size()))
                break;
            const GdiObject &o = m_objects[size_t(c.v[0])];
            if (o.kind == GdiObject::Pen)
                m_s.pen = o.pen;
            else if (o.kind == GdiObject::Brush)
                m_s.brush = o.brush;
            else if (o.kind == GdiObject::Font) {
                m_s.font = o.font;
                m_s.face = o.face;
            }
            break;
        }
        case DeleteObject:
            if (c.v[0] >= 0 && c.v[0] < int(m_objects.size()))
                m_objects[size_t(c.v[0])] = GdiObject();
            break;
        case StretchDIBits:
        case DibStretchBlt:
        case DibBitBlt:
            drawImage(c);
            break;
        default:
            break;
        }
    }

    const WmfImage::Data &m_d;
    QPainter &m_p;
    QTransform m_device, m_logical;
    DcState m_s;
    std::vector<DcState> m_saved;
    std::vector<GdiObject> m_objects;
    double m_defaultFontHeight = 16;
    QRectF m_deviceTarget;
    bool m_sane = true;
    double m_work = 0, m_budget = 0;
};

} // namespace

WmfImage::WmfImage() = default;
WmfImage::~WmfImage() = default;
WmfImage::WmfImage(const WmfImage &) = default;
WmfImage &WmfImage::operator=(const WmfImage &) = default;

WmfImage WmfImage::fromFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return {};
    return fromData(file.readAll());
}

WmfImage WmfImage::fromData(const QByteArray &data) {
    WmfImage image;
    if (data.size() > MaxFileBytes)
        return image;
    auto d = std::make_shared<Data>();
    if (parse(data, *d))
        image.d = std::move(d);
    return image;
}

bool WmfImage::isNull() const {
    return !d;
}

QRectF WmfImage::bounds() const {
    return d ? d->bounds : QRectF();
}

QSize WmfImage::defaultSize() const {
    return d ? d->size : QSize();
}

void WmfImage::paint(QPainter &painter, const QRectF &target) const {
    if (!d || !painter.isActive() || !(target.width() > 0) || !(target.height() > 0))
        return;
    Player(*d, painter, target).play();
}

QImage WmfImage::toImage(const QSize &size, const QColor &background) const {
    if (!d)
        return {};
    const QSize s = size.isValid() && !size.isEmpty() ? size : d->size;
    if (qint64(s.width()) * s.height() > MaxRenderPixels)
        return {};
    QImage image(s, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(s)));
    return image;
}
