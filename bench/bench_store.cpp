// Store timings with a realistic database: 2,000 hunters, 2,000 weapons and
// 20,000 kills. Compares the store with plain SQLCipher calls doing the same
// work on the same file, and times making a fresh DataStore instance.

#include "store/Connection.h"
#include "store/DataStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace {

constexpr int Hunters = 2000, Weapons = 2000, Kills = 20000;
const QString Password = QStringLiteral("qx5283");

using Clock = std::chrono::steady_clock;

double millisecondsOf(const std::function<void()> &work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void fill(const QString &path)
{
    store::Connection c(path, Password);
    store::Transaction t(c);
    {
        store::Statement q = c.prepare("INSERT INTO tblHunters (HunterID, Hunter, FName, LName, Add1, City, State,"
                                       " Zip, Phone1, Email, Notes, AddDate, ModDate)"
                                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?12);");
        for (int i = 1; i <= Hunters; ++i) {
            q.bind(1, QStringLiteral("H-%1").arg(i))
                .bind(2, QStringLiteral("First%1 Last%1").arg(i))
                .bind(3, QStringLiteral("First%1").arg(i))
                .bind(4, QStringLiteral("Last%1").arg(i))
                .bind(5, QStringLiteral("%1 Pine Road").arg(i))
                .bind(6, QStringLiteral("Oxford"))
                .bind(7, QStringLiteral("MS"))
                .bind(8, QStringLiteral("38655"))
                .bind(9, QStringLiteral("662-555-0101"))
                .bind(10, QStringLiteral("h%1@example.org").arg(i))
                .bind(11, QStringLiteral("Some notes about this hunter."))
                .bind(12, QDate(2024, 1, 1));
            q.run();
            q.reset();
        }
    }
    {
        store::Statement q = c.prepare("INSERT INTO tblWeapons (WeaponID, WeaponType, Manufacturer, Model, CalGauge,"
                                       " SN, Cost, ValueNow, DateAccquired, Notes, AddDate, ModDate)"
                                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11);");
        for (int i = 1; i <= Weapons; ++i) {
            q.bind(1, QStringLiteral("W-%1").arg(i))
                .bind(2, QStringLiteral("Rifle"))
                .bind(3, QStringLiteral("Remington"))
                .bind(4, QStringLiteral("700"))
                .bind(5, QStringLiteral(".270 Win"))
                .bind(6, QStringLiteral("SN%1").arg(i))
                .bind(7, double(899.5f))
                .bind(8, double(650.25f))
                .bind(9, QDate(2015, 5, 1))
                .bind(10, QStringLiteral("Scope mounted."))
                .bind(11, QDate(2024, 1, 1));
            q.run();
            q.reset();
        }
    }
    {
        store::Statement q = c.prepare(
            "INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Location, Weather, Weapon, CalGauge, Bullet,"
            " Weight, WType, Rack, BCPoints, Distance, DType, Qty, GPS, Notes, AddDate, ModDate)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?19);");
        for (int i = 1; i <= Kills; ++i) {
            const int h = 1 + i % Hunters;
            q.bind(1, QStringLiteral("K-%1").arg(i))
                .bind(2, QStringLiteral("First%1 Last%1").arg(h))
                .bind(3, QStringLiteral("Whitetail Deer"))
                .bind(4, QDate(2020, 1, 1).addDays(i % 1500))
                .bind(5, QStringLiteral("Holly Springs"))
                .bind(6, QStringLiteral("Clear, cold"))
                .bind(7, QStringLiteral("Rifle"))
                .bind(8, QStringLiteral(".270 Win"))
                .bind(9, QStringLiteral("130 gr"))
                .bind(10, 150)
                .bind(11, QStringLiteral("Pounds"))
                .bind(12, 8)
                .bind(13, QStringLiteral("142"))
                .bind(14, 120)
                .bind(15, QStringLiteral("Yards"))
                .bind(16, 1)
                .bind(17, QStringLiteral("34.77 N 89.44 W"))
                .bind(18, QStringLiteral("Morning stand, north wind."))
                .bind(19, QDate(2024, 1, 1));
            q.run();
            q.reset();
        }
    }
    c.exec("UPDATE tblCounters SET Value = 2000 WHERE Name IN ('Hunter', 'Weapon');");
    c.exec("UPDATE tblCounters SET Value = 20000 WHERE Name = 'Kill';");
    t.commit();
}

// Plain SQLCipher: every row read through the C API, each column taken as
// the type it is stored in.
struct Plain {
    sqlite3 *db = nullptr;
    sqlite3_stmt *select = nullptr;
    sqlite3_stmt *insert = nullptr;
    sqlite3_stmt *begin = nullptr;
    sqlite3_stmt *commit = nullptr;

    explicit Plain(const QString &path)
    {
        // The same open flags as the store, so that only the work differs.
        sqlite3_open_v2(path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX, nullptr);
        const QByteArray key = Password.toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "SELECT * FROM tblKills;", -1, &select, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Location, Weather, Weapon,"
                           " CalGauge, Bullet, Weight, WType, Rack, BCPoints, Distance, DType, Qty, GPS, Notes,"
                           " AddDate, ModDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13,"
                           " ?14, ?15, ?16, ?17, ?18, ?19, ?19);",
                           -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "BEGIN IMMEDIATE;", -1, &begin, nullptr);
        sqlite3_prepare_v2(db, "COMMIT;", -1, &commit, nullptr);
    }
    ~Plain()
    {
        for (sqlite3_stmt *s : {select, insert, begin, commit})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }

    int readAll()
    {
        int rows = 0;
        long long sink = 0;
        const int n = sqlite3_column_count(select);
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(select, c)) {
                case SQLITE_INTEGER:
                    sink += sqlite3_column_int64(select, c);
                    break;
                case SQLITE_FLOAT:
                    sink += (long long)sqlite3_column_double(select, c);
                    break;
                case SQLITE_TEXT:
                    sink += sqlite3_column_bytes(select, c) + sqlite3_column_text(select, c)[0];
                    break;
                default:
                    break;
                }
            }
            ++rows;
        }
        sqlite3_reset(select);
        return sink == 42 ? -rows : rows;
    }

    bool addKill(int number)
    {
        const QByteArray id = QStringLiteral("K-%1").arg(number).toUtf8();
        sqlite3_step(begin);
        sqlite3_reset(begin);
        auto text = [this](int i, const char *s) { sqlite3_bind_text(insert, i, s, -1, SQLITE_TRANSIENT); };
        sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        text(2, "First7 Last7");
        text(3, "Whitetail Deer");
        text(4, "2025-11-03");
        text(5, "Holly Springs");
        text(6, "Clear, cold");
        text(7, "Rifle");
        text(8, ".270 Win");
        text(9, "130 gr");
        sqlite3_bind_int(insert, 10, 150);
        text(11, "Pounds");
        sqlite3_bind_int(insert, 12, 8);
        text(13, "142");
        sqlite3_bind_int(insert, 14, 120);
        text(15, "Yards");
        sqlite3_bind_int(insert, 16, 1);
        text(17, "34.77 N 89.44 W");
        text(18, "Morning stand, north wind.");
        text(19, "2026-12-15");
        const bool ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
        sqlite3_step(commit);
        sqlite3_reset(commit);
        return ok;
    }
};

KillText killText(int number)
{
    KillText t;
    t[KillPos::KillID] = QStringLiteral("K-%1").arg(number);
    t[KillPos::Hunter] = QStringLiteral("First7 Last7");
    t[KillPos::Animal] = QStringLiteral("Whitetail Deer");
    t[KillPos::Location] = QStringLiteral("Holly Springs");
    t[KillPos::Weather] = QStringLiteral("Clear, cold");
    t[KillPos::Weapon] = QStringLiteral("Rifle");
    t[KillPos::CalGauge] = QStringLiteral(".270 Win");
    t[KillPos::Bullet] = QStringLiteral("130 gr");
    t[KillPos::WType] = QStringLiteral("Pounds");
    t[KillPos::BCPoints] = QStringLiteral("142");
    t[KillPos::DType] = QStringLiteral("Yards");
    t[KillPos::GPS] = QStringLiteral("34.77 N 89.44 W");
    t[KillPos::Notes] = QStringLiteral("Morning stand, north wind.");
    return t;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // An optional folder argument keeps the filled database there.
    QTemporaryDir dir;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    const QString path = folder + QStringLiteral("/hunter.mdb");
    QFile::remove(path);
    DataStore::createDatabase(path, Password);
    std::printf("filling %d hunters, %d weapons, %d kills ...\n", Hunters, Weapons, Kills);
    std::fflush(stdout);
    std::printf("  filled in %.0f ms\n", millisecondsOf([&] { fill(path); }));

    const double firstOpen = millisecondsOf([&] {
        DataStore::configure(path, Password);
        DataStore::open();
    });
    std::printf("opening the store (key derivation, check): %.1f ms\n", firstOpen);
    Plain plain(path);

    // --- reading every kill --------------------------------------------------
    const int rounds = 7;
    std::vector<double> storeRead, plainRead;
    int storeRows = 0, plainRows = 0;
    for (int r = 0; r < rounds; ++r) {
        storeRead.push_back(millisecondsOf([&] {
            DataStore store;
            RowSetPtr rows = store.GetKills();
            int n = 0;
            long long sink = 0;
            for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
                sink += rows->value(0).toInt();
                ++n;
            }
            storeRows = sink == 42 ? -n : n;
        }));
        plainRead.push_back(millisecondsOf([&] { plainRows = plain.readAll(); }));
    }
    // What a window filling a list pays: every field of every row as a value.
    std::vector<double> everyField;
    for (int r = 0; r < 3; ++r) {
        everyField.push_back(millisecondsOf([&] {
            DataStore store;
            RowSetPtr rows = store.GetKills();
            const int columns = int(rows->fieldNames().size());
            long long sink = 0;
            for (rows->moveFirst(); !rows->eof(); rows->moveNext())
                for (int c = 0; c < columns; ++c)
                    sink += rows->value(c).isValid() ? 1 : 0;
            storeRows = sink == 42 ? -1 : storeRows;
        }));
    }
    const double sr = median(storeRead), pr = median(plainRead);
    std::printf("GetKills to the last row: %.1f ms (%d rows); plain SQLCipher read: %.1f ms (%d rows); ratio "
                "%.2f (goal <= 1.5)\n",
                sr, storeRows, pr, plainRows, sr / pr);
    std::printf("GetKills reading every field of every row as a value: %.1f ms\n", median(everyField));

    // --- adding kills ----------------------------------------------------------
    const int adds = 150;
    std::vector<double> storeAdd, plainAdd;
    DataStore store;
    int next = Kills + 1;
    int failed = 0;
    for (int i = 0; i < adds; ++i) {
        KillText t = killText(next++);
        KillInts n{150, 8, 120, 1, 0};
        QDate day(2025, 11, 3);
        storeAdd.push_back(millisecondsOf([&] { failed += store.AddKill(t, n, day) ? 0 : 1; }));
        const int plainNumber = next++;
        plainAdd.push_back(millisecondsOf([&] { failed += plain.addKill(plainNumber) ? 0 : 1; }));
    }
    const double sa = median(storeAdd), pa = median(plainAdd);
    std::printf("AddKill: %.2f ms; plain single-row insert transaction: %.2f ms; ratio %.2f (goal <= 1.3)%s\n", sa,
                pa, sa / pa, failed ? " SOME WRITES FAILED" : "");

    // --- making a fresh instance ----------------------------------------------
    std::vector<double> make, makeAndRead;
    for (int i = 0; i < 200; ++i) {
        make.push_back(millisecondsOf([] { auto s = std::make_unique<DataStore>(); }));
        makeAndRead.push_back(millisecondsOf([] {
            auto s = std::make_unique<DataStore>();
            s->GetNewKillID();
        }));
    }
    std::printf("fresh DataStore instance: %.4f ms; instance plus its first read (GetNewKillID): %.3f ms (goal < 1)\n",
                median(make), median(makeAndRead));
    DataStore::closeShared();
    return 0;
}
