// The memory a preview keeps of the rows a file refuses: a hunters file whose
// every row is refused (no last name, a first name too long), previewed as
// the import window previews it; then Save Refused Rows, which reads the file
// again. The rise must not grow with the number of refused rows.
//
// Run: ./bench_importrefused [rows ...]   (default: 30360 303600)

#include "BenchKit.h"
#include "TestProgram.h"
#include "imports/ImportWork.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString writeRefused(const QString &path, int rows) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray bytes = "FName,LName,Add1,City,State,Notes\r\n";
    for (int i = 0; i < rows; ++i) {
        bytes += "Hunter number " + QByteArray::number(i) + " with a first name far too long,,";
        bytes += QByteArray::number(i) + " Cedar Ridge Road,Bozeman,MT,Met at the range in the autumn\r\n";
        if (bytes.size() > (1 << 20)) {
            file.write(bytes);
            bytes.clear();
        }
    }
    file.write(bytes);
    return path;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::vector<int> sizes = argc > 1 ? bench::scales(argc, argv) : std::vector<int>{30360, 303600};
    std::printf("Refused rows kept by the import's preview\n");
    std::vector<double> rises;
    for (const int size : sizes) {
        TestProgram program;
        const QString path = writeRefused(program.file(QStringLiteral("/hunters.csv")), size);
        using namespace shell::importing;
        Plan plan;
        plan.kind = kindByKey(QStringLiteral("hunters"));
        plan.path = path;
        plan.headings = readHead(path).headings;
        const Mapping m = matchColumns(*plan.kind, plan.headings);
        plan.targetOfColumn = m.targetOfColumn;
        plan.ownExport = m.ownExport;
        plan.locale = QLocale();
        const Holdings held = readHoldings(*plan.kind);

        const double before = bench::residentMb();
        bench::resetPeak();
        Preview p;
        const double ms = bench::msOf([&] { p = preview(plan, held); });
        const double held_ = bench::residentMb() - before, peak = bench::peakMb() - before;
        std::printf("\n%d rows, %.1f MB file: %lld refused, %lld kept\n", size,
                    double(QFileInfo(path).size()) / (1024.0 * 1024.0), p.refusedRows, qint64(p.refused.size()));
        std::printf("  %-44s %8.2f ms\n", "preview", ms);
        std::printf("  %-44s %8.2f MB\n", "resident rise holding the preview", held_);
        std::printf("  %-44s %8.2f MB\n", "peak resident rise during the preview", peak);
        bench::printValue("import_refused_memory_" + std::to_string(size), bench::Stats{held_, held_, held_}, 16.0,
                          "MB");
        rises.push_back(held_);

        bench::resetPeak();
        const double saveBefore = bench::residentMb();
        qint64 written = 0;
        const double saveMs =
            bench::msOf([&] { written = saveRefused(plan, program.file(QStringLiteral("/refused.csv"))); });
        std::printf("  %-44s %8.2f ms (%lld rows)\n", "Save Refused Rows", saveMs, written);
        std::printf("  %-44s %8.2f MB\n", "peak resident rise while saving", bench::peakMb() - saveBefore);
    }
    if (rises.size() > 1) {
        const double grows = rises.back() - rises.front();
        std::printf("\n  %-44s %8.2f MB (%d rows against %d)\n", "the preview's memory grows with refusals by", grows,
                    sizes.back(), sizes.front());
        bench::printValue("import_refused_memory_growth", bench::Stats{grows, grows, grows}, 4.0, "MB");
    }
    return 0;
}
