// libFuzzer target for the metafile reader: any bytes must give a null or a
// drawable picture, quickly and without a fault. Built by scripts/fuzz.sh.
#include "formats/WmfImage.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Text needs the font database, which needs a gui application.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_wmf";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const WmfImage picture = WmfImage::fromData(bytes);
    if (picture.isNull())
        return 0;
    (void)picture.bounds();
    (void)picture.defaultSize();
    const QImage image = picture.toImage(QSize(64, 48), Qt::white);
    if (image.isNull())
        abort(); // a picture that parsed must paint
    return 0;
}
