#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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

private slots:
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
