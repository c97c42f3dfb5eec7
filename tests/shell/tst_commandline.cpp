#include "platform/AppInfo.h"
#include "shell/CommandLine.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The built program answers --help and --version on a machine without a
// display: no X, no Wayland and no platform chosen for it.
class TestCommandLine : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        QString out, err;
    };

    static Run run(const QStringList &arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TALLOWBY_HOME"})
            env.remove(QString::fromLatin1(name));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TALLOWBY_BINARY_DIR "/tallowby"), arguments);
        Run r;
        if (!p.waitForFinished(60000))
            return r;
        r.exitCode = p.exitCode();
        r.status = p.exitStatus();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

private slots:
    void infoOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("printed");
        QTest::newRow("--help") << QStringList{"--help"} << app::usageText();
        QTest::newRow("-h") << QStringList{"-h"} << app::usageText();
        QTest::newRow("--version") << QStringList{"--version"} << app::versionText();
        QTest::newRow("-v") << QStringList{"-v"} << app::versionText();
        QTest::newRow("after a Qt option") << QStringList{"-reverse", "--version"} << app::versionText();
    }
    void infoOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, printed);
        const Run r = run(arguments);
        QVERIFY2(r.status == QProcess::NormalExit, qPrintable(r.err));
        QVERIFY2(r.exitCode == 0, qPrintable(QString::number(r.exitCode) + QLatin1Char(' ') + r.err));
        QCOMPARE(r.out, printed);
        QCOMPARE(r.err, QString());
    }

    void usageNamesTheOptions() {
        const QString usage = app::usageText();
        QVERIFY(usage.startsWith(QStringLiteral("Usage: tallowby")));
        QVERIFY(usage.contains(QStringLiteral("--help")));
        QVERIFY(usage.contains(QStringLiteral("--version")));
        QVERIFY(usage.endsWith(QLatin1Char('\n')));
    }

    // The version printed is the one the build declares, the one windows show.
    void versionIsTheProjectVersion() {
        QFile lists(QStringLiteral(TALLOWBY_SOURCE_DIR "/CMakeLists.txt"));
        QVERIFY(lists.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(R"(project\(Tallowby VERSION (\d+\.\d+\.\d+))"))
                .match(QString::fromUtf8(lists.readAll()));
        QVERIFY(m.hasMatch());
        QCOMPARE(AppInfo::version(), m.captured(1));
        QCOMPARE(app::versionText(), QStringLiteral("Tallowby ") + m.captured(1) + QLatin1Char('\n'));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
