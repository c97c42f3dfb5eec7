// The store against plain SQLCipher on logbook-like data (see BenchKit.h):
// GetKills reading every field of every row, a fresh instance with the first
// read a window makes, opening the file, and the key derivations a process
// makes. Run: bench_store [rows ...] (default 1000 10000 100000 kills).

#include "BenchKit.h"
#include "store/CipherKey.h"
#include "store/ReadQuery.h"
#include "store/TableChecks.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString Password = QStringLiteral("qx5283");

// Every field of every row as a value, as a window filling a list reads it.
long long readEveryField() {
    DataStore store;
    RowSetPtr rows = store.GetKills();
    const int columns = int(rows->fieldNames().size());
    long long sink = 0;
    if (!rows->isEmpty())
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            for (int c = 0; c < columns; ++c)
                sink += rows->value(c).isValid() ? 1 : 0;
    return sink;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    std::printf("timer: %s; figures are min / median / max\n", bench::TimerName);
    for (const int kills : bench::scales(argc, argv)) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hunter.mdb"));
        DataStore::createDatabase(path, Password);
        const int hunters = std::max(50, kills / 20);
        const double filled = bench::msOf([&] { bench::fill(path, Password, hunters, kills, hunters / 2); });
        std::printf("\n== %d kills, %d hunters (file %.1f MB, filled in %.0f ms)\n", kills, hunters,
                    QFileInfo(path).size() / 1048576.0, filled);

        // Opening: the key, the schema and the header (the whole-file check runs later).
        std::vector<double> opens, checks;
        for (int i = 0; i < 5; ++i) {
            DataStore::closeShared();
            DataStore::configure(path, Password);
            opens.push_back(bench::msOf([] { DataStore::open(); }));
            checks.push_back(bench::msOf([] { (void)store::checkWholeFile(); }));
        }
        const bench::Stats open = bench::statsOf(opens), check = bench::statsOf(checks);
        std::printf("  %-44s %8.2f / %8.2f / %8.2f ms (goal < 400 ms, flat in the file's size)\n",
                    "DataStore::open (key derived once before)", open.min, open.median, open.max);
        std::printf("  %-44s %8.2f / %8.2f / %8.2f ms (after the main window shows)\n", "whole-file check", check.min,
                    check.median, check.max);
        bench::printValue("store_open_" + std::to_string(kills), open, 400, "ms");
        bench::printValue("whole_file_check_" + std::to_string(kills), check, 0, "ms");

        bench::RawReader raw(path, Password);
        long long sink = 0;
        const bench::Paired read =
            bench::pairs([&] { sink += readEveryField(); }, [&] { sink += raw.readAll("SELECT * FROM tblKills;"); });
        bench::printRatio("getkills_every_field_" + std::to_string(kills), read, 1.2,
                          "GetKills, every field of every row", "raw SQLCipher read, every field");

        // The memory a read of every kill holds, and whether it goes again.
        const double before = bench::MemoryStep().before();
        double during = 0;
        {
            DataStore store;
            RowSetPtr rows = store.GetKills();
            during = bench::residentMb();
        }
        const double after = bench::residentMb();
        std::printf("  resident size before / holding GetKills / after: %.1f / %.1f / %.1f MB\n", before, during,
                    after);
        bench::printMemory("getkills_memory_" + std::to_string(kills), during - before, 0);

        if (sink == 42)
            std::puts("");
    }

    // A window's load: a fresh instance and its first read, against the same
    // statement run through the C API.
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hunter.mdb"));
        const int firstDerivation = store::cipher::derivations();
        DataStore::createDatabase(path, Password);
        bench::fill(path, Password, 200, 2000, 100);
        DataStore::closeShared();
        DataStore::configure(path, Password);
        DataStore::open();
        bench::RawReader raw(path, Password);
        std::vector<double> window, floor;
        for (int i = 0; i < 200; ++i) {
            window.push_back(bench::msOf([] {
                auto s = std::make_unique<DataStore>();
                RowSetPtr id = s->GetNewKillID();
                (void)id->value(0);
            }));
            floor.push_back(
                bench::msOf([&] { raw.readAll("SELECT Value AS NewKillID FROM tblCounters WHERE Name = 'Kill';"); }));
        }
        const bench::Stats w = bench::statsOf(window), f = bench::statsOf(floor);
        std::printf("\n  %-44s %8.3f / %8.3f / %8.3f ms (goal < 1 ms)\n", "fresh DataStore + GetNewKillID", w.min,
                    w.median, w.max);
        std::printf("  %-44s %8.3f / %8.3f / %8.3f ms\n", "raw prepare, step, finalize", f.min, f.median, f.max);
        bench::printValue("fresh_instance_first_read", w, 1, "ms");

        // Key derivations in a fresh process's life: open, a window's read, a
        // report's read, a failed report read and the next, the whole-file check.
        DataStore::closeShared();
        DataStore::configure(path, Password);
        DataStore::open();
        DataStore().GetHunters();
        store::readQuery("SELECT * FROM tblKills");
        try {
            store::readQuery("SELECT * FROM no_such_table");
        } catch (const AppError &) {
        }
        store::readQuery("SELECT * FROM tblHunters");
        (void)store::checkWholeFile();
        const double n = store::cipher::derivations() - firstDerivation;
        std::printf("  key derivations for one file in this process (made, filled, opened twice, window read,\n"
                    "  report reads with a failure between, whole-file check): %.0f (goal 1)\n",
                    n);
        bench::printValue("key_derivations", bench::Stats{n, n, n}, 1, "count");
    }
    DataStore::closeShared();
    return 0;
}
