// The benchmarks' memory figures: a step's rise is measured from a baseline
// taken just before it, and a figure that cannot be true stops the benchmark
// instead of being printed.

#include "../../bench/BenchKit.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <vector>

namespace {
constexpr const char *PrintVariable = "TALLOWBY_TEST_PRINT_MEMORY";

// Memory the heap keeps after it was freed: many small blocks (never handed
// back on their own) freed, all but the last, which holds the rest in place.
struct FreedButKept {
    explicit FreedButKept(std::size_t mb) {
        std::vector<char *> blocks;
        for (std::size_t i = 0; i < mb * 256; ++i) {
            char *block = static_cast<char *>(std::malloc(4000));
            std::memset(block, int(i), 4000);
            blocks.push_back(block);
        }
        m_last = blocks.back();
        blocks.pop_back();
        for (char *block : blocks)
            std::free(block);
    }
    ~FreedButKept() { std::free(m_last); }
    char *m_last = nullptr;
};

// The step measured: what the program does when a grid opens (it may hand
// the heap's free memory back), and 20 MB that it holds.
struct Step {
    std::vector<char> held;
    void run() {
        malloc_trim(0);
        held.assign(20u * 1024 * 1024, 'x');
    }
};
} // namespace

class tst_benchkit : public QObject {
    Q_OBJECT

private slots:
    void plausibleGrowth_data() {
        QTest::addColumn<double>("mb");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("nothing") << 0.0 << true;
        QTest::newRow("a grid's rise") << 46.2 << true;
        QTest::newRow("a few pages handed back") << -1.9 << true;
        QTest::newRow("more than the noise") << -2.1 << false;
        QTest::newRow("a logbook's heap in the baseline") << -805.8 << false;
        QTest::newRow("not a number") << std::nan("") << false;
        QTest::newRow("infinite") << HUGE_VAL << false;
    }
    void plausibleGrowth() {
        QFETCH(double, mb);
        QFETCH(bool, plausible);
        QCOMPARE(bench::plausibleGrowth(mb), plausible);
    }

    // Memory that earlier work freed and the heap kept is not counted in the
    // baseline, so the step's rise is what it holds, not the heap handed back.
    void baselineJustBeforeTheStep() {
        FreedButKept earlier(200);
        // Taken the old way, the same step seems to shrink the process.
        {
            const double before = bench::residentMb();
            Step step;
            step.run();
            QVERIFY2(!bench::plausibleGrowth(bench::residentMb() - before),
                     qPrintable(QString::number(bench::residentMb() - before)));
        }
        FreedButKept again(200);
        const bench::MemoryStep memory;
        Step step;
        step.run();
        const double grown = memory.grown();
        QVERIFY2(grown > 15 && grown < 30, qPrintable(QString::number(grown)));
        QVERIFY2(memory.peakGrown() >= grown - 1, qPrintable(QString::number(memory.peakGrown())));
    }

    // A figure that cannot be true ends the benchmark (exit status 3) saying
    // why, and no value line is printed; a true one is printed.
    void printMemory_data() {
        QTest::addColumn<QString>("mb");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::newRow("true") << "46.25" << 0
                              << "value grid_memory median=46.250 min=46.250 max=46.250 goal=40.00 unit=MB\n";
        QTest::newRow("cannot be") << "-805.8" << 3 << "";
    }
    void printMemory() {
        QFETCH(QString, mb);
        QFETCH(int, code);
        QFETCH(QString, out);
        QProcess self;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(PrintVariable), mb);
        self.setProcessEnvironment(env);
        self.start(QCoreApplication::applicationFilePath(), QStringList{});
        QVERIFY(self.waitForFinished(30000));
        QCOMPARE(self.exitStatus(), QProcess::NormalExit);
        QCOMPARE(self.exitCode(), code);
        QCOMPARE(QString::fromLocal8Bit(self.readAllStandardOutput()), out);
        const QString err = QString::fromLocal8Bit(self.readAllStandardError());
        if (code)
            QCOMPARE(err, QStringLiteral("bench: grid_memory = -805.8 MB cannot be true: a step cannot shrink the "
                                         "process it runs in by more than 2 MB; its baseline was not taken just "
                                         "before it\n"));
    }
};

int main(int argc, char *argv[]) {
    // Run again by printMemory(): prints one figure the benchmarks' way.
    if (qEnvironmentVariableIsSet(PrintVariable)) {
        bench::printMemory("grid_memory", qEnvironmentVariable(PrintVariable).toDouble(), 40);
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_benchkit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_benchkit.moc"
