#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// What the set-up tells a new user holds on this machine.
class TestSetup : public QObject {
    Q_OBJECT

    static QString source(const QString &relative) {
        QFile f(QStringLiteral(TALLOWBY_SOURCE_DIR "/") + relative);
        if (!f.open(QIODevice::ReadOnly))
            qWarning("cannot read %s", qPrintable(relative));
        return QString::fromUtf8(f.readAll());
    }

    struct Ran {
        int code = -1;
        QString out, err;
    };

    // Runs `script` in bash after sourcing scripts/common.sh (which only
    // defines things), with `settings` (NAME=value) in its environment.
    static Ran withCommon(const QString &script, const QStringList &settings = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("JOBS"));
        for (const QString &setting : settings)
            env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        QProcess bash;
        bash.setProcessEnvironment(env);
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"), QStringLiteral("source \"$0/scripts/common.sh\"\n") + script,
                    QStringLiteral(TALLOWBY_SOURCE_DIR)});
        Ran r;
        if (!bash.waitForFinished(60000))
            return r;
        r.code = bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1;
        r.out = QString::fromLocal8Bit(bash.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(bash.readAllStandardError());
        return r;
    }

private slots:
    // As many compile jobs as cores, and as fit in memory at 1.5 GB each;
    // at least one.
    void buildJobs_data() {
        QTest::addColumn<int>("cores");
        QTest::addColumn<qint64>("availableKb");
        QTest::addColumn<int>("jobs");
        const qint64 gb = 1024 * 1024;
        QTest::newRow("15 cores, 23 GB: the cores") << 15 << 23 * gb << 15;
        QTest::newRow("15 cores, 21 GB: the memory") << 15 << 21 * gb << 14;
        QTest::newRow("just 1.5 GB") << 8 << gb * 3 / 2 << 1;
        QTest::newRow("just under 3 GB") << 8 << 3 * gb - 1 << 1;
        QTest::newRow("3 GB") << 8 << 3 * gb << 2;
        QTest::newRow("little memory: still one") << 4 << qint64(500000) << 1;
        QTest::newRow("one core, much memory") << 1 << 64 * gb << 1;
    }
    void buildJobs() {
        QFETCH(int, cores);
        QFETCH(qint64, availableKb);
        QFETCH(int, jobs);
        const Ran r = withCommon(QStringLiteral("build_jobs_for %1 %2").arg(cores).arg(availableKb));
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString::number(jobs) + QLatin1Char('\n'));
    }

    // Without JOBS the build and the tests take what this machine allows;
    // JOBS sets both, and a JOBS that is no number stops the script.
    void jobsHereAndJobsOverride() {
        Ran r = withCommon(QStringLiteral("echo \"$BUILD_JOBS $TEST_JOBS $(cores_here) $(available_kb_here)\""));
        QCOMPARE(r.code, 0);
        const QStringList here = r.out.trimmed().split(QLatin1Char(' '));
        QCOMPARE(here.size(), 4);
        QCOMPARE(here.at(1), here.at(2));
        QVERIFY2(here.at(2).toInt() >= 1, qPrintable(r.out));
        QVERIFY(here.at(3).toLongLong() > 0);
        const int expected = std::clamp(int(here.at(3).toLongLong() / 1572864), 1, here.at(2).toInt());
        QCOMPARE(here.at(0).toInt(), expected);

        r = withCommon(QStringLiteral("echo \"$BUILD_JOBS $TEST_JOBS\""), {QStringLiteral("JOBS=3")});
        QCOMPARE(r.out, QStringLiteral("3 3\n"));
        for (const char *bad : {"x", "0", "-2", "4 "}) {
            r = withCommon(QStringLiteral("echo reached"), {QStringLiteral("JOBS=") + QLatin1String(bad)});
            QCOMPARE(r.code, 2);
            QCOMPARE(r.out, QString());
            QVERIFY2(r.err.contains(QStringLiteral("JOBS must be a whole number")), qPrintable(r.err));
        }
    }

    // apt-get waits for a package manager that holds its lock (dpkg's through
    // its own option, the package lists' by trying again) and fails at once
    // for anything else.
    void aptWaitsForTheLock_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("lockedTries");
        QTest::addColumn<QString>("otherError");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("tries");
        QTest::newRow("install, free") << "install -y x" << 0 << "" << 0 << 1;
        QTest::newRow("update, lists locked twice") << "update -q" << 2 << "" << 0 << 3;
        QTest::newRow("update, another failure") << "update -q" << 0 << "E: Some index files failed" << 100 << 1;
        QTest::newRow("locked for good: gives up") << "update -q" << 1000 << "" << 100 << 121;
    }
    void aptWaitsForTheLock() {
        QFETCH(QString, command);
        QFETCH(int, lockedTries);
        QFETCH(QString, otherError);
        QFETCH(int, code);
        QFETCH(int, tries);
        QTemporaryDir dir;
        const QString calls = dir.filePath(QStringLiteral("calls"));
        // as_root and sleep stand in: apt-get's answers, and no waiting.
        const Ran r = withCommon(
            QStringLiteral("as_root() { echo \"$*\" >>'%1'; n=$(wc -l <'%1')\n"
                           "  if [ \"$n\" -le %2 ]; then echo 'E: Could not get lock /var/lib/apt/lists/lock' >&2; "
                           "return 100; fi\n"
                           "  if [ -n '%3' ]; then echo '%3' >&2; return 100; fi; }\n"
                           "sleep() { :; }\n"
                           "status=0; apt_get %4 || status=$?; echo \"status $status\"")
                .arg(calls)
                .arg(lockedTries)
                .arg(otherError, command));
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.endsWith(QStringLiteral("status %1\n").arg(code)), qPrintable(r.out));
        QFile file(calls);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList made = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(made.size(), tries);
        for (const QString &call : made)
            QCOMPARE(call, QStringLiteral("apt-get -o DPkg::Lock::Timeout=600 ") + command);
        QCOMPARE(r.out.contains(QStringLiteral("==> Waiting for another package manager to finish")), lockedTries > 0);
        if (!otherError.isEmpty())
            QCOMPARE(r.err, otherError + QLatin1Char('\n'));
    }

    // A step shows its headings and nothing else; all it said is in the log.
    // A failing step shows its whole output but the build's progress lines,
    // names the log and ends the script with its status.
    void quietSteps_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("shownOnError");
        const QString noise = QStringLiteral("echo '[1/290] Building CXX object a.o'; echo 'This plugin does not "
                                             "support propagateSizeHints()' >&2; say 'Inner heading'; ");
        QTest::newRow("passes") << noise + QStringLiteral("echo done") << 0
                                << QStringLiteral("==> Step\n==> Inner heading\n==> next\n") << QString();
        QTest::newRow("fails")
            << noise + QStringLiteral("echo 'error: a.cpp:3: bad' >&2; exit 3") << 3
            << QStringLiteral("==> Step\n==> Inner heading\n")
            << QStringLiteral("==> Failed (exit status 3): Step\nThis plugin does not support propagateSizeHints()\n"
                              "==> Inner heading\nerror: a.cpp:3: bad\n==> The full log: LOG\n");
        QTest::newRow("a command inside fails")
            << QStringLiteral("false; echo 'went on'") << 1 << QStringLiteral("==> Step\n")
            << QStringLiteral("==> Failed (exit status 1): Step\n"
                              "==> The full log: LOG\n");
    }
    void quietSteps() {
        QFETCH(QString, step);
        QFETCH(int, code);
        QFETCH(QString, shown);
        QFETCH(QString, shownOnError);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("test.log"));
        const Ran r = withCommon(QStringLiteral("step() { %1; }\nquietly Step step\nsay next").arg(step),
                                 {QStringLiteral("TALLOWBY_LOG=") + log});
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, shown);
        QCOMPARE(r.err, QString(shownOnError).replace(QStringLiteral("LOG"), log));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(file.readAll());
        QVERIFY2(logged.contains(QStringLiteral("==> Inner heading")) == step.contains(QStringLiteral("Inner")),
                 qPrintable(logged));
        QVERIFY(!logged.contains(QStringLiteral("went on")));
        if (step.contains(QStringLiteral("[1/290]")))
            QVERIFY(logged.contains(QStringLiteral("[1/290] Building CXX object a.o\n")));
    }

    // scripts/bench.sh finds the benchmarks where the README's commands
    // build them, or fails naming where it looked; it never ends well
    // having run nothing.
    void benchFindsTheBenchmarks_data() {
        QTest::addColumn<QStringList>("built"); // folders holding a benchmark
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("ranFrom"); // empty: none ran
        QTest::newRow("after scripts/test.sh") << QStringList{"build-release"} << QStringList{} << 0 << "build-release";
        QTest::newRow("a developer's build") << QStringList{"build"} << QStringList{} << 0 << "build";
        QTest::newRow("both: the release build")
            << QStringList{"build", "build-release"} << QStringList{} << 0 << "build-release";
        QTest::newRow("rows only") << QStringList{"build-release"} << QStringList{"500"} << 0 << "build-release";
        QTest::newRow("a folder named") << QStringList{"mine"} << QStringList{"DIR/mine", "500"} << 0 << "mine";
        QTest::newRow("none built") << QStringList{} << QStringList{} << 1 << "";
        QTest::newRow("the folder named holds none")
            << QStringList{"build-release"} << QStringList{"DIR/build"} << 1 << "";
    }
    void benchFindsTheBenchmarks() {
        QFETCH(QStringList, built);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, ranFrom);
        // A checkout of the script alone, with fake benchmarks that say where
        // they are and what they were given.
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("scripts"))));
        QVERIFY(QFile::copy(QStringLiteral(TALLOWBY_SOURCE_DIR "/scripts/bench.sh"),
                            dir.filePath(QStringLiteral("scripts/bench.sh"))));
        for (const QString &folder : built) {
            QVERIFY(QDir().mkpath(dir.filePath(folder)));
            QFile fake(dir.filePath(folder + QStringLiteral("/bench_fake")));
            QVERIFY(fake.open(QIODevice::WriteOnly));
            fake.write("#!/bin/sh\necho \"ran in $(basename \"$(dirname \"$0\")\") with $*\"\n");
            fake.close();
            QVERIFY(fake.setPermissions(fake.permissions() | QFileDevice::ExeOwner));
        }
        QStringList args{dir.filePath(QStringLiteral("scripts/bench.sh"))};
        for (const QString &a : arguments)
            args << QString(a).replace(QStringLiteral("DIR"), dir.path());
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TALLOWBY_BUILD"));
        env.remove(QStringLiteral("TALLOWBY_BENCH_MILLION"));
        bash.setProcessEnvironment(env);
        bash.start(QStringLiteral("bash"), args);
        QVERIFY(bash.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(bash.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(bash.readAllStandardError());
        QCOMPARE(bash.exitCode(), code);
        if (ranFrom.isEmpty()) {
            QVERIFY2(!out.contains(QStringLiteral("ran in")), qPrintable(out));
            QVERIFY2(err.startsWith(QStringLiteral("bench.sh: no benchmarks (bench_*) in ")), qPrintable(err));
            if (arguments.isEmpty()) {
                QVERIFY2(err.contains(dir.filePath(QStringLiteral("build-release"))), qPrintable(err));
                QVERIFY2(err.contains(dir.filePath(QStringLiteral("build"))), qPrintable(err));
            }
        } else {
            const QString rows = arguments.isEmpty() ? QString() : arguments.constLast();
            QVERIFY2(out.contains(QStringLiteral("### bench_fake\nran in %1 with %2\n")
                                      .arg(ranFrom, rows.startsWith(QStringLiteral("DIR")) ? QString() : rows)),
                     qPrintable(out + err));
        }
    }

    // ctest's result: the summary line CI reads and, for a failed test, its
    // whole output; not the lines of tests that started or passed.
    void testResult_data() {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        const QString passing = QStringLiteral("Internal ctest changing into directory: /b\nTest project /b\n      "
                                               "Start  1: tst_a\n      Start  2: tst_b\n"
                                               "1/2 Test  #1: tst_a ......................   Passed    0.52 sec\n"
                                               "2/2 Test  #2: tst_b ......................   Passed   10.01 sec\n");
        QTest::newRow("all pass") << passing + QStringLiteral("\n100% tests passed, 0 tests failed out of 2\n\n"
                                                              "Total Test time (real) =  10.53 sec\n")
                                  << 0
                                  << QStringLiteral("\n100% tests passed, 0 tests failed out of 2\n\n"
                                                    "Total Test time (real) =  10.53 sec\n");
        const QString failed = QStringLiteral("      Start  3: tst_c\n"
                                              "3/3 Test  #3: tst_c ......................***Failed    0.10 sec\n"
                                              "FAIL!  : Tst::one() Compared values are not the same\n"
                                              "   Loc: [tst_c.cpp(12)]\n"
                                              "\n67% tests passed, 1 tests failed out of 3\n\n"
                                              "The following tests FAILED:\n\t  3 - tst_c (Failed)\n"
                                              "Errors while running CTest\n");
        QTest::newRow("one fails") << passing + failed << 8
                                   << failed.mid(failed.indexOf(QStringLiteral("3/3"))) +
                                          QStringLiteral("==> The full log: LOG\n");
    }
    void testResult() {
        QFETCH(QString, printed);
        QFETCH(int, code);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("test.log"));
        QFile fake(dir.filePath(QStringLiteral("printed")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write(printed.toUtf8());
        fake.close();
        const Ran r = withCommon(
            QStringLiteral("ctest() { cat '%1'; return %2; }\nctest_summarised --test-dir x 2>&1\necho after")
                .arg(fake.fileName())
                .arg(code),
            {QStringLiteral("TALLOWBY_LOG=") + log});
        // A failure ends the script with ctest's status.
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, QString(shown).replace(QStringLiteral("LOG"), log) +
                            (code == 0 ? QStringLiteral("after\n") : QString()));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), printed);
    }

    // A package's Depends closure: what it depends on and what those depend
    // on, each installed alternative, the installed providers of a virtual
    // package; not what is only recommended, nor a package removed but for
    // its settings.
    void dependsClosure() {
        QTemporaryDir dir;
        QFile status(dir.filePath(QStringLiteral("status")));
        QVERIFY(status.open(QIODevice::WriteOnly));
        status.write("installed\ttallowby\t, libc6 (>= 2.35), libqt6gui6 (>= 6.1.2), fonts-any, qt6-qpa-plugins\t\n"
                     "installed\tlibc6\t, \t\n"
                     "installed\tlibqt6gui6\t, libqt6core6:any (>= 6.4.0), libgl1 | libgl1-mesa-glx\t\n"
                     "installed\tlibqt6core6\tlibc6, shared-mime-info\t\n"
                     "installed\tshared-mime-info\t, \t\n"
                     "installed\tlibgl1-mesa-glx\t, \t\n"
                     "installed\tfonts-liberation\t, \tfonts-any, fonts-truetype\n"
                     "config-files\tqt6-qpa-plugins\t, libqt6network6\t\n"
                     "installed\tlibqt6network6\t, \t\n"
                     "installed\tqt6-gtk-platformtheme\t, libgtk-3-0\t\n"
                     "installed\tlibgtk-3-0\t, \t\n");
        status.close();
        const Ran r = withCommon(QStringLiteral("source \"$TALLOWBY_SOURCE/scripts/package-deps.sh\"\n"
                                                "dpkg-query() { cat '%1'; }\n"
                                                "depends_closure tallowby")
                                     .arg(status.fileName()));
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("fonts-liberation\nlibc6\nlibgl1-mesa-glx\nlibqt6core6\nlibqt6gui6\n"
                                       "shared-mime-info\ntallowby\n"));
    }

    // Each file a start needs, and each library it links, is held by a
    // package of the Depends closure; what is not is named, and the check
    // fails.
    void outsideDepends_data() {
        QTest::addColumn<QString>("pluginOwner"); // empty: held by none
        QTest::addColumn<QStringList>("linked");  // ldd's lines
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        const QString core = QStringLiteral("\tlibQt6Core.so.6 => /lib/x86_64-linux-gnu/libQt6Core.so.6 (0x7f00)");
        QTest::newRow("all within") << "libqt6gui6" << QStringList{core, "\tlinux-vdso.so.1 (0x7fff)"} << 0 << "";
        QTest::newRow("a merged /usr: dpkg knows the /usr path")
            << "libqt6gui6" << QStringList{"\tlibX11.so.6 => /lib/x86_64-linux-gnu/libX11.so.6 (0x7f00)"} << 0 << "";
        QTest::newRow("plugin of a package not depended on")
            << "qt6-qpa-plugins" << QStringList{core} << 1
            << "PLUGIN: in qt6-qpa-plugins, which tallowby does not depend on\n";
        QTest::newRow("plugin in no package") << "" << QStringList{core} << 1 << "PLUGIN: in no package\n";
        QTest::newRow("a library not installed")
            << "libqt6gui6" << QStringList{core, "\tlibxcb-cursor.so.0 => not found"} << 1
            << "PLUGIN: needs libxcb-cursor.so.0, which is not installed\n";
        QTest::newRow("a library of a package not depended on")
            << "libqt6gui6" << QStringList{"\tlibXcursor.so.1 => /lib/x86_64-linux-gnu/libXcursor.so.1 (0x7f00)", core}
            << 1
            << "PLUGIN: needs /lib/x86_64-linux-gnu/libXcursor.so.1, in libxcursor1, which tallowby does not "
               "depend on\n";
        QTest::newRow("a library in no package")
            << "libqt6gui6" << QStringList{"\tlibmine.so.1 => /usr/local/lib/libmine.so.1 (0x7f00)"} << 1
            << "PLUGIN: needs /usr/local/lib/libmine.so.1, which is in no package\n";
    }
    void outsideDepends() {
        QFETCH(QString, pluginOwner);
        QFETCH(QStringList, linked);
        QFETCH(int, code);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString plugin = dir.filePath(QStringLiteral("platforms/libqxcb.so"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("platforms"))));
        QFile file(plugin);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const auto write = [&dir](const char *name, const QString &text) {
            QFile f(dir.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        };
        write("status", QStringLiteral("installed\ttallowby\t, libqt6gui6\t\n"
                                       "installed\tlibqt6gui6\t, libqt6core6, libx11-6\t\n"
                                       "installed\tlibqt6core6\t, \t\n"
                                       "installed\tlibx11-6\t, \t\n"
                                       "installed\tqt6-qpa-plugins\t, \t\n"
                                       "installed\tlibxcursor1\t, \t\n"));
        // dpkg's answers, one "owners: path" a line, as dpkg -S prints them.
        QString owners = QStringLiteral("libqt6core6:amd64: /lib/x86_64-linux-gnu/libQt6Core.so.6\n"
                                        "libx11-6:amd64: /usr/lib/x86_64-linux-gnu/libX11.so.6\n"
                                        "libxcursor1:amd64: /lib/x86_64-linux-gnu/libXcursor.so.1\n");
        if (!pluginOwner.isEmpty())
            owners += pluginOwner + QStringLiteral(":amd64: ") + plugin + QLatin1Char('\n');
        write("owners", owners);
        write("ldd", linked.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        const Ran r = withCommon(
            QStringLiteral("source \"$TALLOWBY_SOURCE/scripts/package-deps.sh\"\n"
                           "dir='%1'\n"
                           "dpkg-query() {\n"
                           "  if [ \"$1\" = -W ]; then cat \"$dir/status\"; return; fi\n"
                           "  shift; local p found=1\n"
                           "  for p; do grep -F -x -e \"libqt6core6:amd64: $p\" -e \"libx11-6:amd64: $p\" "
                           "-e \"libxcursor1:amd64: $p\" -e \"%2:amd64: $p\" \"$dir/owners\" || found=0; done\n"
                           "  [ $found = 1 ]; }\n"
                           "ldd() { [ \"$1\" = '%3' ] && cat \"$dir/ldd\"; }\n"
                           "status=0; outside_depends tallowby '%3' || status=$?; echo \"status $status\"")
                .arg(dir.path(), pluginOwner.isEmpty() ? QStringLiteral("none") : pluginOwner, plugin));
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out,
                 QString(said).replace(QStringLiteral("PLUGIN"), plugin) + QStringLiteral("status %1\n").arg(code));
        QCOMPARE(r.err, QString());
    }

    // The plugins a start needs, from Qt's plugin log: those it loaded, and
    // the desktop's xcb beside its platform plugin; of the image readers,
    // which Qt loads all of when it probes a picture, only those that read a
    // kind of file the package ships.
    void pluginsNeededAtStart_data() {
        QTest::addColumn<QStringList>("shipped");
        QTest::addColumn<QStringList>("needed");
        QTest::newRow("icons and pictures")
            << QStringList{"icons/tallowby.ico", "pictures/deer.png", "help/index.html"}
            << QStringList{"imageformats/libqico.so", "platforms/libqoffscreen.so", "platforms/libqxcb.so"};
        QTest::newRow("a TIFF picture shipped")
            << QStringList{"pictures/Map.TIF"}
            << QStringList{"imageformats/libqtiff.so", "platforms/libqoffscreen.so", "platforms/libqxcb.so"};
    }
    void pluginsNeededAtStart() {
        QFETCH(QStringList, shipped);
        QFETCH(QStringList, needed);
        QTemporaryDir dir;
        for (const QString &name : shipped) {
            QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(QStringLiteral("share/") + name)).path()));
            QFile f(dir.filePath(QStringLiteral("share/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // As Qt 6.4 writes it, cut short.
        const QString plugins = QStringLiteral("/usr/lib/x86_64-linux-gnu/qt6/plugins/");
        QString log = QStringLiteral("qt.core.plugin.factoryloader: checking directory path \"%1platforms\" ...\n"
                                     "qt.core.library: \"%1platforms/libqoffscreen.so\" loaded library\n");
        for (const char *format : {"gif\"", "ico\", \"cur\"", "jpg\", \"jpeg\"", "tif\", \"tiff\""}) {
            const QString keys = QLatin1String(format);
            const QString name = QStringLiteral("libq") +
                                 (keys.startsWith(QLatin1String("tif")) ? QStringLiteral("tiff")
                                                                        : keys.section(QLatin1Char('"'), 0, 0)) +
                                 QStringLiteral(".so");
            log += QStringLiteral("qt.core.plugin.factoryloader: looking at \"%1imageformats/") + name +
                   QStringLiteral("\"\nqt.core.plugin.loader: Found metadata in lib %1imageformats/") + name +
                   QStringLiteral(
                       ", metadata=\n{\n    \"IID\": \"org.qt-project.Qt.QImageIOHandlerFactoryInterface\",\n}\n\n"
                       "qt.core.plugin.factoryloader: Got keys from plugin meta data QList(\"") +
                   keys + QStringLiteral(")\n");
        }
        log += QStringLiteral("qt.core.library: \"Xcursor\" cannot load: Cannot load library Xcursor\n");
        for (const char *name : {"libqgif.so", "libqico.so", "libqjpeg.so", "libqtiff.so"})
            log += QStringLiteral("qt.core.library: \"%1imageformats/") + QLatin1String(name) +
                   QStringLiteral("\" loaded library\n");
        log += QStringLiteral("\"%1imageformats/libqgif.so\" unloaded library (faked)\nTallowby started.\n");
        QFile file(dir.filePath(QStringLiteral("start.log")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(log.arg(plugins).toUtf8());
        file.close();
        const Ran r = withCommon(QStringLiteral("source \"$TALLOWBY_SOURCE/scripts/package-deps.sh\"\n"
                                                "plugins_needed_at_start '%1' '%2'")
                                     .arg(file.fileName(), dir.filePath(QStringLiteral("share"))));
        QCOMPARE(r.code, 0);
        QStringList expected;
        for (const QString &name : needed)
            expected << plugins + name;
        QCOMPARE(r.out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }

    // An ordinary user's program folder is their own; the manual names it
    // before root's wherever it names a default folder.
    void manualNamesTheUsersFolderFirst() {
        const QString manual = source(QStringLiteral("program/help/index.html"));
        const QString users = QStringLiteral("~/.local/share/tallowby");
        qsizetype at = 0, mentions = 0;
        while ((at = manual.indexOf(QStringLiteral("/opt/tallowby"), at)) >= 0) {
            ++mentions;
            const qsizetype paragraph = manual.lastIndexOf(QStringLiteral("<p"), at);
            QVERIFY2(manual.mid(paragraph, at - paragraph).contains(users),
                     qPrintable(QStringLiteral("no %1 before: ").arg(users) + manual.mid(paragraph, at - paragraph)));
            at += 1;
        }
        QVERIFY(mentions > 0);
    }

    // The viewer run.sh tells the user to start comes from a package of the
    // set-up's list, and the message names that package.
    void viewerIsInstalledAndNamed() {
        const QString run = source(QStringLiteral("scripts/run.sh"));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(R"(On this machine:\s+(\S+))")).match(run);
        QVERIFY(m.hasMatch());
        const QString viewer = m.captured(1);
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-query")).isEmpty())
            QSKIP("not a Debian system");
        const QString path = QStandardPaths::findExecutable(viewer);
        QVERIFY2(!path.isEmpty(), qPrintable(viewer + QStringLiteral(" is not installed")));
        QProcess dpkg;
        dpkg.start(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), QFileInfo(path).canonicalFilePath()});
        QVERIFY(dpkg.waitForFinished(30000));
        const QString owner = QString::fromLocal8Bit(dpkg.readAllStandardOutput()).section(QLatin1Char(':'), 0, 0);
        QVERIFY2(!owner.isEmpty(), qPrintable(path));
        QStringList listed;
        for (const QString &line : source(QStringLiteral("scripts/packages.txt")).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1Char('#')))
                listed << line.trimmed();
        QVERIFY2(listed.contains(owner), qPrintable(owner + QStringLiteral(" is not in scripts/packages.txt")));
        QVERIFY2(run.contains(owner), qPrintable(QStringLiteral("run.sh does not name ") + owner));
    }
};

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
