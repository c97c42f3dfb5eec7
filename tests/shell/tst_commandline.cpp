/*
 * Runs the built tallowby program as a child process and checks its exit code, output and side
 * effects for command lines it answers, refuses or starts with. Expected texts come from calling
 * the shell functions directly, so the program's real output is compared with what the same code
 * returns in this process. Slots ending in _data fill the rows that the slot of the same name then
 * reads, once per row. Further tests run the packaging script from a temporary copy of the
 * installed layout, and compare the manual page and the declared version with what the code
 * prints.
 */
#include "desktop/AppInfo.h"
#include "shell/CommandLine.h"

#include <QDir>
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
        // These defaults describe a run that never finished, so a caller that checks for
        // NormalExit fails on them.
        int exitCode = -1;
        QProcess::ExitStatus status = QProcess::CrashExit;
        QString out, err;
    };

    // Each setting is NAME=value and is applied on top of the inherited environment.
    static Run run(const QStringList &arguments, const QStringList &settings = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removal comes before the settings are inserted, so nothing leaks in from the tester's
        // desktop, yet a test can still put one of these back, as the first-start test does with
        // the offscreen platform.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TALLOWBY_HOME"})
            env.remove(QString::fromLatin1(name));
        // The split is at the first equals sign only: TALLOWBY_HOME=/tmp/a=b gives the name
        // TALLOWBY_HOME and the value /tmp/a=b.
        for (const QString &setting : settings)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TALLOWBY_BINARY_DIR "/tallowby"), arguments);
        Run r;
        // False means the program did not start or was still running after 60 seconds. The
        // untouched defaults are then returned, with both texts empty.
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
        // Qt's -reverse takes no value, so the argument after it must still be read as an option.
        QTest::newRow("after a Qt option") << QStringList{"-reverse", "--version"} << shell::versionText();
    }
    void infoOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, printed);
        const Run r = run(arguments);
        // The status is checked first, because an exit code means something only after a normal
        // exit.
        QVERIFY2(r.status == QProcess::NormalExit, qPrintable(r.err));
        QVERIFY2(r.exitCode == 0, qPrintable(QString::number(r.exitCode) + QLatin1Char(' ') + r.err));
        QCOMPARE(r.out, printed);
        QCOMPARE(r.err, QString());
    }

    // An argument the program does not take is refused before anything
    // else: the usage on standard error, status 2, no display asked for.
    // Qt's own options (and the value after one) pass.
    void refusedArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown long option") << QStringList{"--bogus"} << "unknown option '--bogus'";
        QTest::newRow("unknown short option") << QStringList{"-x"} << "unknown option '-x'";
        QTest::newRow("a word") << QStringList{"hunters.csv"} << "unexpected argument 'hunters.csv'";
        QTest::newRow("after a known option")
            << QStringList{"--quit-after-start", "--bogus"} << "unknown option '--bogus'";
        // Here fusion belongs to -style, so it must not be reported as an unexpected word; the
        // first argument to be refused is --bogus.
        QTest::newRow("after a Qt option's value")
            << QStringList{"-style", "fusion", "--bogus"} << "unknown option '--bogus'";
        QTest::newRow("a Qt option's name with a value joined wrongly")
            << QStringList{"-platform=offscreen"} << "unknown option '-platform=offscreen'";
        // A refusal wins over --help even though --help alone would succeed, so the whole line has
        // to be examined before anything is answered.
        QTest::newRow("before --help") << QStringList{"--bogus", "--help"} << "unknown option '--bogus'";
        QTest::newRow("a Qt option without its value") << QStringList{"-style"} << "option '-style' needs a value";
        QTest::newRow("an option with one dash too many") << QStringList{"---help"} << "unknown option '---help'";
    }
    void refusedArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        QTemporaryDir home;
        // The temporary directory exists but the folder inside it does not, so finding it after
        // the run would show that the program had begun setting up before refusing.
        const Run r = run(arguments, {QStringLiteral("TALLOWBY_HOME=") + home.filePath(QStringLiteral("folder"))});
        QVERIFY2(r.status == QProcess::NormalExit, qPrintable(r.err));
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QString());
        // The whole error text is fixed: for -x it is "tallowby: unknown option '-x'", a blank
        // line, then the usage.
        QCOMPARE(r.err, QStringLiteral("tallowby: ") + reason + QStringLiteral("\n\n") + shell::usageText());
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("folder"))));
    }

    // Arguments the program takes are not refused (without a display a start
    // would fail, so only the decision is asked).
    void takenArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("--quit-after-start") << QStringList{"--quit-after-start"};
        QTest::newRow("Qt's with a value") << QStringList{"-style", "fusion", "--platform", "offscreen"};
        QTest::newRow("Qt's with a value joined") << QStringList{"-style=fusion", "--stylesheet=a.qss"};
        QTest::newRow("Qt's flags") << QStringList{"-reverse", "--widgetcount"};
        // The argument after -title is its value whatever it looks like, so the same --bogus that
        // is refused elsewhere passes here.
        QTest::newRow("a value that looks like an option") << QStringList{"-title", "--bogus"};
    }
    void takenArguments() {
        QFETCH(QStringList, arguments);
        // The byte arrays own the text that argv points into, so they must outlive both calls
        // below. The program name takes the first place, as in main, which makes the count 1 for
        // the row without arguments.
        std::vector<QByteArray> bytes{QByteArrayLiteral("tallowby")};
        for (const QString &a : arguments)
            bytes.push_back(a.toLocal8Bit());
        std::vector<const char *> argv;
        for (const QByteArray &b : bytes)
            argv.push_back(b.constData());
        // An empty reason means nothing was refused. The second check makes sure the arguments are
        // not taken as a request to print and leave.
        QCOMPARE(shell::refusedArgument(int(argv.size()), argv.data()), QString());
        QVERIFY(!shell::answerInfoOption(int(argv.size()), argv.data()));
    }

    // The package's command makes the user's program folder before it starts
    // the program, but not for a command line the program refuses or only
    // prints for. Run here from a copy that points at this build.
    void launcherMakesAFolderOnlyForAStart_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("folderMade");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << false;
        QTest::newRow("unknown after a start option") << QStringList{"--quit-after-start", "-x"} << 2 << false;
        QTest::newRow("unknown after a Qt option's value")
            << QStringList{"-platform", "offscreen", "--bogus"} << 2 << false;
        QTest::newRow("a Qt option without its value") << QStringList{"-style"} << 2 << false;
        QTest::newRow("a word") << QStringList{"notes.txt"} << 2 << false;
        QTest::newRow("version after a Qt option") << QStringList{"-reverse", "--version"} << 0 << false;
        QTest::newRow("help") << QStringList{"--help"} << 0 << false;
        // The one row that really starts the program. The word Tallowby is accepted only because
        // it is the value of --title, and the last option ends the run.
        QTest::newRow("a start with Qt's options")
            << QStringList{"-style", "fusion", "-reverse", "--title", "Tallowby", "--quit-after-start"} << 0 << true;
    }
    void launcherMakesAFolderOnlyForAStart() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(bool, folderMade);
        // The package's layout: the program in usr/lib/tallowby, the shipped
        // files in usr/share/tallowby.
        QTemporaryDir root;
        const QString lib = root.filePath(QStringLiteral("usr/lib/tallowby"));
        const QString shared = root.filePath(QStringLiteral("usr/share/tallowby"));
        QVERIFY(QDir().mkpath(lib));
        // Only the parent is made, because the link created below needs its own name to be free.
        QVERIFY(QDir().mkpath(QFileInfo(shared).absolutePath()));
        // QFile::copy carries the permissions over, so the copied programs stay executable.
        for (const char *name : {"tallowby", "libtallowby.so", "tallowby-mkdb"})
            QVERIFY(QFile::copy(QStringLiteral(TALLOWBY_BINARY_DIR "/") + QLatin1String(name),
                                lib + QLatin1Char('/') + QLatin1String(name)));
        QVERIFY(QFile::link(QStringLiteral(TALLOWBY_SOURCE_DIR "/program"), shared));
        QFile source(QStringLiteral(TALLOWBY_SOURCE_DIR "/packaging/tallowby"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(source.readAll());
        // Replacing text that is absent does nothing and reports nothing, so both lines are
        // required first. Otherwise the launcher would go on using the installed paths.
        for (const QString &line :
             {QStringLiteral("\nlib=/usr/lib/tallowby\n"), QStringLiteral("\nshared=/usr/share/tallowby\n")})
            QVERIFY2(text.contains(line), qPrintable(line));
        // The newlines make the match cover a whole line, and putting them back lets the second
        // replacement match even if the two lines are adjacent. The single quotes keep a path with
        // spaces in one piece for the shell.
        text.replace(QStringLiteral("\nlib=/usr/lib/tallowby\n"), QStringLiteral("\nlib='%1'\n").arg(lib));
        text.replace(QStringLiteral("\nshared=/usr/share/tallowby\n"), QStringLiteral("\nshared='%1'\n").arg(shared));
        const QString launcher = root.filePath(QStringLiteral("tallowby"));
        QFile copy(launcher);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(text.toUtf8());
        // Closing writes out the buffered text before sh reads the script.
        copy.close();

        // Unlike in run(), this environment starts empty, so no TALLOWBY_HOME or XDG variable of
        // the tester can move the folder away from the one expected under HOME.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // Only the start needs a platform; the other rows must get by without one.
        if (folderMade)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        // Handing the script to sh means the copy needs no execute permission.
        p.start(QStringLiteral("sh"), QStringList{launcher} + arguments);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(err));
        QVERIFY2(p.exitCode() == exitCode, qPrintable(QString::number(p.exitCode()) + QLatin1Char(' ') + err));
        // The test never creates the home directory, so anything found here was made by the run.
        const QString folder = root.filePath(QStringLiteral("home/.local/share/tallowby"));
        QCOMPARE(QFileInfo::exists(folder), folderMade);
        if (exitCode == 2)
            QVERIFY2(err.startsWith(QStringLiteral("tallowby: ")) && err.endsWith(shell::usageText()), qPrintable(err));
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
        // The look-behind stops a match inside a word: --quit-after-start is taken once as a
        // whole, and the hyphen in a word such as start-up yields nothing.
        const QRegularExpression word(QStringLiteral(R"((?<![\w-])(--?[a-z][a-z-]*|TALLOWBY_[A-Z]+|XDG_[A-Z_]+))"));
        const auto namesIn = [&word](const QString &text) {
            QStringList names;
            for (const QRegularExpressionMatch &m : word.globalMatch(text))
                names << m.captured(1);
            // Order and repetition may differ between the two texts, so only the set of names is
            // compared.
            names.removeDuplicates();
            names.sort();
            return names;
        };
        const QString help = shell::usageText();
        QStringList inHelp = namesIn(help);
        // Only the text from the OPTIONS heading up to FILES counts, so names mentioned elsewhere
        // in the page cannot hide a missing entry.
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
            // Cutting off the source prefix leaves the path below it, with its leading slash, so
            // subfolders are reproduced. QFile::copy does not create directories, hence the mkpath
            // before it.
            const QString target = folder.path() + it.next().mid(shipped.size());
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QVERIFY(QFile::copy(it.filePath(), target));
        }
        QProcess mkdb;
        // The database has to be in place before the program starts on this folder, and a failure
        // to make it is reported here instead of as a failed start.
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
        // For a line beginning project(Tallowby VERSION 1.2.3 the capture is 1.2.3, and the
        // printed text must be "Tallowby 1.2.3" with a newline.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(R"(project\(Tallowby VERSION (\d+\.\d+\.\d+))"))
                .match(QString::fromUtf8(lists.readAll()));
        QVERIFY(m.hasMatch());
        QCOMPARE(AppInfo::version(), m.captured(1));
        QCOMPARE(shell::versionText(), QStringLiteral("Tallowby ") + m.captured(1) + QLatin1Char('\n'));
    }
};

// The guiless main creates no GUI application, so the test itself also runs without a display. The
// moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
