#include "platform/AppInfo.h"
#include "shell/CommandLine.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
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

    static Run run(const QStringList &arguments, const QStringList &settings = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TALLOWBY_HOME"})
            env.remove(QString::fromLatin1(name));
        for (const QString &setting : settings)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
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
        QTest::newRow("--help") << QStringList{"--help"} << shell::usageText();
        QTest::newRow("-h") << QStringList{"-h"} << shell::usageText();
        QTest::newRow("--version") << QStringList{"--version"} << shell::versionText();
        QTest::newRow("-v") << QStringList{"-v"} << shell::versionText();
        QTest::newRow("after a Qt option") << QStringList{"-reverse", "--version"} << shell::versionText();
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
        const QString usage = shell::usageText();
        QVERIFY(usage.startsWith(QStringLiteral("Usage: tallowby")));
        QVERIFY(usage.contains(QStringLiteral("--help")));
        QVERIFY(usage.contains(QStringLiteral("--version")));
        QVERIFY(usage.contains(QStringLiteral("--quit-after-start")));
        QVERIFY(usage.endsWith(QLatin1Char('\n')));
    }

    // The manual page and --help name the same options and variables.
    void manualPageAgreesWithHelp() {
        QFile page(QStringLiteral(TALLOWBY_SOURCE_DIR "/packaging/tallowby.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        // roff writes a hyphen as \-.
        const QString manual = QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        const QRegularExpression word(QStringLiteral(R"((?<![\w-])(--?[a-z][a-z-]*|TALLOWBY_[A-Z]+|XDG_[A-Z_]+))"));
        const auto namesIn = [&word](const QString &text) {
            QStringList names;
            for (const QRegularExpressionMatch &m : word.globalMatch(text))
                names << m.captured(1);
            names.removeDuplicates();
            names.sort();
            return names;
        };
        const QString help = shell::usageText();
        QStringList inHelp = namesIn(help);
        QStringList inManual =
            namesIn(manual.section(QStringLiteral(".SH OPTIONS"), 1).section(QStringLiteral(".SH FILES"), 0, 0));
        QCOMPARE(inManual, inHelp);
        QVERIFY(manual.contains(QStringLiteral(".TH TALLOWBY 1 \"@DATE@\" \"Tallowby @VERSION@\"")));
    }

    // A first start stops at the owner window; this option closes it unsaved,
    // as a user may, and start-up goes on to the main window.
    void quitAfterStartOnAFirstStart() {
        // A program folder: the shipped files, the settings and an empty database.
        QTemporaryDir folder;
        const QString shipped = QStringLiteral(TALLOWBY_SOURCE_DIR "/program");
        QDirIterator it(shipped, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString target = folder.path() + it.next().mid(shipped.size());
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QVERIFY(QFile::copy(it.filePath(), target));
        }
        QProcess mkdb;
        mkdb.start(QStringLiteral(TALLOWBY_BINARY_DIR "/tallowby-mkdb"), {folder.path()});
        QVERIFY(mkdb.waitForFinished(60000));
        QCOMPARE(mkdb.exitCode(), 0);

        const Run r = run({QStringLiteral("--quit-after-start")}, {QStringLiteral("TALLOWBY_HOME=") + folder.path(),
                                                                   QStringLiteral("QT_QPA_PLATFORM=offscreen")});
        QVERIFY2(r.status == QProcess::NormalExit && r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out, QStringLiteral("Tallowby started.\n"));
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("error.log"))));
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
        QCOMPARE(shell::versionText(), QStringLiteral("Tallowby ") + m.captured(1) + QLatin1Char('\n'));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
