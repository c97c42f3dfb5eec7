#include "store/DataStore.h"

#include "store/Background.h"
#include "store/Backup.h"
#include "store/Connection.h"
#include "store/Cores.h"
#include "store/DatabaseFiles.h"
#include "store/ReadQuery.h"
#include "store/Schema.h"
#include "store/TableChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>
#include <thread>
#include <unordered_map>

using store::Connection;
using store::Statement;
using store::StatementUse;
using store::Transaction;

namespace {

// --- the one connection of the process ----------------------------------

struct Shared {
    std::recursive_mutex mutex;
    QString path;
    QString password;
    std::unique_ptr<Connection> connection;
    // The report data source's reader, a connection of its own.
    std::unique_ptr<Connection> queries;
    std::function<QDateTime()> clock;
};

Shared &shared() {
    static Shared s;
    return s;
}

// The header's page count against the file's length: a file cut short shows
// here. Pages still in a -wal may lie past the file's end, so only without one.
void verifyLength(Connection &proof, const QString &path) {
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        return;
    const std::int64_t pages = proof.scalar("PRAGMA page_count;");
    const std::int64_t pageSize = proof.scalar("PRAGMA page_size;");
    if (QFileInfo(path).size() < pages * pageSize)
        throw AppError(ErrorNumber::DatabaseDamaged,
                       QStringLiteral("The database file is damaged and could not be opened."));
}

// Opens on first use; the caller holds the mutex.
Connection &connection() {
    Shared &s = shared();
    // Closed in place while the file was replaced or re-keyed: opened afresh.
    if (s.connection && !s.connection->isOpen())
        s.connection.reset();
    if (!s.connection) {
        if (s.path.isEmpty())
            throw AppError(ErrorNumber::CannotOpenDatabase,
                           QStringLiteral("The database file could not be opened: no database file is set."));
        // Before the first read: a read-only file would be opened read-only
        // and leave a -shm behind that no later start could open.
        store::requireWritable(s.path);
        // This SQLite makes a -wal and -shm even for a read-only connection
        // to a WAL file; those it made for a refused file are removed again.
        const store::files::Journals before = store::files::journalsOf(s.path);
        try {
            // The key, the schema and the header are proven on a read-only
            // connection: closing it never merges or removes a -wal, so a
            // refused file and its -wal keep their bytes. Reading every page
            // costs about 10 ms per MB, so it is left to checkWholeFile(),
            // which the program runs once the main window shows.
            Connection proof(s.path, s.password, Connection::Access::ReadOnly);
            store::schema::verify(proof);
            verifyLength(proof, s.path);
        } catch (...) {
            store::files::removeJournalsMadeSince(s.path, before);
            throw;
        }
        // Only now that the file is proven may anything write to it.
        auto c = std::make_unique<Connection>(s.path, s.password, Connection::Access::ReadWrite);
        c->exec("PRAGMA journal_mode=WAL;");
        // Every page read is decrypted and checked (1 KB pages); a cache of
        // 8 MB keeps the hunters, weapons, clubs and animals of any household
        // and about 10,000 kills, so the update windows' lists, read again
        // after every save, are not decrypted again. A larger cache would
        // stay resident for the whole run: a larger kills table is decrypted
        // again on each full read instead (about 1 ms per MB).
        c->exec("PRAGMA cache_size=-8192;");
        // A file of an older version gets what is new once, at its first open.
        store::schema::upgrade(*c);
        s.connection = std::move(c);
    }
    return *s.connection;
}

// --- input rules -----------------------------------------------------------

struct Limit {
    int pos;
    const char *field;
    int max;
};

// A kill names its hunter by the full name: first name, one space, last name.
constexpr int FullNameMax = 35 + 1 + 35;
constexpr int NotesMax = 255;

constexpr Limit HunterLimits[] = {
    {HunterPos::FName, "FName", 35},
    {HunterPos::LName, "LName", 35},
    {HunterPos::Add1, "Add1", 35},
    {HunterPos::Add2, "Add2", 35},
    {HunterPos::City, "City", 35},
    {HunterPos::State, "State", 10},
    {HunterPos::Zip, "Zip", 10},
    {HunterPos::Phone1, "Phone1", 35},
    {HunterPos::Phone2, "Phone2", 35},
    {HunterPos::Email, "Email", 35},
    {HunterPos::Hunter, "Hunter", FullNameMax},
    {HunterPos::Notes, "Notes", NotesMax},
};

constexpr Limit WeaponLimits[] = {
    {WeaponPos::WeaponType, "WeaponType", 35},
    {WeaponPos::Manufacturer, "Manufacturer", 35},
    {WeaponPos::Model, "Model", 35},
    {WeaponPos::CalGauge, "CalGauge", 35},
    {WeaponPos::SN, "SN", 35},
    {WeaponPos::DrawLength, "DrawLength", 10},
    {WeaponPos::DrawWeight, "DrawWeight", 10},
    {WeaponPos::Arrow, "Arrow", 35},
    {WeaponPos::Notes, "Notes", NotesMax},
};

constexpr Limit KillLimits[] = {
    {KillPos::Hunter, "Hunter", FullNameMax},
    {KillPos::Animal, "Animal", 35},
    {KillPos::Location, "Location", 50},
    {KillPos::Weather, "Weather", 50},
    {KillPos::Weapon, "Weapon", 35},
    {KillPos::CalGauge, "CalGauge", 35},
    {KillPos::Bullet, "Bullet", 35},
    {KillPos::WType, "WType", 10},
    {KillPos::BCPoints, "BCPoints", 7},
    {KillPos::DType, "DType", 10},
    {KillPos::GPS, "GPS", 50},
    {KillPos::Notes, "Notes", NotesMax},
};

constexpr Limit ClubLimits[] = {
    {ClubPos::ClubName, "ClubName", 35}, {ClubPos::Add1, "Add1", 35},         {ClubPos::Add2, "Add2", 35},
    {ClubPos::City, "City", 35},         {ClubPos::State, "State", 10},       {ClubPos::Zip, "Zip", 10},
    {ClubPos::Phone1, "Phone1", 35},     {ClubPos::Phone2, "Phone2", 35},     {ClubPos::Manager, "Manager", 35},
    {ClubPos::DuesPaid, "DuesPaid", 10}, {ClubPos::Notes, "Notes", NotesMax},
};

constexpr Limit AnimalLimits[] = {{AnimalPos::Animal, "Animal", 35}};

// The owner's name, address and city boxes have no limit of their own.
constexpr Limit OwnerLimits[] = {
    {OwnerPos::Hunter, "Hunter", 255}, {OwnerPos::Add1, "Add1", 255},  {OwnerPos::Add2, "Add2", 255},
    {OwnerPos::City, "City", 255},     {OwnerPos::State, "State", 10}, {OwnerPos::Zip, "Zip", 10},
    {OwnerPos::Phone1, "Phone1", 25},  {OwnerPos::EMail, "EMail", 35}, {OwnerPos::URL, "URL", 35},
};

template <typename Array, std::size_t N> void checkLengths(const Array &values, const Limit (&limits)[N]) {
    for (const Limit &l : limits) {
        const QString &v = values[std::size_t(l.pos)];
        if (v.size() > l.max)
            throw AppError(ErrorNumber::FieldTooSmall,
                           QStringLiteral("The field is too small to accept the amount of data you attempted to "
                                          "add. %1 takes at most %2 characters; %3 were given.")
                               .arg(QLatin1String(l.field))
                               .arg(l.max)
                               .arg(v.size()));
    }
}

void requireIdentifier(const QString &id) {
    if (id.isEmpty())
        throw AppError(ErrorNumber::InvalidArgument, QStringLiteral("No record identifier was given."));
}

// Identifier numbers are 32-bit: 1 to 2147483647.
constexpr std::int64_t LargestIdentifier = INT32_MAX;

// The number of a new identifier ("H-12" -> 12) for a record of `prefix`.
std::int64_t identifierNumber(const QString &id, const char *prefix) {
    requireIdentifier(id);
    const QLatin1String p(prefix);
    const QString digits = id.mid(p.size());
    bool ok = id.startsWith(p) && !digits.isEmpty();
    for (const QChar c : digits)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok)
        throw AppError(ErrorNumber::InvalidArgument,
                       QStringLiteral("The record identifier \"%1\" is not valid: it must be %2 followed by a number.")
                           .arg(id, p));
    // Written without leading zeros, so that one number has one identifier.
    const bool leadingZero = digits.size() > 1 && digits.at(0) == QLatin1Char('0');
    const std::int64_t n = digits.size() <= 10 ? digits.toLongLong() : -1;
    if (leadingZero || n < 1 || n > LargestIdentifier)
        throw AppError(ErrorNumber::InvalidArgument,
                       QStringLiteral("The record identifier \"%1\" is not valid: the number after %2 must be 1 to "
                                      "%3, without leading zeros.")
                           .arg(id, p)
                           .arg(LargestIdentifier));
    return n;
}

// Text the database would store altered: a lone surrogate.
template <typename Array, std::size_t N> void checkUnicode(const Array &values, const Limit (&limits)[N]) {
    for (std::size_t pos = 0; pos < values.size(); ++pos) {
        if (values[pos].isValidUtf16())
            continue;
        QString field = QStringLiteral("position %1").arg(pos);
        for (const Limit &l : limits)
            if (std::size_t(l.pos) == pos)
                field = QLatin1String(l.field);
        throw AppError(ErrorNumber::InvalidArgument,
                       QStringLiteral("The text of %1 is not valid Unicode (it holds a lone surrogate); nothing "
                                      "was stored.")
                           .arg(field));
    }
}

void checkUnicode(const QString &value, const char *field) {
    if (!value.isValidUtf16())
        throw AppError(ErrorNumber::InvalidArgument,
                       QStringLiteral("The text of %1 is not valid Unicode (it holds a lone surrogate); nothing "
                                      "was stored.")
                           .arg(QLatin1String(field)));
}

// Dates are stored as YYYY-MM-DD; an empty (invalid) date is stored as Null.
void checkDate(const QDate &date, const char *field) {
    if (date.isValid() && (date.year() < 1 || date.year() > 9999))
        throw AppError(ErrorNumber::InvalidArgument,
                       QStringLiteral("The date of %1 (year %2) cannot be stored: dates must lie in the years 1 to "
                                      "9999; nothing was stored.")
                           .arg(QLatin1String(field))
                           .arg(date.year()));
}

double money(float amount, const char *field) {
    if (!std::isfinite(amount))
        throw AppError(ErrorNumber::Overflow, QStringLiteral("%1 is not a valid amount.").arg(QLatin1String(field)));
    return double(amount);
}

// Game animal names are compared with full case folding ("Straße" equals
// "STRASSE"), which SQLite's NOCASE and Qt's simple folding both lack:
// upper-casing applies the special cases that fold one letter into two.
QString caseless(const QString &text) {
    return text.toCaseFolded().toUpper().toCaseFolded();
}

AppError notFound(const QString &id) {
    return AppError(ErrorNumber::RecordNotFound, QStringLiteral("The record %1 was not found.").arg(id));
}

AppError alreadyStored(const QString &id) {
    return AppError(ErrorNumber::DuplicateValue,
                    QStringLiteral("A record with the identifier %1 is already stored.").arg(id));
}

// AddDate and ModDate: the program's clock when it gave one.
QDate today() {
    const auto &clock = shared().clock;
    return clock ? clock().date() : QDate::currentDate();
}

// --- SQL -------------------------------------------------------------------

constexpr char ReadCounter[] = "SELECT Value FROM tblCounters WHERE Name = ?1;";
constexpr char SetCounter[] = "UPDATE tblCounters SET Value = ?2 WHERE Name = ?1;";

constexpr char HunterExists[] = "SELECT 1 FROM tblHunters WHERE HunterID = ?1;";
constexpr char InsertHunter[] =
    "INSERT INTO tblHunters (HunterID, Hunter, FName, LName, Add1, Add2, City, State, Zip, Phone1, Phone2, Email,"
    " Notes, AddDate, ModDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?14);";
constexpr char HunterName[] = "SELECT Hunter FROM tblHunters WHERE HunterID = ?1;";
constexpr char UpdateHunterRow[] =
    "UPDATE tblHunters SET Hunter = ?2, FName = ?3, LName = ?4, Add1 = ?5, Add2 = ?6, City = ?7, State = ?8,"
    " Zip = ?9, Phone1 = ?10, Phone2 = ?11, Email = ?12, Notes = ?13, ModDate = ?14 WHERE HunterID = ?1;";
constexpr char OthersNamed[] = "SELECT count(*) FROM tblHunters WHERE Hunter = ?1 AND HunterID <> ?2;";
constexpr char RenameKills[] = "UPDATE tblKills SET Hunter = ?2, ModDate = ?3 WHERE Hunter = ?1;";
constexpr char DeleteHunterRow[] = "DELETE FROM tblHunters WHERE HunterID = ?1;";

constexpr char WeaponExists[] = "SELECT 1 FROM tblWeapons WHERE WeaponID = ?1;";
constexpr char InsertWeapon[] =
    "INSERT INTO tblWeapons (WeaponID, WeaponType, Manufacturer, Model, CalGauge, SN, Cost, ValueNow, DrawLength,"
    " Arrow, DrawWeight, DateAccquired, Notes, AddDate, ModDate)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?14);";
constexpr char UpdateWeaponRow[] =
    "UPDATE tblWeapons SET WeaponType = ?2, Manufacturer = ?3, Model = ?4, CalGauge = ?5, SN = ?6, Cost = ?7,"
    " ValueNow = ?8, DrawLength = ?9, Arrow = ?10, DrawWeight = ?11, DateAccquired = ?12, Notes = ?13,"
    " ModDate = ?14 WHERE WeaponID = ?1;";
constexpr char DeleteWeaponRow[] = "DELETE FROM tblWeapons WHERE WeaponID = ?1;";

constexpr char KillExists[] = "SELECT 1 FROM tblKills WHERE KillID = ?1;";
constexpr char InsertKill[] =
    "INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Location, Weather, Weapon, CalGauge, Bullet, Weight,"
    " WType, Rack, BCPoints, Distance, DType, Qty, GPS, Notes, AddDate, ModDate)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?19);";
constexpr char UpdateKillRow[] =
    "UPDATE tblKills SET Hunter = ?2, Animal = ?3, KillDate = ?4, Location = ?5, Weather = ?6, Weapon = ?7,"
    " CalGauge = ?8, Bullet = ?9, Weight = ?10, WType = ?11, Rack = ?12, BCPoints = ?13, Distance = ?14,"
    " DType = ?15, Qty = ?16, GPS = ?17, Notes = ?18, ModDate = ?19 WHERE KillID = ?1;";
constexpr char DeleteKillRow[] = "DELETE FROM tblKills WHERE KillID = ?1;";

constexpr char ClubExists[] = "SELECT 1 FROM tblClubs WHERE ClubID = ?1;";
constexpr char InsertClub[] =
    "INSERT INTO tblClubs (ClubID, ClubName, Add1, Add2, City, State, Zip, Phone1, Phone2, Manager, DuesPaid, Dues,"
    " SeasonOpens, SeasonEnds, Notes, AddDate, ModDate)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?16);";
constexpr char UpdateClubRow[] =
    "UPDATE tblClubs SET ClubName = ?2, Add1 = ?3, Add2 = ?4, City = ?5, State = ?6, Zip = ?7, Phone1 = ?8,"
    " Phone2 = ?9, Manager = ?10, DuesPaid = ?11, Dues = ?12, SeasonOpens = ?13, SeasonEnds = ?14, Notes = ?15,"
    " ModDate = ?16 WHERE ClubID = ?1;";
constexpr char DeleteClubRow[] = "DELETE FROM tblClubs WHERE ClubID = ?1;";

constexpr char AnimalExists[] = "SELECT 1 FROM tblAnimals WHERE AnimalID = ?1;";
constexpr char AnimalNames[] = "SELECT Animal FROM tblAnimals;";
constexpr char InsertAnimal[] = "INSERT INTO tblAnimals (AnimalID, Animal) VALUES (?1, ?2);";
constexpr char DeleteAnimalRow[] = "DELETE FROM tblAnimals WHERE Animal = ?1;";

constexpr char ClearOwner[] = "DELETE FROM tblOwner;";
constexpr char InsertOwner[] =
    "INSERT INTO tblOwner (Hunter, FName, LName, Add1, Add2, City, State, Zip, Phone1, EMail, URL, OneUse)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12);";

constexpr char AllHunters[] = "SELECT * FROM tblHunters;";
constexpr char AllKills[] = "SELECT * FROM tblKills;";
constexpr char AllClubs[] = "SELECT * FROM tblClubs;";
constexpr char AllWeather[] = "SELECT * FROM tblWeather;";
constexpr char AllWeapons[] = "SELECT * FROM tblWeapons;";
constexpr char AllAnimals[] = "SELECT * FROM tblAnimals;";
constexpr char OwnerRow[] = "SELECT * FROM tblOwner LIMIT 1;";

constexpr char NewKillID[] = "SELECT Value AS NewKillID FROM tblCounters WHERE Name = 'Kill';";
constexpr char NewHunterID[] = "SELECT Value AS NewHunterID FROM tblCounters WHERE Name = 'Hunter';";
constexpr char NewClubID[] = "SELECT Value AS NewClubID FROM tblCounters WHERE Name = 'Club';";
constexpr char NewAnimalID[] = "SELECT Value AS NewAnimalID FROM tblCounters WHERE Name = 'Animal';";
constexpr char NewWeaponID[] = "SELECT Value AS NewWeaponID FROM tblCounters WHERE Name = 'Weapon';";

bool exists(Connection &c, const char *sql, const QString &id) {
    StatementUse q(c.cached(sql));
    q->bind(1, id);
    return q->step();
}

// The identifier an add stores, taken inside the add's own transaction: the
// one passed in while its number is above the counter, else the next number
// after the counter (another copy of the program took the one passed in).
// The counter moves to the number taken.
QString takeIdentifier(Connection &c, const QString &id, const char *prefix, const char *counter,
                       const char *existsSql) {
    std::int64_t number = identifierNumber(id, prefix);
    std::int64_t current = 0;
    {
        StatementUse q(c.cached(ReadCounter));
        q->bind(1, QString::fromLatin1(counter));
        if (q->step())
            current = q->int64(0);
    }
    if (number <= current) {
        if (current >= LargestIdentifier)
            throw AppError(ErrorNumber::InvalidArgument,
                           QStringLiteral("No new identifier can be made: every number up to %1%2 has been handed "
                                          "out.")
                               .arg(QLatin1String(prefix))
                               .arg(LargestIdentifier));
        number = current + 1;
    }
    const QString taken = QLatin1String(prefix) + QString::number(number);
    if (exists(c, existsSql, taken))
        throw alreadyStored(taken);
    StatementUse q(c.cached(SetCounter));
    q->bind(1, QString::fromLatin1(counter)).bind(2, number).run();
    return taken;
}

// Runs a one-row change and reports the record missing when no row changed.
void changeOne(Connection &c, StatementUse &q, const QString &id) {
    q->run();
    if (c.changes() == 0)
        throw notFound(id);
}

void bindHunter(StatementUse &q, const HunterFields &f, const QDate &day) {
    using namespace HunterPos;
    q->bind(1, f[HunterID])
        .bind(2, f[Hunter])
        .bind(3, f[FName])
        .bind(4, f[LName])
        .bind(5, f[Add1])
        .bind(6, f[Add2])
        .bind(7, f[City])
        .bind(8, f[State])
        .bind(9, f[Zip])
        .bind(10, f[Phone1])
        .bind(11, f[Phone2])
        .bind(12, f[Email])
        .bind(13, f[Notes])
        .bind(14, day);
}

void bindWeapon(StatementUse &q, const WeaponText &t, const QDate &acquired, const WeaponNumbers &n, const QDate &day) {
    using namespace WeaponPos;
    q->bind(1, t[WeaponID])
        .bind(2, t[WeaponType])
        .bind(3, t[Manufacturer])
        .bind(4, t[Model])
        .bind(5, t[CalGauge])
        .bind(6, t[SN])
        .bind(7, money(n[WeaponNum::Cost], "Cost"))
        .bind(8, money(n[WeaponNum::ValueNow], "ValueNow"))
        .bind(9, t[DrawLength])
        .bind(10, t[Arrow])
        .bind(11, t[DrawWeight])
        .bind(12, acquired)
        .bind(13, t[Notes])
        .bind(14, day);
}

void bindKill(StatementUse &q, const KillText &t, const KillInts &n, const QDate &killDate, const QDate &day) {
    using namespace KillPos;
    q->bind(1, t[KillID])
        .bind(2, t[Hunter])
        .bind(3, t[Animal])
        .bind(4, killDate)
        .bind(5, t[Location])
        .bind(6, t[Weather])
        .bind(7, t[Weapon])
        .bind(8, t[CalGauge])
        .bind(9, t[Bullet])
        .bind(10, int(n[KillNum::Weight]))
        .bind(11, t[WType])
        .bind(12, int(n[KillNum::Rack]))
        .bind(13, t[BCPoints])
        .bind(14, int(n[KillNum::Distance]))
        .bind(15, t[DType])
        .bind(16, int(n[KillNum::Qty]))
        .bind(17, t[GPS])
        .bind(18, t[Notes])
        .bind(19, day);
}

void bindClub(StatementUse &q, const ClubText &t, const ClubDates &d, const Dues &dues, const QDate &day) {
    using namespace ClubPos;
    q->bind(1, t[ClubID])
        .bind(2, t[ClubName])
        .bind(3, t[Add1])
        .bind(4, t[Add2])
        .bind(5, t[City])
        .bind(6, t[State])
        .bind(7, t[Zip])
        .bind(8, t[Phone1])
        .bind(9, t[Phone2])
        .bind(10, t[Manager])
        .bind(11, t[DuesPaid]);
    if (dues)
        q->bind(12, money(*dues, "Dues"));
    else
        q->bindNull(12);
    q->bind(13, d[ClubDatePos::SeasonOpens]).bind(14, d[ClubDatePos::SeasonEnds]).bind(15, t[Notes]).bind(16, day);
}

} // namespace

// --- the shared connection ------------------------------------------------

void DataStore::configure(const QString &databasePath, const QString &password) {
    Shared &s = shared();
    std::lock_guard lock(s.mutex);
    if (s.path == databasePath && s.password == password)
        return;
    s.queries.reset();
    s.connection.reset();
    s.path = databasePath;
    s.password = password;
}

void DataStore::open() {
    std::lock_guard lock(shared().mutex);
    connection();
}

void DataStore::closeShared() {
    std::lock_guard lock(shared().mutex);
    shared().queries.reset();
    shared().connection.reset();
}

void DataStore::setClock(std::function<QDateTime()> now) {
    std::lock_guard lock(shared().mutex);
    shared().clock = std::move(now);
}

bool DataStore::isOpen() {
    std::lock_guard lock(shared().mutex);
    return shared().connection != nullptr;
}

void DataStore::createDatabase(const QString &databasePath, const QString &password) {
    if (QFileInfo::exists(databasePath))
        throw AppError(ErrorNumber::PathFileAccess,
                       QStringLiteral("The database file already exists and is left as it is: %1").arg(databasePath));
    // Built under a temporary name and moved into place whole, so that no
    // half-made database is ever found at the real path.
    const QFileInfo target(databasePath);
    const QString temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".") +
                              QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".new");
    try {
        {
            Connection c(temporary, password, Connection::Access::Create);
            c.exec("PRAGMA journal_mode=WAL;");
            Transaction t(c);
            store::schema::create(c);
            t.commit();
        }
        if (!store::files::placeNew(databasePath, temporary))
            throw AppError(ErrorNumber::PathFileAccess,
                           QStringLiteral("The database file could not be made: %1").arg(databasePath));
        // The new name is durable only once its folder is synced.
        store::files::syncFolder(databasePath);
    } catch (...) {
        store::files::removeWithJournals(temporary);
        throw;
    }
    store::files::removeWithJournals(temporary);
}

// --- instances ---------------------------------------------------------------

DataStore::DataStore() = default;
DataStore::~DataStore() = default;

namespace {

// One write: validation and changes in one transaction; false with the
// reason kept on any failure, nothing half-written.
template <typename Work> bool write(AppError &lastError, Work &&work) {
    try {
        std::lock_guard lock(shared().mutex);
        Connection &c = connection();
        Transaction t(c);
        work(c);
        t.commit();
        lastError = AppError(0, QString());
        return true;
    } catch (const AppError &e) {
        lastError = e;
    } catch (const std::exception &e) {
        lastError = AppError(ErrorNumber::DatabaseFailure, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// A whole table read in two halves by its keys: the key range, and the rows
// up to and past a key (bound as ?1), in key order.
struct Halves {
    const char *bounds, *lower, *upper;
};
constexpr Halves KillHalves{"SELECT min(rowid), max(rowid) FROM tblKills;",
                            "SELECT * FROM tblKills WHERE rowid <= ?1 ORDER BY rowid;",
                            "SELECT * FROM tblKills WHERE rowid > ?1 ORDER BY rowid;"};
constexpr Halves HunterHalves{"SELECT min(rowid), max(rowid) FROM tblHunters;",
                              "SELECT * FROM tblHunters WHERE rowid <= ?1 ORDER BY rowid;",
                              "SELECT * FROM tblHunters WHERE rowid > ?1 ORDER BY rowid;"};

// Most of a large read is decrypting pages, one core's work. A table of many
// rows is therefore read as two halves at once, on the store's connection and
// on a second one opened for the read (a few milliseconds, with the key
// already derived), each decrypting its own pages, and joined: on two cores
// that takes a little over half as long. Nothing can write in between, as
// writes wait for the store's lock, which the caller holds. Null when the
// table is small, there is one core, or anything fails (the caller then reads
// it whole, and shows the fault if there is one).
RowSetPtr readInHalves(const Halves &halves) {
    constexpr std::int64_t SplitFrom = 20000; // keys from the first to the last
    if (store::usableCores() < 2)
        return nullptr;
    try {
        Connection &own = connection();
        std::int64_t first = 0, last = 0;
        {
            StatementUse bounds(own.cached(halves.bounds));
            if (!bounds->step() || bounds->isNull(0))
                return nullptr;
            first = bounds->int64(0);
            last = bounds->int64(1);
        }
        // Keys may take the whole 64-bit range: the span is counted unsigned.
        const std::uint64_t span = std::uint64_t(last) - std::uint64_t(first);
        if (last < first || span < std::uint64_t(SplitFrom))
            return nullptr;
        const std::int64_t middle = std::int64_t(std::uint64_t(first) + span / 2);
        const Shared &s = shared();
        Connection reader(s.path, s.password, Connection::Access::QueryOnly);
        // A scan reads each page once: a few pages of cache do, and the
        // memory the reader's thread takes stays in that thread's heap.
        reader.exec("PRAGMA cache_size=-256;");
        Statement upperRows = reader.prepare(halves.upper);
        upperRows.bind(1, middle);
        RowSetPtr lower, upper;
        std::exception_ptr failed;
        {
            std::jthread other([&] {
                try {
                    upper = reader.readAll(upperRows);
                } catch (...) {
                    failed = std::current_exception();
                }
            });
            Statement &lowerRows = own.cached(halves.lower);
            lowerRows.bind(1, middle);
            lower = own.readAll(lowerRows);
        }
        if (failed || !lower->append(*upper))
            return nullptr;
        // Next time the first half makes room for both at once.
        own.cached(halves.lower).expect(std::size_t(lower->recordCount()), lower->textBytes());
        return lower;
    } catch (const std::exception &) {
        return nullptr;
    }
}

RowSetPtr read(const char *sql, const Halves *halves = nullptr) {
    std::lock_guard lock(shared().mutex);
    RowSetPtr rows = halves ? readInHalves(*halves) : nullptr;
    return rows ? rows : connection().readAll(sql);
}

} // namespace

bool DataStore::AddKill(KillText &text, KillInts &numbers, QDate &killDate) {
    KillText row = text;
    const bool ok = write(m_lastError, [&](Connection &c) {
        checkLengths(text, KillLimits);
        checkUnicode(text, KillLimits);
        checkDate(killDate, "KillDate");
        row[KillPos::KillID] = takeIdentifier(c, text[KillPos::KillID], "K-", "Kill", KillExists);
        StatementUse q(c.cached(InsertKill));
        bindKill(q, row, numbers, killDate, today());
        q->run();
    });
    if (ok)
        text[KillPos::KillID] = row[KillPos::KillID];
    return ok;
}

bool DataStore::UpdateKill(KillText &text, KillInts &numbers, QDate &killDate) {
    return write(m_lastError, [&](Connection &c) {
        requireIdentifier(text[KillPos::KillID]);
        checkLengths(text, KillLimits);
        checkUnicode(text, KillLimits);
        checkDate(killDate, "KillDate");
        StatementUse q(c.cached(UpdateKillRow));
        bindKill(q, text, numbers, killDate, today());
        changeOne(c, q, text[KillPos::KillID]);
    });
}

bool DataStore::DeleteKill(QString &killId) {
    return write(m_lastError, [&](Connection &c) {
        requireIdentifier(killId);
        StatementUse q(c.cached(DeleteKillRow));
        q->bind(1, killId);
        changeOne(c, q, killId);
    });
}

bool DataStore::AddWeapon(WeaponText &text, QDate &dateAcquired, WeaponNumbers &numbers) {
    WeaponText row = text;
    const bool ok = write(m_lastError, [&](Connection &c) {
        checkLengths(text, WeaponLimits);
        checkUnicode(text, WeaponLimits);
        checkDate(dateAcquired, "DateAccquired");
        row[WeaponPos::WeaponID] = takeIdentifier(c, text[WeaponPos::WeaponID], "W-", "Weapon", WeaponExists);
        StatementUse q(c.cached(InsertWeapon));
        bindWeapon(q, row, dateAcquired, numbers, today());
        q->run();
    });
    if (ok)
        text[WeaponPos::WeaponID] = row[WeaponPos::WeaponID];
    return ok;
}

bool DataStore::UpdateWeapon(WeaponText &text, QDate &dateAcquired, WeaponNumbers &numbers) {
    return write(m_lastError, [&](Connection &c) {
        requireIdentifier(text[WeaponPos::WeaponID]);
        checkLengths(text, WeaponLimits);
        checkUnicode(text, WeaponLimits);
        checkDate(dateAcquired, "DateAccquired");
        StatementUse q(c.cached(UpdateWeaponRow));
        bindWeapon(q, text, dateAcquired, numbers, today());
        changeOne(c, q, text[WeaponPos::WeaponID]);
    });
}

bool DataStore::AddHunter(HunterFields &fields) {
    HunterFields row = fields;
    const bool ok = write(m_lastError, [&](Connection &c) {
        checkLengths(fields, HunterLimits);
        checkUnicode(fields, HunterLimits);
        row[HunterPos::HunterID] = takeIdentifier(c, fields[HunterPos::HunterID], "H-", "Hunter", HunterExists);
        StatementUse q(c.cached(InsertHunter));
        bindHunter(q, row, today());
        q->run();
    });
    if (ok)
        fields[HunterPos::HunterID] = row[HunterPos::HunterID];
    return ok;
}

bool DataStore::UpdateHunter(HunterFields &fields) {
    return write(m_lastError, [&](Connection &c) {
        const QString &id = fields[HunterPos::HunterID];
        const QString &newName = fields[HunterPos::Hunter];
        requireIdentifier(id);
        checkLengths(fields, HunterLimits);
        checkUnicode(fields, HunterLimits);
        QString oldName;
        {
            StatementUse q(c.cached(HunterName));
            q->bind(1, id);
            if (!q->step())
                throw notFound(id);
            oldName = q->text(0);
        }
        const QDate day = today();
        {
            StatementUse q(c.cached(UpdateHunterRow));
            bindHunter(q, fields, day);
            changeOne(c, q, id);
        }
        // A corrected name keeps the hunter's kills, unless the old name still
        // belongs to another hunter.
        if (oldName != newName) {
            StatementUse others(c.cached(OthersNamed));
            others->bind(1, oldName).bind(2, id);
            const bool shared = others->step() && others->int64(0) > 0;
            if (!shared) {
                StatementUse q(c.cached(RenameKills));
                q->bind(1, oldName).bind(2, newName).bind(3, day).run();
            }
        }
    });
}

bool DataStore::DeleteHunter(QString &hunterId) {
    return write(m_lastError, [&](Connection &c) {
        requireIdentifier(hunterId);
        StatementUse q(c.cached(DeleteHunterRow));
        q->bind(1, hunterId);
        changeOne(c, q, hunterId);
    });
}

bool DataStore::DeleteAnimal(QString &animalName) {
    return write(m_lastError, [&](Connection &c) {
        if (animalName.isEmpty())
            throw AppError(ErrorNumber::InvalidArgument, QStringLiteral("No game animal name was given."));
        checkUnicode(animalName, "Animal");
        StatementUse q(c.cached(DeleteAnimalRow));
        q->bind(1, animalName);
        changeOne(c, q, animalName);
    });
}

bool DataStore::DeleteWeapon(QString &weaponId) {
    return write(m_lastError, [&](Connection &c) {
        requireIdentifier(weaponId);
        StatementUse q(c.cached(DeleteWeaponRow));
        q->bind(1, weaponId);
        changeOne(c, q, weaponId);
    });
}

bool DataStore::AddClub(ClubText &text, ClubDates &dates, Dues &dues) {
    ClubText row = text;
    const bool ok = write(m_lastError, [&](Connection &c) {
        checkLengths(text, ClubLimits);
        checkUnicode(text, ClubLimits);
        checkDate(dates[ClubDatePos::SeasonOpens], "SeasonOpens");
        checkDate(dates[ClubDatePos::SeasonEnds], "SeasonEnds");
        row[ClubPos::ClubID] = takeIdentifier(c, text[ClubPos::ClubID], "C-", "Club", ClubExists);
        StatementUse q(c.cached(InsertClub));
        bindClub(q, row, dates, dues, today());
        q->run();
    });
    if (ok)
        text[ClubPos::ClubID] = row[ClubPos::ClubID];
    return ok;
}

bool DataStore::UpdateClub(ClubText &text, ClubDates &dates, Dues &dues) {
    return write(m_lastError, [&](Connection &c) {
        requireIdentifier(text[ClubPos::ClubID]);
        checkLengths(text, ClubLimits);
        checkUnicode(text, ClubLimits);
        checkDate(dates[ClubDatePos::SeasonOpens], "SeasonOpens");
        checkDate(dates[ClubDatePos::SeasonEnds], "SeasonEnds");
        StatementUse q(c.cached(UpdateClubRow));
        bindClub(q, text, dates, dues, today());
        changeOne(c, q, text[ClubPos::ClubID]);
    });
}

bool DataStore::DeleteClub(QString &clubId) {
    return write(m_lastError, [&](Connection &c) {
        requireIdentifier(clubId);
        StatementUse q(c.cached(DeleteClubRow));
        q->bind(1, clubId);
        changeOne(c, q, clubId);
    });
}

bool DataStore::AddAnimal(AnimalFields &fields) {
    QString id;
    const bool ok = write(m_lastError, [&](Connection &c) {
        const QString &name = fields[AnimalPos::Animal];
        identifierNumber(fields[AnimalPos::AnimalID], "A-");
        checkLengths(fields, AnimalLimits);
        checkUnicode(fields, AnimalLimits);
        if (name.isEmpty())
            throw AppError(ErrorNumber::InvalidArgument, QStringLiteral("No game animal name was given."));
        {
            const QString key = caseless(name);
            StatementUse q(c.cached(AnimalNames));
            while (q->step()) {
                const QString stored = q->text(0);
                if (caseless(stored) == key)
                    throw AppError(ErrorNumber::DuplicateValue,
                                   QStringLiteral("The game animal %1 is already in the list.").arg(stored));
            }
        }
        id = takeIdentifier(c, fields[AnimalPos::AnimalID], "A-", "Animal", AnimalExists);
        StatementUse q(c.cached(InsertAnimal));
        q->bind(1, id).bind(2, name).run();
    });
    if (ok)
        fields[AnimalPos::AnimalID] = id;
    return ok;
}

RowSetPtr DataStore::GetHunters() {
    return read(AllHunters, &HunterHalves);
}
RowSetPtr DataStore::GetKills() {
    return read(AllKills, &KillHalves);
}
RowSetPtr DataStore::GetClubs() {
    return read(AllClubs);
}
RowSetPtr DataStore::GetWeather() {
    return read(AllWeather);
}
RowSetPtr DataStore::GetWeapons() {
    return read(AllWeapons);
}
RowSetPtr DataStore::GetAnimals() {
    return read(AllAnimals);
}
RowSetPtr DataStore::GetNewKillID() {
    return read(NewKillID);
}
RowSetPtr DataStore::GetNewHunterID() {
    return read(NewHunterID);
}
RowSetPtr DataStore::GetNewClubID() {
    return read(NewClubID);
}
RowSetPtr DataStore::GetNewAnimalID() {
    return read(NewAnimalID);
}
RowSetPtr DataStore::GetNewWeaponID() {
    return read(NewWeaponID);
}
RowSetPtr DataStore::GetOwner() {
    return read(OwnerRow);
}

bool DataStore::SaveOwner(OwnerFields &fields, std::uint8_t &oneUse) {
    return write(m_lastError, [&](Connection &c) {
        checkLengths(fields, OwnerLimits);
        checkUnicode(fields, OwnerLimits);
        // FName is the first word of the name, LName the rest (empty for a
        // one-word name), so that joining them with one space gives the name.
        const QString name = fields[OwnerPos::Hunter].simplified();
        const qsizetype space = name.indexOf(QLatin1Char(' '));
        const QString first = space < 0 ? name : name.left(space);
        const QString last = space < 0 ? QString() : name.mid(space + 1);
        c.cached(ClearOwner).run();
        StatementUse q(c.cached(InsertOwner));
        q->bind(1, fields[OwnerPos::Hunter])
            .bind(2, first)
            .bind(3, last)
            .bind(4, fields[OwnerPos::Add1])
            .bind(5, fields[OwnerPos::Add2])
            .bind(6, fields[OwnerPos::City])
            .bind(7, fields[OwnerPos::State])
            .bind(8, fields[OwnerPos::Zip])
            .bind(9, fields[OwnerPos::Phone1])
            .bind(10, fields[OwnerPos::EMail])
            .bind(11, fields[OwnerPos::URL])
            .bind(12, int(oneUse))
            .run();
    });
}

QString store::checkWholeFile(Job *job) {
    // A restore or a password change stops the check: the file it was
    // reading is gone or keyed anew, and the restored file has been checked.
    std::atomic<bool> stopped{false};
    const auto toldToStop = [&stopped, job] { return stopped || (job && job->stopRequested()); };
    try {
        QString path, password;
        {
            std::lock_guard lock(shared().mutex);
            connection(); // the file is proven before it is read whole
            path = shared().path;
            password = shared().password;
        }
        const std::unique_ptr<Connection> opened = Job::open(job, path, password, Connection::Access::ReadOnly);
        Connection &check = *opened;
        Job::Watch watch(job, check);
        check.setStopRequest([&stopped, job] {
            stopped = true;
            if (job)
                job->stop(); // its reads fail too: this SQLite's check heeds no interrupt
        });
        if (toldToStop())
            return QString();
        StatementUse q(check.cached("PRAGMA quick_check;"));
        const bool row = q->step();
        if (toldToStop())
            return QString();
        if (!row)
            return QStringLiteral("The database file could not be checked.");
        const QString first = q->text(0);
        if (first == QLatin1String("ok"))
            return QString();
        QStringList problems{first};
        while (problems.size() < 5 && q->step())
            problems.append(q->text(0));
        return QStringLiteral("The database file is damaged: %1").arg(problems.join(QStringLiteral("; ")));
    } catch (const AppError &e) {
        // Held off while the file changes, or stopped: not checked, not damaged.
        return toldToStop() || e.number == ErrorNumber::RecordLocked ? QString() : e.description;
    }
}

RowSetPtr store::firstRow(std::int16_t tableNumber) {
    static constexpr const char *First[] = {"SELECT * FROM tblHunters LIMIT 1;", "SELECT * FROM tblKills LIMIT 1;",
                                            "SELECT * FROM tblAnimals LIMIT 1;", "SELECT * FROM tblWeapons LIMIT 1;",
                                            "SELECT * FROM tblClubs LIMIT 1;"};
    if (tableNumber < 0 || tableNumber > 4)
        throw AppError(ErrorNumber::InvalidArgument,
                       QStringLiteral("There is no table number %1; the tables are numbered 0 to 4.").arg(tableNumber));
    return read(First[tableNumber]);
}

RowSetPtr DataStore::GetTable(std::int16_t &tableNumber) {
    switch (tableNumber) {
    case TableNo::Hunters:
        return read(AllHunters, &HunterHalves);
    case TableNo::Kills:
        return read(AllKills, &KillHalves);
    case TableNo::Animals:
        return read(AllAnimals);
    case TableNo::Weapons:
        return read(AllWeapons);
    case TableNo::Clubs:
        return read(AllClubs);
    default:
        throw AppError(ErrorNumber::InvalidArgument,
                       QStringLiteral("There is no table number %1; the tables are numbered 0 to 4.").arg(tableNumber));
    }
}

// --- the read-only query interface -----------------------------------------

namespace store {

namespace {

// Opens the reader once the store's own connection has proven the file.
Connection &queries() {
    Shared &s = shared();
    connection();
    if (s.queries && !s.queries->isOpen())
        s.queries.reset();
    if (!s.queries) {
        s.queries = std::make_unique<Connection>(s.path, s.password, Connection::Access::QueryOnly);
        // The reports and grids read each table once per opening and keep
        // the rows themselves: SQLCipher's usual 2 MB is enough, and memory
        // a larger cache took would stay after their windows close.
        s.queries->exec("PRAGMA cache_size=-2048;");
    }
    return *s.queries;
}

// The caller keeps the rows, and a table scan larger than the cache finds
// none of its pages there the next time: the cached pages would only hold
// memory after the report or grid has closed.
void releasePages(Connection &c) {
    c.exec("PRAGMA shrink_memory;");
}

} // namespace

std::shared_ptr<QueryRows> readQuery(const char *sql) {
    Shared &s = shared();
    std::lock_guard lock(s.mutex);
    try {
        Statement &statement = queries().cached(sql);
        StatementUse use(statement);
        auto result = std::make_shared<QueryRows>();
        const int columns = statement.columnCount();
        for (int i = 0; i < columns; ++i)
            result->fields.append(statement.columnName(i));
        // A text equal to the one above it in the same column shares its
        // string, as units, places and names repeat down a table.
        std::vector<QByteArray> lastBytes(static_cast<std::size_t>(columns));
        std::vector<QVariant> lastValue(static_cast<std::size_t>(columns));
        // The same read tends to return about as many rows as last time.
        static std::unordered_map<const char *, std::size_t> lastRowCount;
        result->rows.reserve(lastRowCount[sql]);
        while (statement.step()) {
            std::vector<QVariant> row;
            row.reserve(std::size_t(columns));
            for (int i = 0; i < columns; ++i) {
                const auto c = std::size_t(i);
                if (!statement.isPlainText(i)) {
                    row.push_back(statement.value(i));
                    continue;
                }
                const QByteArrayView text = statement.utf8(i);
                if (!lastValue[c].isValid() || lastBytes[c] != text) {
                    lastBytes[c] = text.toByteArray();
                    lastValue[c] = QVariant(QString::fromUtf8(text));
                }
                row.push_back(lastValue[c]);
            }
            result->rows.push_back(std::move(row));
        }
        lastRowCount[sql] = result->rows.size();
        releasePages(queries());
        return result;
    } catch (...) {
        // A failed read may mean the file changed under us: open afresh next time.
        s.queries.reset();
        throw;
    }
}

void withSharedConnection(const std::function<void(Connection &, const QString &, const QString &)> &use) {
    Shared &s = shared();
    std::lock_guard lock(s.mutex);
    use(connection(), s.path, s.password);
}

void withDatabaseClosed(const std::function<void(const QString &, const QString &)> &use) {
    Shared &s = shared();
    std::lock_guard lock(s.mutex);
    if (s.path.isEmpty())
        throw AppError(ErrorNumber::CannotOpenDatabase,
                       QStringLiteral("The database file could not be opened: no database file is set."));
    const QString path = s.path, password = s.password;
    s.queries.reset();
    s.connection.reset();
    connections::Exclusive alone(path, closingWait());
    use(path, password);
}

std::chrono::milliseconds &closingWait() {
    static std::chrono::milliseconds wait = std::chrono::seconds(10);
    return wait;
}

std::unique_ptr<Connection> openReader() {
    Shared &s = shared();
    std::lock_guard lock(s.mutex);
    connection(); // the file is proven first
    return std::make_unique<Connection>(s.path, s.password, Connection::Access::QueryOnly);
}

RowSetPtr readRows(const char *sql) {
    Shared &s = shared();
    std::lock_guard lock(s.mutex);
    try {
        // The grids hold what they read for as long as they are open.
        RowSetPtr rows = queries().readAll(sql, true);
        releasePages(queries());
        return rows;
    } catch (...) {
        // A failed read may mean the file changed under us: open afresh next time.
        s.queries.reset();
        throw;
    }
}

std::pair<QString, QString> queryFile() {
    Shared &s = shared();
    std::lock_guard lock(s.mutex);
    queries();
    return {s.path, s.password};
}

void closeQueries() {
    std::lock_guard lock(shared().mutex);
    shared().queries.reset();
}

bool queriesOpen() {
    std::lock_guard lock(shared().mutex);
    return shared().queries != nullptr;
}

} // namespace store
