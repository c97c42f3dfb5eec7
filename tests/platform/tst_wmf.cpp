#include "formats/WmfImage.h"

#include <QImageReader>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <initializer_list>

namespace {

// Builds metafiles record by record for the fixtures.
class Wmf {
public:
    // Appends one record: its size, its function number, the parameter words and then any raw
    // bytes. The size counts 16-bit words and includes the three words of size and function, so a
    // rectangle with four parameters has size 3 + 4 = 7, and 32 raw bytes after nine words give 3
    // + 9 + 16 = 28.
    Wmf &rec(quint16 fn, std::initializer_list<int> words, const QByteArray &raw = {}) {
        QByteArray r;
        const quint32 size = quint32(3 + words.size() + (raw.size() + 1) / 2);
        put32(r, size);
        put16(r, fn);
        // Narrowing to 16 bits keeps the two's complement form, so a window extent of -100 is
        // written as 0xFF9C.
        for (int w : words)
            put16(r, quint16(w));
        r.append(raw);
        // Records are made of whole words. Without the extra byte an odd length would leave the
        // next record starting one byte before the place the size field points to.
        if (raw.size() % 2)
            r.append('\0');
        m_body.append(r);
        return *this;
    }
    // Adds bytes exactly as given, with no size worked out for them. The damage tests rely on this
    // to insert records whose size field does not match their contents.
    Wmf &raw(const QByteArray &bytes) {
        m_body.append(bytes);
        return *this;
    }
    // Metafile records hold parameters in the reverse of the usual call order, so y comes before x
    // and height before width.
    Wmf &window(int x, int y, int w, int h) { return rec(0x020B, {y, x}).rec(0x020C, {h, w}); }
    // Creates an object and then selects it by slot number. A reader gives a new object the lowest
    // free slot, so the running count matches only while nothing is deleted and no object is
    // created directly through rec(). Tests that do either write their slot numbers by hand.
    Wmf &noPen() { return rec(0x02FA, {5, 0, 0, 0, 0}).rec(0x012D, {m_objects++}); }
    Wmf &brush(QRgb c) {
        // The colour takes two words, red in the low byte and green in the high byte of the first,
        // then blue. Pure green becomes 0xFF00 followed by 0.
        rec(0x02FC, {0, qRed(c) | qGreen(c) << 8, qBlue(c), 0});
        return rec(0x012D, {m_objects++});
    }
    Wmf &rect(int l, int t, int r, int b) { return rec(0x041B, {b, r, t, l}); }
    // The closing record has no parameters, so it is three words or 6 bytes long. It also changes
    // the builder: a second header call after end() sees the longer body.
    Wmf &end() { return rec(0x0000, {}); }

    // A plain file (no placeable header).
    QByteArray plain(int objects = 8) const {
        // The header is nine words, 18 bytes. Being const, this leaves the body alone, so one body
        // can be wrapped in several headers for comparison.
        QByteArray h;
        put16(h, 1);
        put16(h, 9);
        put16(h, 0x0300);
        // The file size is in words and covers this header and the records. A placeable header in
        // front is not counted.
        put32(h, quint32(9 + m_body.size() / 2));
        put16(h, quint16(objects));
        put32(h, 16);
        put16(h, 0);
        return h + m_body;
    }
    // Puts a 22-byte header before the plain file. It gives the frame in logical units and how
    // many of them make an inch, which together fix the picture's natural size.
    QByteArray placeable(int left, int top, int right, int bottom, int inch, int objects = 8) const {
        QByteArray h;
        put32(h, 0x9AC6CDD7);
        put16(h, 0);
        for (int v : {left, top, right, bottom, inch})
            put16(h, quint16(v));
        put32(h, 0);
        // The checksum is the exclusive or of the ten words before it, read low byte first. It has
        // to be worked out after those 20 bytes are in place and before it is appended itself.
        quint16 sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= quint16(uchar(h[i]) | uchar(h[i + 1]) << 8);
        put16(h, sum);
        return h + plain(objects);
    }

    // Writes the low byte first whatever the byte order of the machine running the test. Public,
    // since the bitmap and damage fixtures also build bytes with it.
    static void put16(QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
    // The low word goes first, so 0x9AC6CDD7 comes out as the bytes D7 CD C6 9A.
    static void put32(QByteArray &b, quint32 v) {
        put16(b, quint16(v & 0xFFFF));
        put16(b, quint16(v >> 16));
    }

private:
    QByteArray m_body;
    // The slot that the next object made by noPen() or brush() is expected to get.
    int m_objects = 0;
};

// A 100 x 100 placeable picture with a red square from 20 to 60, 96 units
// to the inch, so it is 100 pixels square at its own size.
QByteArray redSquare() {
    // The chain returns references to a temporary that lasts until the end of the statement. The
    // closing placeable() returns its bytes by value, so nothing here dangles.
    return Wmf()
        .window(0, 0, 100, 100)
        .noPen()
        .brush(qRgb(255, 0, 0))
        .rect(20, 20, 60, 60)
        .end()
        .placeable(0, 0, 100, 100, 96);
}

// The bounds leave some room for blending at edges. Tests that need an exact colour compare QColor
// values instead.
bool isRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool isWhite(QRgb c) {
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

// Counts the pixels darker than middle grey. The area must lie inside the image.
int darkPixels(const QImage &img, const QRect &area) {
    int n = 0;
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence the <=.
    // A rectangle at y = 60 with height 40 ends at row 99.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

// A DIB of 2 x 2 pixels, 24 bits, bottom-up: red green on the lower row.
QByteArray dib2x2() {
    QByteArray d;
    Wmf::put32(d, 40);
    Wmf::put32(d, 2);
    Wmf::put32(d, 2);
    Wmf::put16(d, 1);
    Wmf::put16(d, 24);
    // Six zero fields of 4 bytes follow the 16 bytes written so far and complete the 40-byte
    // header that the first field announces.
    for (int i = 0; i < 6; ++i)
        Wmf::put32(d, 0);
    // Each row is padded to a multiple of 4 bytes: two pixels of 3 bytes make 6, so 2 more follow.
    d.append(QByteArray::fromHex("0000ff00ff000000")); // bottom row: red, green, padding
    d.append(QByteArray::fromHex("ff0000ffffff0000")); // top row: blue, white, padding
    return d;
}

} // namespace

class TestWmf : public QObject {
    Q_OBJECT

private slots:
    void redRectangle_paintsWhereExpected() {
        const WmfImage pic = WmfImage::fromData(redSquare());
        QVERIFY(!pic.isNull());
        // 100 units at 96 to the inch, shown at 96 pixels to the inch, give 100 pixels.
        QCOMPARE(pic.defaultSize(), QSize(100, 100));
        QCOMPARE(pic.bounds(), QRectF(0, 0, 100, 100));
        const QImage img = pic.toImage(QSize(100, 100), Qt::white);
        QVERIFY(isRed(img.pixel(40, 40)));
        // Close to the lower left corner of the square, which spans 20 to 60, so a small shift or
        // a wrong scale shows up here and not at the centre.
        QVERIFY(isRed(img.pixel(22, 58)));
        QVERIFY(isWhite(img.pixel(10, 10)));
        QVERIFY(isWhite(img.pixel(80, 80)));
        // An absurd size is refused rather than allocated.
        QVERIFY(pic.toImage(QSize(100000, 100000)).isNull());
    }

    void placeableHeader_scales_data() {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("inch");
        QTest::addColumn<QSize>("size");
        // The expected size is units / inch * 96: 2880 / 1440 * 96 = 192 wide and 1440 / 1440 * 96
        // = 96 high.
        QTest::newRow("twips, two inches by one") << 2880 << 1440 << 1440 << QSize(192, 96);
        QTest::newRow("thousandths, one inch") << 1000 << 1000 << 1000 << QSize(96, 96);
        QTest::newRow("pixels at 96") << 300 << 150 << 96 << QSize(300, 150);
        // Unlimited, this would be 32000 * 96 = 3072000 pixels wide. The longer side is brought
        // down to 4096 and the shorter follows in proportion, 16000 / 32000 * 4096 = 2048.
        QTest::newRow("one unit to the inch, kept within 4096") << 32000 << 16000 << 1 << QSize(4096, 2048);
    }
    void placeableHeader_scales() {
        QFETCH(int, right);
        QFETCH(int, bottom);
        QFETCH(int, inch);
        QFETCH(QSize, size);
        // The left half of the picture is red, whatever its units.
        const QByteArray data = Wmf()
                                    .window(0, 0, right, bottom)
                                    .noPen()
                                    .brush(qRgb(255, 0, 0))
                                    .rect(0, 0, right / 2, bottom)
                                    .end()
                                    .placeable(0, 0, right, bottom, inch);
        const WmfImage pic = WmfImage::fromData(data);
        QVERIFY(!pic.isNull());
        QCOMPARE(pic.defaultSize(), size);
        // The image size is the same for each row, so right / 2 lands at x = 100 whatever the
        // units. The samples at 95 and 105 sit on either side of that edge.
        const QImage img = pic.toImage(QSize(200, 100), Qt::white);
        QVERIFY(isRed(img.pixel(50, 50)));
        QVERIFY(isRed(img.pixel(95, 10)));
        QVERIFY(isWhite(img.pixel(105, 90)));
        QVERIFY(isWhite(img.pixel(190, 50)));
    }

    void paint_fitsTheTargetRectangle() {
        const WmfImage pic = WmfImage::fromData(redSquare());
        QImage img(300, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // Moved by 100 at unchanged scale, the square covers 120 to 160. The sample at (40, 40)
        // would be red if the offset were ignored.
        pic.paint(p, QRectF(100, 100, 100, 100));
        p.end();
        QVERIFY(isRed(img.pixel(140, 140)));
        QVERIFY(isWhite(img.pixel(40, 40)));
        QVERIFY(isWhite(img.pixel(250, 250)));
    }

    void paint_followsThePaintersTransform() {
        // Turned a quarter round clockwise about the centre, the square up
        // and left of the centre moves up and right of it.
        const WmfImage pic = WmfImage::fromData(redSquare());
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        // Painter calls apply to a point in reverse order: the centre is moved to the origin,
        // turned, then moved back. The square's centre (40, 40) becomes (-10, -10), then (10,
        // -10), and ends at (60, 40).
        p.translate(50, 50);
        p.rotate(90);
        p.translate(-50, -50);
        pic.paint(p, QRectF(0, 0, 100, 100));
        p.end();
        // The turned square covers x from 40 to 80 and y from 20 to 60, so this point is inside it
        // and (30, 30) is not.
        QVERIFY(isRed(img.pixel(70, 30)));
        QVERIFY(isWhite(img.pixel(30, 30)));
    }

    // A plain header has no frame, so the bounds come from the window records. The 200-unit window
    // is halved to 100 pixels, which puts the rectangle from 100 to 200 at pixels 0 to 50.
    void plainHeader_usesTheWindow() {
        const QByteArray data =
            Wmf().window(100, 100, 200, 200).noPen().brush(qRgb(255, 0, 0)).rect(100, 100, 200, 200).end().plain();
        const WmfImage pic = WmfImage::fromData(data);
        QVERIFY(!pic.isNull());
        QCOMPARE(pic.bounds(), QRectF(100, 100, 200, 200));
        const QImage img = pic.toImage(QSize(100, 100), Qt::white);
        QVERIFY(isRed(img.pixel(20, 20)));
        QVERIFY(isWhite(img.pixel(70, 70)));
    }

    void negativeWindowExtent_flipsTheYAxis() {
        // Logical y grows upwards: the square near y = 0 ends at the bottom.
        const Wmf body = Wmf().window(0, 100, 100, -100).noPen().brush(qRgb(255, 0, 0)).rect(0, 0, 100, 40).end();
        // The origin y is 100 and the extent -100, so y = 40 maps to (40 - 100) / -100 = 0.6 of
        // the height and y = 0 to the bottom edge. Red therefore fills rows 60 to 99 under both
        // kinds of header.
        for (const QByteArray &data : {body.placeable(0, 0, 100, 100, 96), body.plain()}) {
            const QImage img = WmfImage::fromData(data).toImage(QSize(100, 100), Qt::white);
            QVERIFY(isRed(img.pixel(50, 90)));
            QVERIFY(isWhite(img.pixel(50, 10)));
        }
    }

    void shapes_fillAsDrawn() {
        // An ellipse, and a two-ring polygon whose inner ring is a hole
        // under the alternate fill rule.
        Wmf w;
        w.window(0, 0, 200, 100).noPen().brush(qRgb(0, 0, 255));
        w.rec(0x0418, {100, 100, 0, 0}); // ellipse 0,0 - 100,100
        w.rec(0x0106, {1});
        // Two rings, then the point count of each, then all the points. Points are stored x before
        // y, unlike the reversed parameters of other records. The band between the rings is filled
        // at (120, 50), and (150, 50) lies in the hole.
        w.rec(0x0538, {2, 4, 4, 110, 10, 190, 10, 190, 90, 110, 90, 130, 30, 170, 30, 170, 70, 130, 70});
        const QImage img =
            WmfImage::fromData(w.end().placeable(0, 0, 200, 100, 96)).toImage(QSize(200, 100), Qt::white);
        QCOMPARE(QColor(img.pixel(50, 50)), QColor(Qt::blue));
        // Inside the ellipse's bounding box but outside its curve, so a filled box would fail
        // here.
        QVERIFY(isWhite(img.pixel(3, 3)));
        QCOMPARE(QColor(img.pixel(120, 50)), QColor(Qt::blue));
        QVERIFY(isWhite(img.pixel(150, 50)));
    }

    void linesAndPie() {
        Wmf w;
        w.window(0, 0, 200, 100);
        // Slots are given by hand in this test because a pen with a width has no helper. The
        // objects are created in the order 0, 1, 2.
        w.rec(0x02FA, {0, 10, 0, 0x00FF, 0}).rec(0x012D, {0}); // red pen 10 wide
        w.rec(0x0214, {10, 0}).rec(0x0213, {10, 100});         // move to (0,10), line to (100,10)
        w.rec(0x0325, {2, 10, 90, 90, 90});                    // polyline (10,90) - (90,90)
        w.rec(0x02FA, {5, 0, 0, 0, 0}).rec(0x012D, {1});       // no pen
        w.rec(0x02FC, {0, 0, 0x00FF, 0}).rec(0x012D, {2});     // blue brush
        // Pie in 100,0 - 200,100 from 3 o'clock round to 12 o'clock: the top right quarter.
        w.rec(0x081A, {0, 150, 50, 200, 100, 200, 0, 100});
        const QImage img =
            WmfImage::fromData(w.end().placeable(0, 0, 200, 100, 96)).toImage(QSize(200, 100), Qt::white);
        QVERIFY(isRed(img.pixel(50, 10)));
        QVERIFY(isRed(img.pixel(50, 90)));
        QVERIFY(isWhite(img.pixel(50, 50)));
        QCOMPARE(QColor(img.pixel(170, 30)), QColor(Qt::blue));
        // This point and the next are within the full ellipse but in the neighbouring quarters, so
        // they fail if the whole ellipse is filled or the arc runs the other way.
        QVERIFY(isWhite(img.pixel(130, 30)));
        QVERIFY(isWhite(img.pixel(170, 70)));
    }

    void objectTable_reusesTheLowestFreeSlot() {
        // After the pen, red and blue brushes take slots 1 and 2; once slot 1
        // is deleted the green brush takes it, so selecting 1 paints green.
        Wmf w;
        w.window(0, 0, 100, 100).rec(0x02FA, {5, 0, 0, 0, 0}).rec(0x012D, {0}); // pen in slot 0
        w.rec(0x02FC, {0, 0x00FF, 0, 0});                                       // red, slot 1
        w.rec(0x02FC, {0, 0x0000, 0x00FF, 0});                                  // blue, slot 2
        // Frees the red brush's slot. If new objects were simply added at the end, green would
        // take slot 3 and the later selection of 1 would not find it.
        w.rec(0x01F0, {1});
        w.rec(0x02FC, {0, 0xFF00, 0, 0}); // green, slot 1 again
        w.rec(0x012D, {1}).rect(0, 0, 100, 100);
        const QImage img = WmfImage::fromData(w.end().placeable(0, 0, 100, 100, 96)).toImage(QSize(50, 50), Qt::white);
        QCOMPARE(QColor(img.pixel(25, 25)), QColor(Qt::green));
    }

    void text_isDrawnAtItsPlace_data() {
        QTest::addColumn<bool>("extended");
        QTest::newRow("TextOut") << false;
        QTest::newRow("ExtTextOut") << true;
    }
    void text_isDrawnAtItsPlace() {
        QFETCH(bool, extended);
        Wmf w;
        w.window(0, 0, 200, 100);
        QByteArray face("Liberation Sans");
        // The face name field has a fixed length of 32 bytes, so the name is filled up with zeros.
        face.append(QByteArray(32 - face.size(), '\0'));
        // The negative height asks for a character height of 40 units, not a line height. 700 is
        // the weight, bold, which leaves plenty of ink to count.
        w.rec(0x02FB, {quint16(-40), 0, 0, 0, 700, 0, 0, 0, 0}, face).rec(0x012D, {0});
        w.rec(0x0209, {0, 0}); // black text
        w.rec(0x0102, {1});    // transparent background
        // The two records differ in layout: the extended one has its position first and the text
        // last, while the simple one has the length, the text and then y and x. The simple one's
        // position follows four text bytes, an even number, so no padding comes between.
        if (extended)
            w.rec(0x0A32, {10, 10, 4, 0}, "WWWW"); // y, x, length, options
        else
            w.rec(0x0521, {4}, QByteArray("WWWW") + QByteArray::fromHex("0a000a00"));
        const QImage img =
            WmfImage::fromData(w.end().placeable(0, 0, 200, 100, 96)).toImage(QSize(200, 100), Qt::white);
        // Top-left aligned at (10, 10): ink below and right of it only.
        QVERIFY(darkPixels(img, QRect(10, 10, 120, 40)) > 200);
        QCOMPARE(darkPixels(img, QRect(0, 60, 200, 40)), 0);
        QCOMPARE(darkPixels(img, QRect(0, 0, 200, 8)), 0);
    }

    void extTextOut_opaqueRectangleIsFilled() {
        Wmf w;
        w.window(0, 0, 100, 100);
        w.rec(0x0201, {0x00FF, 0});                    // red background colour
        // The rectangle has to be filled although the text length is zero, so an empty string is
        // no reason to skip this record.
        w.rec(0x0A32, {10, 10, 0, 2, 20, 20, 80, 80}); // no text, opaque rectangle 20,20 - 80,80
        const QImage img =
            WmfImage::fromData(w.end().placeable(0, 0, 100, 100, 96)).toImage(QSize(100, 100), Qt::white);
        QVERIFY(isRed(img.pixel(50, 50)));
        QVERIFY(isWhite(img.pixel(10, 50)));
    }

    void stretchDIBits_paintsTheBitmap() {
        Wmf w;
        w.window(0, 0, 100, 100);
        // rop, colour use, src h, src w, src y, src x, dest h, dest w, dest y, dest x
        w.rec(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 100, 100, 0, 0}, dib2x2());
        // A black background, unlike the white of the other tests, so that the white quarter of
        // the bitmap can be told from unpainted ground.
        const QImage img =
            WmfImage::fromData(w.end().placeable(0, 0, 100, 100, 96)).toImage(QSize(100, 100), Qt::black);
        // Each bitmap pixel covers 50 x 50 image pixels. The samples are near the corners, away
        // from the seams where smoothing could mix colours. Rows are stored bottom-up, so the
        // second stored row appears at the top.
        QCOMPARE(QColor(img.pixel(10, 10)), QColor(Qt::blue));
        QCOMPARE(QColor(img.pixel(90, 10)), QColor(Qt::white));
        QCOMPARE(QColor(img.pixel(10, 90)), QColor(Qt::red));
        QCOMPARE(QColor(img.pixel(90, 90)), QColor(Qt::green));
    }

    void truncatedAtEveryByte_neverFails() {
        const QByteArray full = redSquare();
        // The file is 22 + 18 + 86 = 126 bytes, so the rectangle is complete from 120 bytes on.
        // From there a cut or absent closing record must not lose the picture.
        const int rectangleEnds = full.size() - 6; // the end-of-file record is 6 bytes
        // Shorter cuts may give a null picture or one without the square; both are accepted. The
        // length is printed on failure to show which cut went wrong.
        for (int n = 0; n < full.size(); ++n) {
            const WmfImage pic = WmfImage::fromData(full.left(n));
            if (n >= rectangleEnds) {
                QVERIFY2(!pic.isNull(), qPrintable(QString::number(n)));
                QVERIFY(isRed(pic.toImage(QSize(100, 100), Qt::white).pixel(40, 40)));
            } else if (!pic.isNull()) {
                // Only the records read in full are drawn: no red yet.
                QVERIFY2(!isRed(pic.toImage(QSize(100, 100), Qt::white).pixel(40, 40)), qPrintable(QString::number(n)));
            }
        }
    }

    // The rows are raw bytes because rec() would work out a matching size. Each is placed after a
    // complete red square, which has to survive it.
    void damagedRecords_keepWhatCameBefore_data() {
        QTest::addColumn<QByteArray>("damage");
        const QByteArray tail = QByteArray::fromHex("0400000018041000"); // a short ellipse
        QTest::newRow("record of zero words") << QByteArray::fromHex("000000001b04");
        QTest::newRow("record of two words") << QByteArray::fromHex("020000001b04");
        QTest::newRow("record longer than the file") << QByteArray::fromHex("ffffff7f1b0401000100");
        QTest::newRow("record longer than the file by one word") << QByteArray::fromHex("070000001b04010001000100");
        QTest::newRow("polygon claiming 32767 points") << QByteArray::fromHex("060000002403ff7f00000000");
        QTest::newRow("polygon with a negative count") << QByteArray::fromHex("060000002403ffff00000000");
        QTest::newRow("polypolygon claiming 65535 rings") << QByteArray::fromHex("050000003805ffff0100");
        QTest::newRow("text claiming 32767 bytes") << QByteArray::fromHex("060000002105ff7f41410000");
        QTest::newRow("select of slot 65535") << QByteArray::fromHex("040000002d01ffff");
        QTest::newRow("delete of slot 65535") << QByteArray::fromHex("04000000f001ffff");
        QTest::newRow("window of zero extent") << QByteArray::fromHex("050000000c0200000000");
        QTest::newRow("restore of a state never saved") << QByteArray::fromHex("040000002701c0ff");
        QTest::newRow("unknown record") << QByteArray::fromHex("040000003412ffff") + tail;
        // The header claims 30000 * 30000 * 4 = 3600000000 bytes of pixels, more than a signed
        // 32-bit number holds, while the data ends after the header.
        QByteArray hugeBitmap;
        Wmf::put32(hugeBitmap, 40);
        Wmf::put32(hugeBitmap, 30000);
        Wmf::put32(hugeBitmap, 30000);
        Wmf::put16(hugeBitmap, 1);
        Wmf::put16(hugeBitmap, 32);
        hugeBitmap.append(QByteArray(24, '\0'));
        QByteArray bitmapRecord;
        // The record's own length is right, 3 + 11 + 20 = 34 words, so the record is read as whole
        // and the bitmap's dimensions are what has to be refused.
        Wmf::put32(bitmapRecord, quint32(3 + 11 + hugeBitmap.size() / 2));
        Wmf::put16(bitmapRecord, 0x0F43);
        for (int v : {0x0020, 0x00CC, 0, 100, 100, 0, 0, 100, 100, 0, 0})
            Wmf::put16(bitmapRecord, quint16(v));
        QTest::newRow("bitmap of 30000 x 30000 with no pixels") << bitmapRecord + hugeBitmap;
    }
    void damagedRecords_keepWhatCameBefore() {
        QFETCH(QByteArray, damage);
        Wmf w;
        w.window(0, 0, 100, 100).noPen().brush(qRgb(255, 0, 0)).rect(20, 20, 60, 60).raw(damage);
        // List elements are evaluated from left to right, and end() changes w. The first file
        // therefore stops straight after the damage, and the second has a closing record behind
        // it.
        for (const QByteArray &file : {w.placeable(0, 0, 100, 100, 96), w.end().placeable(0, 0, 100, 100, 96)}) {
            const WmfImage pic = WmfImage::fromData(file);
            QVERIFY(!pic.isNull());
            const QImage img = pic.toImage(QSize(100, 100), Qt::white);
            QVERIFY(isRed(img.pixel(40, 40)));
            // The damaged record must not paint over the rest of the frame either.
            QVERIFY(isWhite(img.pixel(90, 90)));
        }
    }

    void damagedHeader_givesNoPicture_data() {
        QTest::addColumn<QByteArray>("data");
        const Wmf body = Wmf().window(0, 0, 100, 100).noPen().brush(qRgb(255, 0, 0)).rect(20, 20, 60, 60).end();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("placeable key only") << QByteArray::fromHex("d7cdc69a");
        QTest::newRow("zero-sized frame") << body.placeable(0, 0, 0, 100, 96);
        QTest::newRow("zero units to the inch") << body.placeable(0, 0, 100, 100, 0);
        QByteArray badType = body.plain();
        // The first byte is the low byte of the file type, which plain() writes as 1. Byte 2,
        // changed below, is the low byte of the header size.
        badType[0] = 7;
        QTest::newRow("unknown file type") << badType;
        QByteArray badHeaderSize = body.plain();
        badHeaderSize[2] = 12;
        QTest::newRow("header size not nine words") << badHeaderSize;
        // A window alone does not make a picture: with no frame in the header, something has to be
        // drawn.
        QTest::newRow("plain file drawing nothing") << Wmf().window(0, 0, 100, 100).end().plain();
        QTest::newRow("text file") << QByteArray("This is not a picture at all, only words.");
    }
    // A null picture must still answer each call: a null image, an invalid size, and a paint that
    // returns without drawing.
    void damagedHeader_givesNoPicture() {
        QFETCH(QByteArray, data);
        const WmfImage pic = WmfImage::fromData(data);
        QVERIFY(pic.isNull());
        QVERIFY(pic.toImage(QSize(10, 10)).isNull());
        QCOMPARE(pic.defaultSize(), QSize());
        QImage img(10, 10, QImage::Format_RGB32);
        // Declared after the image so that it is destroyed first; a painter must not outlive the
        // device it paints on.
        QPainter p(&img);
        pic.paint(p, QRectF(0, 0, 10, 10)); // nothing to paint, no fault
    }

    void tooManyRecords_stopAtTheLimit() {
        // Two hundred and fifty thousand saved states after the red square:
        // the reader stops at its record limit, so the blue square after them
        // is not drawn, and the saved-state depth stays capped.
        Wmf w;
        w.window(0, 0, 100, 100).noPen().brush(qRgb(255, 0, 0)).rect(20, 20, 60, 60);
        QByteArray saves;
        // Each record is 6 bytes, so this adds 1500000 bytes. They are joined first and added to
        // the body in one go.
        for (int i = 0; i < 250000; ++i)
            saves.append(QByteArray::fromHex("030000001e00"));
        w.raw(saves).brush(qRgb(0, 0, 255)).rect(0, 0, 100, 100);
        // The object count is the largest the 16-bit header field can hold, so the reader also
        // meets an extreme table size here.
        const WmfImage pic = WmfImage::fromData(w.end().placeable(0, 0, 100, 100, 96, 65535));
        QVERIFY(!pic.isNull());
        const QImage img = pic.toImage(QSize(100, 100), Qt::white);
        QVERIFY(isRed(img.pixel(40, 40)));
        QVERIFY(isWhite(img.pixel(90, 90)));
    }

    void runawayWindow_drawsNothingUntilReset() {
        // Scaling the window down a hundred times by 1/32767 leaves nothing
        // drawable; a fresh extent brings the picture back.
        Wmf w;
        w.window(0, 0, 100, 100).noPen().brush(qRgb(0, 0, 255));
        // The extent would shrink to about 10 to the power -449, below the smallest double, so it
        // ends at zero and no longer gives a usable scale.
        for (int i = 0; i < 100; ++i)
            w.rec(0x0410, {32767, 1, 32767, 1}); // y den, y num, x den, x num
        w.rect(0, 0, 100, 100);
        // Sets a new extent without repeating the origin, which is still (0, 0). The later brush
        // must also take effect, so records are still followed while nothing can be drawn.
        w.rec(0x020C, {100, 100}).brush(qRgb(255, 0, 0)).rect(20, 20, 60, 60);
        const QImage img =
            WmfImage::fromData(w.end().placeable(0, 0, 100, 100, 96)).toImage(QSize(100, 100), Qt::white);
        QVERIFY(isRed(img.pixel(40, 40)));
        QVERIFY(isWhite(img.pixel(90, 90)));
    }

    void overdrawnPicture_stopsAtItsPaintBudget() {
        // Thousands of rectangles over the whole frame cost far more than
        // any real picture; painting stops and the late red square is not
        // reached.
        Wmf w;
        w.window(0, 0, 100, 100).noPen().brush(qRgb(0, 0, 255));
        for (int i = 0; i < 5000; ++i)
            w.rect(0, 0, 100, 100);
        w.brush(qRgb(255, 0, 0)).rect(20, 20, 60, 60);
        const QImage img =
            WmfImage::fromData(w.end().placeable(0, 0, 100, 100, 96)).toImage(QSize(100, 100), Qt::white);
        // Blue and not white: what was painted before the budget ran out is kept.
        QCOMPARE(QColor(img.pixel(40, 40)), QColor(Qt::blue));
    }

    void plainFileWithoutWindow_isFramedByWhatItDraws() {
        const QByteArray data = Wmf().noPen().brush(qRgb(255, 0, 0)).rect(50, 50, 150, 100).end().plain();
        const WmfImage pic = WmfImage::fromData(data);
        QVERIFY(!pic.isNull());
        // With neither a frame nor a window, the bounds are those of the rectangle, 150 - 50 = 100
        // by 100 - 50 = 50, and one unit counts as one pixel for the default size.
        QCOMPARE(pic.bounds(), QRectF(50, 50, 100, 50));
        QCOMPARE(pic.defaultSize(), QSize(100, 50));
        QVERIFY(isRed(pic.toImage(QSize(20, 10), Qt::white).pixel(10, 5)));
    }

    void shippedPictures_read() {
        // The folder is joined to the path as adjacent literals, so the build has to define the
        // macro as a quoted string.
        const QString images = QStringLiteral(TALLOWBY_SOURCE_DIR "/program/images");
        for (const QString name : {QStringLiteral("gb-006.wmf"), QStringLiteral("hunter-1.wmf")}) {
            const WmfImage pic = WmfImage::fromFile(images + QLatin1Char('/') + name);
            QVERIFY2(!pic.isNull(), qPrintable(name));
            QVERIFY(pic.defaultSize().width() >= 200);
            const QImage img = pic.toImage(QSize(120, 120), Qt::magenta);
            QVERIFY(!img.isNull());
            // The picture covers its frame: no background shows through.
            QVERIFY(QColor(img.pixel(60, 5)) != QColor(Qt::magenta));
            QVERIFY(QColor(img.pixel(60, 115)) != QColor(Qt::magenta));
        }
        QImageReader icon(images + QStringLiteral("/corvale.ico"));
        QCOMPARE(icon.imageCount(), 3);
        QList<int> sizes;
        for (int i = 0; i < icon.imageCount(); ++i) {
            // read() decodes the image the reader stands on, so each one has to be selected first.
            QVERIFY(icon.jumpToImage(i));
            sizes << icon.read().width();
        }
        // The order of the images inside the icon does not matter, only that the three sizes are
        // present.
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, QList<int>({16, 32, 48}));
        QVERIFY(WmfImage::fromFile(images + QStringLiteral("/missing.wmf")).isNull());
    }
};

QTEST_MAIN(TestWmf)
#include "tst_wmf.moc"
