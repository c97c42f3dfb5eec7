// Draws Tallowby's own pictures: the window icon and the two metafiles.
//
// To re-run after changing a drawing (from the repository root):
//   cmake -G Ninja -S . -B build && ninja -C build tallowby-artgen
//   build/tallowby-artgen program [preview-folder]
// It writes program/images/corvale.ico, program/images/gb-006.wmf and
// program/images/hunter-1.wmf. With a preview folder it also renders each
// picture to PNG through the program's own metafile reader, to look at.
// The output is deterministic; commit the regenerated files.
//
//   build/tallowby-artgen --icons <folder>
// draws the icon as PNG in the desktop's sizes, as <folder>/hicolor/NxN/apps/
// tallowby.png (the build does this for the program folder).

#include "formats/WmfImage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QVector>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Writes a placeable Windows metafile record by record. Objects are given
// the lowest free slot, as a player assigns them, so the indices match.
class WmfWriter {
public:
    WmfWriter(int width, int height, int unitsPerInch) : m_w(width), m_h(height), m_inch(unitsPerInch) {
        record(0x0103, {8});              // anisotropic mapping
        record(0x020B, {0, 0});           // window origin (y, x)
        record(0x020C, {s(m_h), s(m_w)}); // window extent (y, x)
        record(0x0102, {1});              // transparent text background
        record(0x0106, {2});              // winding fill
    }

    void pen(quint32 rgb, int width, int style = 0) {
        const int slot = create(0x02FA, {quint16(style), quint16(width), 0, lo(rgb), hi(rgb)});
        select(slot, m_pen);
    }
    void noPen() { pen(0, 0, 5); }
    void brush(quint32 rgb) {
        const int slot = create(0x02FC, {0, lo(rgb), hi(rgb), 0});
        select(slot, m_brush);
    }
    void noBrush() {
        const int slot = create(0x02FC, {1, 0, 0, 0});
        select(slot, m_brush);
    }
    void font(int height, int weight, const QByteArray &face, int escapement = 0) {
        std::vector<quint16> w = {
            quint16(qint16(-height)), 0, quint16(escapement), quint16(escapement), quint16(weight), 0, 0, 0, 0};
        QByteArray name = face.left(31);
        name.append('\0');
        if (name.size() % 2)
            name.append('\0');
        const int slot = create(0x02FB, w, name);
        select(slot, m_font);
    }
    void textColor(quint32 rgb) { record(0x0209, {lo(rgb), hi(rgb)}); }
    void textAlign(int align) { record(0x012E, {quint16(align)}); }

    void rect(int l, int t, int r, int b) { record(0x041B, {s(b), s(r), s(t), s(l)}); }
    void ellipse(int l, int t, int r, int b) { record(0x0418, {s(b), s(r), s(t), s(l)}); }
    void roundRect(int l, int t, int r, int b, int cw, int ch) {
        record(0x061C, {s(ch), s(cw), s(b), s(r), s(t), s(l)});
    }
    void polygon(const QVector<QPoint> &pts) { points(0x0324, pts); }
    void polyline(const QVector<QPoint> &pts) { points(0x0325, pts); }
    void polyPolygon(const QVector<QVector<QPoint>> &polys) {
        std::vector<quint16> w = {quint16(polys.size())};
        for (const auto &p : polys)
            w.push_back(quint16(p.size()));
        for (const auto &p : polys)
            for (const QPoint &pt : p) {
                w.push_back(s(pt.x()));
                w.push_back(s(pt.y()));
            }
        record(0x0538, w);
    }
    void text(int x, int y, const QByteArray &str) {
        QByteArray padded = str;
        if (padded.size() % 2)
            padded.append('\0');
        std::vector<quint16> w = {quint16(str.size())};
        QByteArray raw = padded;
        raw.append(char(y & 0xFF)).append(char((y >> 8) & 0xFF)).append(char(x & 0xFF)).append(char((x >> 8) & 0xFF));
        record(0x0521, w, raw);
    }

    QByteArray finish() {
        record(0x0000, {});
        QByteArray out;
        auto put16 = [&out](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
        auto put32 = [&](quint32 v) {
            put16(quint16(v & 0xFFFF));
            put16(quint16(v >> 16));
        };
        put32(0x9AC6CDD7);
        put16(0);
        put16(0);
        put16(0);
        put16(quint16(m_w));
        put16(quint16(m_h));
        put16(quint16(m_inch));
        put32(0);
        quint16 sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= quint16(uchar(out[i]) | uchar(out[i + 1]) << 8);
        put16(sum);
        put16(1);
        put16(9);
        put16(0x0300);
        put32(quint32(9 + m_body.size() / 2));
        put16(quint16(m_slots.size()));
        put32(m_maxRecord);
        put16(0);
        out.append(m_body);
        return out;
    }

private:
    static quint16 s(int v) { return quint16(qint16(v)); }
    static quint16 lo(quint32 rgb) { return quint16(((rgb >> 16) & 0xFF) | (rgb & 0xFF00)); }
    static quint16 hi(quint32 rgb) { return quint16(rgb & 0xFF); }

    void points(quint16 fn, const QVector<QPoint> &pts) {
        std::vector<quint16> w = {quint16(pts.size())};
        for (const QPoint &p : pts) {
            w.push_back(s(p.x()));
            w.push_back(s(p.y()));
        }
        record(fn, w);
    }

    void record(quint16 fn, const std::vector<quint16> &words, const QByteArray &raw = {}) {
        const quint32 size = quint32(3 + words.size() + raw.size() / 2);
        m_maxRecord = std::max(m_maxRecord, size);
        auto put16 = [this](quint16 v) { m_body.append(char(v & 0xFF)).append(char(v >> 8)); };
        put16(quint16(size & 0xFFFF));
        put16(quint16(size >> 16));
        put16(fn);
        for (quint16 v : words)
            put16(v);
        m_body.append(raw);
    }

    int create(quint16 fn, const std::vector<quint16> &words, const QByteArray &raw = {}) {
        record(fn, words, raw);
        for (size_t i = 0; i < m_slots.size(); ++i) {
            if (!m_slots[i]) {
                m_slots[i] = true;
                return int(i);
            }
        }
        m_slots.push_back(true);
        return int(m_slots.size() - 1);
    }

    // Selects the new object, then frees the one it replaced.
    void select(int slot, int &current) {
        record(0x012D, {quint16(slot)});
        if (current >= 0) {
            record(0x01F0, {quint16(current)});
            m_slots[size_t(current)] = false;
        }
        current = slot;
    }

    int m_w, m_h, m_inch;
    QByteArray m_body;
    quint32 m_maxRecord = 0;
    std::vector<bool> m_slots;
    int m_pen = -1, m_brush = -1, m_font = -1;
};

constexpr quint32 rgb(int r, int g, int b) {
    return quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

quint32 mix(quint32 a, quint32 b, double t) {
    auto ch = [&](int shift) { return int(std::lround(((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t)); };
    return rgb(ch(16), ch(8), ch(0));
}

// A ridge line from a sum of gentle waves, closed down to the bottom edge.
QVector<QPoint> ridge(int width, int bottom, double base, const std::vector<std::array<double, 3>> &waves,
                      int step = 20) {
    QVector<QPoint> pts;
    for (int x = 0; x <= width; x += step) {
        double y = base;
        for (const auto &w : waves)
            y += w[0] * std::sin(x / w[1] + w[2]);
        pts.append(QPoint(x, int(std::lround(y))));
    }
    pts.append(QPoint(width, bottom));
    pts.append(QPoint(0, bottom));
    return pts;
}

double ridgeAt(double x, double base, const std::vector<std::array<double, 3>> &waves) {
    double y = base;
    for (const auto &w : waves)
        y += w[0] * std::sin(x / w[1] + w[2]);
    return y;
}

// A fir of three tiers standing on (x, foot).
QVector<QPoint> fir(int x, int foot, int height, int width) {
    const int tier = height / 3;
    QVector<QPoint> p;
    p << QPoint(x, foot - height);
    p << QPoint(x + width * 30 / 100, foot - 2 * tier) << QPoint(x + width * 15 / 100, foot - 2 * tier);
    p << QPoint(x + width * 42 / 100, foot - tier) << QPoint(x + width * 22 / 100, foot - tier);
    p << QPoint(x + width / 2, foot) << QPoint(x + width / 20, foot) << QPoint(x + width / 20, foot + height / 12);
    p << QPoint(x - width / 20, foot + height / 12) << QPoint(x - width / 20, foot);
    p << QPoint(x - width / 2, foot) << QPoint(x - width * 22 / 100, foot - tier);
    p << QPoint(x - width * 42 / 100, foot - tier) << QPoint(x - width * 15 / 100, foot - 2 * tier);
    p << QPoint(x - width * 30 / 100, foot - 2 * tier);
    return p;
}

// Simple repeatable noise so the drawings come out the same every run.
struct Rand {
    quint32 v;
    double next() {
        v = v * 1664525u + 1013904223u;
        return (v >> 8) / double(1 << 24);
    }
};

// A sky of horizontal bands from the top down to bottom, each band a little
// taller than its place so that no seam shows between them when scaled.
template <typename Colour> void sky(WmfWriter &w, int width, int bottom, int bands, Colour colourAt) {
    for (int i = 0; i < bands; ++i) {
        w.brush(colourAt(i / double(bands - 1)));
        w.rect(0, i * bottom / bands, width, (i + 1) * bottom / bands + 8);
    }
}

// The main window's background: a quiet, light valley at midday.
QByteArray background() {
    const int W = 1600, H = 1000;
    WmfWriter w(W, H, 80);
    w.noPen();

    // Sky in soft bands, darker at the top.
    sky(w, W, 640, 16, [](double t) { return mix(rgb(208, 226, 240), rgb(247, 249, 244), t); });
    // Sun and its glow.
    w.brush(rgb(250, 248, 232));
    w.ellipse(1150, 110, 1350, 310);
    w.brush(rgb(255, 251, 224));
    w.ellipse(1195, 155, 1305, 265);
    // A few clouds.
    w.brush(rgb(252, 253, 253));
    for (const auto &c :
         {std::array<int, 3>{260, 150, 60}, std::array<int, 3>{700, 90, 45}, std::array<int, 3>{980, 210, 38}}) {
        const int x = c[0], y = c[1], r = c[2];
        w.ellipse(x - 2 * r, y - r / 2, x, y + r / 2);
        w.ellipse(x - r, y - r, x + r, y + r / 2);
        w.ellipse(x, y - r * 2 / 3, x + 2 * r, y + r / 2);
        w.roundRect(x - 2 * r, y, x + 2 * r, y + r / 2, r, r / 2);
    }

    // Far hills, then the middle ridge with its tree line.
    const std::vector<std::array<double, 3>> far = {{40, 210, 0.4}, {22, 90, 1.3}, {9, 37, 2.0}};
    const std::vector<std::array<double, 3>> mid = {{35, 260, 2.2}, {18, 110, 0.3}, {6, 41, 1.1}};
    w.brush(rgb(212, 225, 228));
    w.polygon(ridge(W, H, 520, far));
    w.brush(rgb(204, 222, 206));
    w.polygon(ridge(W, H, 610, mid));

    Rand rnd{20260615};
    w.brush(rgb(178, 204, 180));
    for (int x = -10; x < W + 20; x += 17 + int(rnd.next() * 14)) {
        const int h = 50 + int(rnd.next() * 45);
        w.polygon(fir(x, int(ridgeAt(x, 612, mid)) + 8, h, h * 45 / 100));
    }
    w.brush(rgb(190, 214, 188));
    w.polygon(ridge(W, H, 660, {{20, 300, 1.0}, {8, 70, 0.5}}));

    // The meadow and a still pond.
    w.brush(rgb(226, 236, 214));
    w.polygon(ridge(W, H, 730, {{25, 350, 2.5}, {10, 120, 0.7}}));
    w.brush(rgb(216, 232, 240));
    w.ellipse(330, 800, 830, 880);
    w.pen(rgb(236, 244, 248), 3);
    w.polyline({QPoint(420, 830), QPoint(560, 830)});
    w.polyline({QPoint(600, 850), QPoint(760, 850)});
    w.noPen();

    // Near firs at the right, still light.
    w.brush(rgb(186, 210, 184));
    w.polygon(fir(1380, 860, 230, 110));
    w.polygon(fir(1470, 880, 280, 130));
    w.polygon(fir(1300, 890, 170, 85));

    // Grass tufts along the front.
    w.pen(rgb(196, 216, 184), 3);
    for (int x = 40; x < W; x += 60 + int(rnd.next() * 70)) {
        const int y = 930 + int(rnd.next() * 50);
        w.polyline({QPoint(x - 12, y - 20), QPoint(x, y), QPoint(x + 4, y - 28)});
        w.polyline({QPoint(x + 14, y - 18), QPoint(x + 6, y)});
    }
    return w.finish();
}

// A stag standing in profile, facing left, in a unit square of 100.
QVector<QPoint> stag(int ox, int oy, double k) {
    static const int pts[][2] = {{0, 24},  {1, 20},   {8, 15},  {12, 10}, {12, 4},   {17, 10}, {19, 13}, {30, 31},
                                 {38, 36}, {60, 38},  {82, 36}, {92, 39}, {97, 44},  {93, 46}, {93, 56}, {90, 66},
                                 {92, 98}, {87, 100}, {85, 70}, {81, 62}, {79, 97},  {74, 99}, {75, 66}, {71, 58},
                                 {50, 60}, {36, 58},  {34, 70}, {33, 98}, {28, 100}, {29, 70}, {27, 63}, {25, 97},
                                 {20, 99}, {22, 64},  {21, 50}, {17, 38}, {10, 28},  {4, 27}};
    QVector<QPoint> out;
    for (const auto &p : pts)
        out.append(QPoint(ox + int(std::lround(p[0] * k)), oy + int(std::lround(p[1] * k))));
    return out;
}

QVector<QVector<QPoint>> antlers(int ox, int oy, double k) {
    auto at = [&](double x, double y) { return QPoint(ox + int(std::lround(x * k)), oy + int(std::lround(y * k))); };
    QVector<QVector<QPoint>> lines;
    for (double shift : {0.0, -5.0}) {
        lines.append({at(15 + shift, 10), at(17 + shift, 2), at(21 + shift, -8), at(27 + shift, -17),
                      at(35 + shift, -22), at(42 + shift, -23)});
        lines.append({at(17 + shift, 1), at(10 + shift, -5), at(6 + shift, -12)});
        lines.append({at(21 + shift, -8), at(16 + shift, -18), at(15 + shift, -26)});
        lines.append({at(27 + shift, -17), at(26 + shift, -28), at(28 + shift, -34)});
    }
    return lines;
}

// The splash picture: a stag on a ridge against an evening sky.
QByteArray splash() {
    const int W = 1000, H = 1200;
    WmfWriter w(W, H, 400);
    w.noPen();

    sky(w, W, 860, 30, [](double t) {
        return t < 0.55 ? mix(rgb(58, 74, 120), rgb(196, 120, 112), t / 0.55)
                        : mix(rgb(196, 120, 112), rgb(248, 196, 120), (t - 0.55) / 0.45);
    });
    // A low sun behind the ridge, a first star.
    w.brush(rgb(252, 220, 150));
    w.ellipse(560, 560, 820, 820);
    w.brush(rgb(255, 236, 180));
    w.ellipse(610, 610, 770, 770);
    w.brush(rgb(240, 236, 220));
    w.ellipse(170, 150, 182, 162);
    w.ellipse(820, 90, 828, 98);

    const std::vector<std::array<double, 3>> far = {{30, 150, 0.8}, {14, 60, 2.1}};
    w.brush(rgb(112, 92, 120));
    w.polygon(ridge(W, H, 760, far, 10));
    Rand rnd{1107};
    w.brush(rgb(70, 64, 88));
    for (int x = -20; x < W + 20; x += 22 + int(rnd.next() * 18)) {
        const int h = 70 + int(rnd.next() * 60);
        w.polygon(fir(x, int(ridgeAt(x, 790, far)) + 30, h, h * 42 / 100));
    }

    // The near ridge the stag stands on.
    const std::vector<std::array<double, 3>> near = {{60, 420, 3.6}, {12, 90, 0.4}};
    w.brush(rgb(34, 40, 46));
    w.polygon(ridge(W, H, 900, near, 10));
    w.polygon(fir(120, 940, 420, 190));
    w.polygon(fir(40, 980, 330, 160));
    w.polygon(fir(930, 960, 380, 170));

    const double k = 4.4;
    const int ox = 330, foot = int(ridgeAt(500, 900, near)) + 6;
    const int oy = foot - int(100 * k);
    w.polygon(stag(ox, oy, k));
    w.pen(rgb(34, 40, 46), 11);
    for (const auto &line : antlers(ox, oy, k))
        w.polyline(line);
    w.noPen();

    // The name along the foot of the picture.
    w.font(64, 700, "Liberation Serif");
    w.textColor(rgb(226, 196, 140));
    w.textAlign(6 | 24); // centred on the baseline
    w.text(W / 2, 1140, "TALLOWBY");
    return w.finish();
}

// The window icon: a lit tallow candle on a forest-green disc.
QImage iconImage(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 48.0;
    p.scale(s, s);
    p.setPen(QPen(QColor(20, 66, 38), size <= 16 ? 3.0 : 2.0));
    p.setBrush(QColor(34, 110, 62));
    p.drawEllipse(QRectF(1.5, 1.5, 45, 45));
    // Candle body with a lighter side.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(246, 236, 204));
    p.drawRoundedRect(QRectF(18, 20, 12, 21), 2, 2);
    p.setBrush(QColor(222, 206, 164));
    p.drawRect(QRectF(26, 21, 4, 20));
    // A drip of tallow and the wick.
    p.setBrush(QColor(246, 236, 204));
    p.drawEllipse(QRectF(15.5, 18.5, 7, 6));
    p.setPen(QPen(QColor(40, 30, 20), 1.6));
    p.drawLine(QPointF(24, 20), QPointF(24, 16.5));
    // Flame.
    QPainterPath flame;
    flame.moveTo(24, 4.5);
    flame.cubicTo(29, 10, 29, 16, 24, 17.5);
    flame.cubicTo(19, 16, 19, 10, 24, 4.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 170, 40));
    p.drawPath(flame);
    p.setBrush(QColor(255, 236, 140));
    p.drawEllipse(QRectF(22, 11, 4, 5.5));
    // Candle dish.
    p.setBrush(QColor(176, 150, 96));
    p.drawRoundedRect(QRectF(13, 40, 22, 3.5), 1.5, 1.5);
    return img;
}

// An ICO file of 32-bit images with alpha and the 1-bit mask after them.
QByteArray icoFile(const QList<QImage> &images) {
    QByteArray dir, data;
    auto put16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](QByteArray &b, quint32 v) {
        put16(b, quint16(v & 0xFFFF));
        put16(b, quint16(v >> 16));
    };
    put16(dir, 0);
    put16(dir, 1);
    put16(dir, quint16(images.size()));
    const quint32 first = 6 + 16 * quint32(images.size());
    for (const QImage &img : images) {
        const int n = img.width();
        QByteArray bmp;
        put32(bmp, 40);
        put32(bmp, quint32(n));
        put32(bmp, quint32(n * 2));
        put16(bmp, 1);
        put16(bmp, 32);
        put32(bmp, 0);
        put32(bmp, 0);
        put32(bmp, 0);
        put32(bmp, 0);
        put32(bmp, 0);
        put32(bmp, 0);
        for (int y = n - 1; y >= 0; --y)
            for (int x = 0; x < n; ++x) {
                const QRgb c = img.pixel(x, y);
                bmp.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(qAlpha(c)));
            }
        const int maskStride = ((n + 31) / 32) * 4;
        for (int y = n - 1; y >= 0; --y) {
            QByteArray row(maskStride, '\0');
            for (int x = 0; x < n; ++x)
                if (qAlpha(img.pixel(x, y)) == 0)
                    row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            bmp.append(row);
        }
        dir.append(char(n)).append(char(n)).append('\0').append('\0');
        put16(dir, 1);
        put16(dir, 32);
        put32(dir, quint32(bmp.size()));
        put32(dir, first + quint32(data.size()));
        data.append(bmp);
    }
    return dir + data;
}

// The icon in the sizes desktops look for, drawn afresh at each size.
bool writeIcons(const QString &folder) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = folder + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
        if (!QDir().mkpath(dir) || !iconImage(size).save(dir + QStringLiteral("/tallowby.png"), "PNG")) {
            std::fprintf(stderr, "cannot write the %dx%d icon under %s\n", size, size, qPrintable(folder));
            return false;
        }
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s program-folder [preview-folder]\n       %s --icons folder\n", argv[0], argv[0]);
        return 2;
    }
    if (qstrcmp(argv[1], "--icons") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s --icons folder\n", argv[0]);
            return 2;
        }
        return writeIcons(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    const QString images = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/images");
    QDir().mkpath(images);
    const QByteArray bg = background(), sp = splash();
    const QByteArray ico = icoFile({iconImage(16), iconImage(32), iconImage(48)});
    if (!writeFile(images + QStringLiteral("/gb-006.wmf"), bg) ||
        !writeFile(images + QStringLiteral("/hunter-1.wmf"), sp) ||
        !writeFile(images + QStringLiteral("/corvale.ico"), ico))
        return 1;

    if (argc >= 3) {
        const QString preview = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(preview);
        for (const auto &[name, bytes] :
             {std::pair{QStringLiteral("gb-006"), bg}, std::pair{QStringLiteral("hunter-1"), sp}}) {
            const WmfImage pic = WmfImage::fromData(bytes);
            if (pic.isNull()) {
                std::fprintf(stderr, "%s does not read back\n", qPrintable(name));
                return 1;
            }
            pic.toImage(pic.defaultSize() * 2, Qt::white)
                .save(preview + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
        QImage sheet(120, 60, QImage::Format_ARGB32);
        sheet.fill(QColor(230, 230, 230));
        QPainter p(&sheet);
        // Read the icon back as the program will, every size of it.
        QImageReader reader(images + QStringLiteral("/corvale.ico"));
        int x = 4;
        for (int i = 0; i < reader.imageCount(); ++i) {
            reader.jumpToImage(i);
            const QImage img = reader.read();
            p.drawImage(x, 4, img);
            x += img.width() + 6;
        }
        p.end();
        sheet.save(preview + QStringLiteral("/corvale.png"));
    }
    return 0;
}
