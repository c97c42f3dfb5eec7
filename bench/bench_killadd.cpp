// One write into a hunter who already has many kills: an add, a Qty change,
// a delete and a save of the hunter, each its own transaction through the
// store, as the windows make them. Measured with the kill triggers of schema
// version 3 (every write sums all of the hunter's kills again) and with the
// present ones (the one kill's Qty moved), on the same file; and one rename
// of that hunter, which carries every kill to the new name. The `value`
// lines are the present triggers' figures.
//
// Run: ./bench_killadd [kills ...]   (default: 10000 100000)

#include "BenchKit.h"
#include "OlderSchema.h"
#include "TestProgram.h"

#include <QCoreApplication>

namespace {

constexpr char Drifted[] = "SELECT count(*) FROM tblHunters h WHERE h.Kills IS NOT"
                           " (SELECT COALESCE(SUM(k.Qty), 0) FROM tblKills k WHERE k.Hunter = h.Hunter);";

QString nameOf(const QString &path) {
    store::Connection c(path, TestProgram::password(), store::Connection::Access::QueryOnly);
    store::Statement q = c.prepare("SELECT Hunter FROM tblHunters WHERE HunterID = 'H-1';");
    return q.step() ? q.text(0) : QString();
}

HunterFields hunterRow(const QString &path) {
    store::Connection c(path, TestProgram::password(), store::Connection::Access::QueryOnly);
    store::Statement q = c.prepare("SELECT HunterID, Hunter, FName, LName, Add1, Add2, City, State, Zip, Phone1,"
                                   " Phone2, Email, Notes FROM tblHunters WHERE HunterID = 'H-1';");
    HunterFields f;
    if (q.step()) {
        const int at[] = {HunterPos::HunterID, HunterPos::Hunter, HunterPos::FName, HunterPos::LName, HunterPos::Add1,
                          HunterPos::Add2,     HunterPos::City,   HunterPos::State, HunterPos::Zip,   HunterPos::Phone1,
                          HunterPos::Phone2,   HunterPos::Email,  HunterPos::Notes};
        for (int i = 0; i < int(std::size(at)); ++i)
            f[std::size_t(at[i])] = q.text(i);
    }
    return f;
}

struct Figures {
    bench::Stats add, change, remove, save;
};

// Each write made `rounds` times on the one hunter; the kills added are
// deleted again, so the hunter keeps `count` kills.
Figures measure(const QString &path, int rounds) {
    DataStore store;
    const QString hunter = nameOf(path);
    HunterFields h = hunterRow(path);
    QDate day(2025, 11, 2);
    std::vector<double> add, change, remove, save;
    for (int r = 0; r <= rounds; ++r) {
        KillText k;
        k[KillPos::KillID] = QStringLiteral("K-1"); // the next free number
        k[KillPos::Hunter] = hunter;
        k[KillPos::Animal] = QStringLiteral("Whitetail Deer");
        k[KillPos::Weapon] = QStringLiteral("Rifle");
        KillInts one{0, 0, 0, 1, 0}, two{0, 0, 0, 2, 0};
        bool ok = true;
        const double a = bench::msOf([&] { ok = store.AddKill(k, one, day) && ok; });
        const double c = bench::msOf([&] { ok = store.UpdateKill(k, two, day) && ok; });
        QString id = k[KillPos::KillID];
        const double d = bench::msOf([&] { ok = store.DeleteKill(id) && ok; });
        const double s = bench::msOf([&] { ok = store.UpdateHunter(h) && ok; });
        if (!ok)
            std::printf("  a write failed: %s\n", qPrintable(store.lastError().description));
        if (r == 0)
            continue; // the first round pays for cold caches
        add.push_back(a);
        change.push_back(c);
        remove.push_back(d);
        save.push_back(s);
    }
    return {bench::statsOf(add), bench::statsOf(change), bench::statsOf(remove), bench::statsOf(save)};
}

void print(const char *what, const bench::Stats &s) {
    std::printf("    %-40s %8.2f / %8.2f / %8.2f ms\n", what, s.min, s.median, s.max);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const std::vector<int> sizes = argc > 1 ? bench::scales(argc, argv) : std::vector<int>{10000, 100000};
    std::printf("One write into a hunter with many kills (timer: %s), min / median / max\n", bench::TimerName);
    for (const int count : sizes) {
        TestProgram program;
        DataStore::closeShared();
        // The fill runs through the present triggers, so it costs the same
        // for each size; every kill is the one hunter's.
        bench::fill(program.databasePath(), TestProgram::password(), 1, count);
        std::printf("\n%d kills of one hunter\n", count);
        for (const bool old : {true, false}) {
            DataStore::closeShared();
            if (old)
                program.execSql(QString::fromLatin1(Version3Triggers));
            else {
                // The step's own triggers, as a file of version 3 gets them when it opens.
                program.execSql(QStringLiteral("PRAGMA user_version = 3;"));
            }
            // The present pass opens a file of version 3: the open upgrades it.
            const double opened = bench::msOf([] { DataStore::open(); });
            if (!old)
                std::printf("  %-42s %8.2f ms\n", "open with the upgrade to version 4", opened);
            const Figures f = measure(program.databasePath(), 9);
            std::printf("  %s\n", old ? "triggers of version 3 (the whole sum)" : "present triggers (the one kill)");
            print("add a kill", f.add);
            print("change its Qty", f.change);
            print("delete it", f.remove);
            print("save the hunter (name unchanged)", f.save);
            // A rename carries every kill to the new name: once, and with
            // the old triggers only where that ends in reasonable time.
            if (!old || count <= 10000) {
                HunterFields h = hunterRow(program.databasePath());
                h[HunterPos::LName] += QStringLiteral("e");
                h[HunterPos::Hunter] += QStringLiteral("e");
                DataStore store;
                bool ok = false;
                const double ms = bench::msOf([&] { ok = store.UpdateHunter(h); });
                std::printf("    %-40s %8.2f ms%s\n", "rename the hunter, every kill following", ms,
                            ok ? "" : " (failed)");
            }
            // One write stays a few milliseconds however many kills the hunter has.
            if (!old) {
                const std::string n = std::to_string(count);
                bench::printValue("kill_add_" + n, f.add, 5.0, "ms");
                bench::printValue("kill_change_" + n, f.change, 5.0, "ms");
                bench::printValue("kill_delete_" + n, f.remove, 5.0, "ms");
                bench::printValue("hunter_save_" + n, f.save, 5.0, "ms");
            }
            store::Connection c(program.databasePath(), TestProgram::password(), store::Connection::Access::QueryOnly);
            if (c.scalar(Drifted) != 0)
                std::printf("  Kills differs from the sum of the kills!\n");
        }
    }
    return 0;
}
