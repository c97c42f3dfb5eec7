// A program folder laid out by the scripts holds its shipped files itself; the
// installed package keeps them once in a shared folder and each user's folder
// holds only data. The program finds each shipped file in either.

#include "Steps.h"
#include "desktop/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_programfolder : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_own, m_shared;

    [[nodiscard]] static bool put(const QString &path) {
        return kit::steps([&] {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        });
    }

private slots:
    void init() {
        QVERIFY(m_root.isValid());
        m_own = m_root.path() + QStringLiteral("/home");
        m_shared = m_root.path() + QStringLiteral("/share");
        QDir(m_own).removeRecursively();
        QDir(m_shared).removeRecursively();
        QVERIFY(QDir().mkpath(m_own));
        QVERIFY(QDir().mkpath(m_shared));
        ProgramFolder::setPath(m_own);
        ProgramFolder::setSharedPath(m_shared);
    }

    void cleanup() {
        ProgramFolder::setPath(QString());
        ProgramFolder::setSharedPath(QString());
    }

    void findsEachFile_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("inOwn");
        QTest::addColumn<bool>("inShared");
        QTest::addColumn<bool>("fromShared");
        QTest::newRow("picture only in the program folder") << "/images/corvale.ico" << true << false << false;
        QTest::newRow("picture in both: the folder's own") << "/images/gb-006.wmf" << true << true << false;
        QTest::newRow("picture only in the shared folder") << "/images/hunter-1.wmf" << false << true << true;
        QTest::newRow("About text only shared") << "/text/About.rtf" << false << true << true;
        QTest::newRow("manual only shared") << "/help/index.html" << false << true << true;
        QTest::newRow("icon only shared") << "/icons/hicolor/16x16/apps/tallowby.png" << false << true << true;
        QTest::newRow("starter list only shared") << "/lists/game-animals-north-america.csv" << false << true << true;
        QTest::newRow("in neither: the folder's path") << "/help/index.html" << false << false << false;
        // Data is the user's own: never taken from elsewhere.
        QTest::newRow("database") << "/mdb/hunter.mdb" << false << true << false;
        QTest::newRow("settings") << "/tallowby.conf" << false << true << false;
        QTest::newRow("error log") << "/error.log" << false << true << false;
        QTest::newRow("backup") << "/backup/hunter-2026-06-15.mdb" << false << true << false;
        QTest::newRow("a name that only begins like a shipped folder") << "/imagesx/a.ico" << false << true << false;
    }
    void findsEachFile() {
        QFETCH(QString, relative);
        QFETCH(bool, inOwn);
        QFETCH(bool, inShared);
        QFETCH(bool, fromShared);
        if (inOwn)
            QVERIFY(put(m_own + relative));
        if (inShared)
            QVERIFY(put(m_shared + relative));
        QCOMPARE(ProgramFolder::file(relative), (fromShared ? m_shared : m_own) + relative);
    }

    // Whatever the package ships, a user's folder without it finds it in the
    // shared folder: each folder of program/ (a new one cannot be forgotten)
    // and the icons the build draws.
    void everyShippedFolderIsFoundShared_data() {
        QTest::addColumn<QString>("relative");
        const QDir program(QStringLiteral(TALLOWBY_SOURCE_DIR "/program"));
        const QStringList folders = program.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY(folders.contains(QStringLiteral("lists")));
        for (const QString &folder : folders) {
            const QStringList files = QDir(program.filePath(folder)).entryList(QDir::Files, QDir::Name);
            QVERIFY2(!files.isEmpty(), qPrintable(folder));
            const QString relative = QLatin1Char('/') + folder + QLatin1Char('/') + files.first();
            QTest::newRow(qPrintable(relative)) << relative;
        }
        QTest::newRow("/icons/") << QStringLiteral("/icons/hicolor/256x256/apps/tallowby.png");
    }
    void everyShippedFolderIsFoundShared() {
        QFETCH(QString, relative);
        QVERIFY(put(m_shared + relative));
        QCOMPARE(ProgramFolder::file(relative), m_shared + relative);
    }

    // The package: the program in <prefix>/lib/tallowby, the shared files in
    // <prefix>/share/tallowby.
    void sharedFolderLiesBesideTheProgramsLibFolder() {
        ProgramFolder::setSharedPath(QString());
        QCOMPARE(ProgramFolder::sharedPath(),
                 QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../../share/tallowby")));
    }
};

QTEST_GUILESS_MAIN(tst_programfolder)
#include "tst_programfolder.moc"
