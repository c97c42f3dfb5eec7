#include "store/Schema.h"

#include "store/Connection.h"

namespace store::schema {

namespace {

// Field names and order are read by the reports; keep them as they are.
constexpr const char *Tables[] = {
    "CREATE TABLE tblHunters ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " HunterID TEXT NOT NULL UNIQUE,"
    " Hunter TEXT,"
    " FName TEXT,"
    " LName TEXT,"
    " Add1 TEXT,"
    " Add2 TEXT,"
    " City TEXT,"
    " State TEXT,"
    " Zip TEXT,"
    " Phone1 TEXT,"
    " Phone2 TEXT,"
    " Phone3 TEXT,"
    " Email TEXT,"
    " Notes TEXT,"
    " Kills INTEGER NOT NULL DEFAULT 0,"
    " AddDate DATE,"
    " ModDate DATE);",

    "CREATE TABLE tblWeapons ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " WeaponID TEXT NOT NULL UNIQUE,"
    " WeaponType TEXT,"
    " Manufacturer TEXT,"
    " Model TEXT,"
    " CalGauge TEXT,"
    " SN TEXT,"
    " Cost REAL,"
    " ValueNow REAL,"
    " DrawLength TEXT,"
    " Arrow TEXT,"
    " DrawWeight TEXT,"
    " DateAccquired DATE,"
    " Notes TEXT,"
    " AddDate DATE,"
    " ModDate DATE);",

    "CREATE TABLE tblKills ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " KillID TEXT NOT NULL UNIQUE,"
    " Hunter TEXT,"
    " Animal TEXT,"
    " KillDate DATE,"
    " Location TEXT,"
    " Weather TEXT,"
    " Weapon TEXT,"
    " CalGauge TEXT,"
    " Bullet TEXT,"
    " Weight INTEGER,"
    " WType TEXT,"
    " Rack INTEGER,"
    " BCPoints TEXT,"
    " Distance INTEGER,"
    " DType TEXT,"
    " Qty INTEGER,"
    " GPS TEXT,"
    " Notes TEXT,"
    " AddDate DATE,"
    " ModDate DATE);",

    "CREATE TABLE tblClubs ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ClubID TEXT NOT NULL UNIQUE,"
    " ClubName TEXT,"
    " Add1 TEXT,"
    " Add2 TEXT,"
    " City TEXT,"
    " State TEXT,"
    " Zip TEXT,"
    " Phone1 TEXT,"
    " Phone2 TEXT,"
    " Manager TEXT,"
    " DuesPaid TEXT,"
    " Dues REAL,"
    " SeasonOpens DATE,"
    " SeasonEnds DATE,"
    " Notes TEXT,"
    " AddDate DATE,"
    " ModDate DATE);",

    "CREATE TABLE tblAnimals ("
    " AnimalID TEXT NOT NULL UNIQUE,"
    " Animal TEXT NOT NULL);",

    "CREATE TABLE tblWeather ("
    " Weather TEXT);",

    "CREATE TABLE tblOwner ("
    " Hunter TEXT,"
    " FName TEXT,"
    " LName TEXT,"
    " Add1 TEXT,"
    " Add2 TEXT,"
    " City TEXT,"
    " State TEXT,"
    " Zip TEXT,"
    " Phone1 TEXT,"
    " EMail TEXT,"
    " URL TEXT,"
    " OneUse INTEGER NOT NULL DEFAULT 0);",

    // The highest identifier number ever handed out per record type.
    "CREATE TABLE tblCounters ("
    " Name TEXT PRIMARY KEY,"
    " Value INTEGER NOT NULL DEFAULT 0);",

    "INSERT INTO tblCounters (Name, Value) VALUES"
    " ('Hunter', 0), ('Weapon', 0), ('Kill', 0), ('Club', 0), ('Animal', 0);",

    "CREATE INDEX idxKillsHunter ON tblKills (Hunter);",
    "CREATE INDEX idxHuntersHunter ON tblHunters (Hunter);",

    // A hunter's Kills is the sum of Qty of the kills that bear the hunter's
    // full name; these keep it so whatever changes (replaced in version 4).
    "CREATE TRIGGER trgKillAdded AFTER INSERT ON tblKills BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = NEW.Hunter)"
    " WHERE Hunter = NEW.Hunter;"
    " END;",

    "CREATE TRIGGER trgKillRemoved AFTER DELETE ON tblKills BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = OLD.Hunter)"
    " WHERE Hunter = OLD.Hunter;"
    " END;",

    "CREATE TRIGGER trgKillChanged AFTER UPDATE OF Hunter, Qty ON tblKills BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = OLD.Hunter)"
    " WHERE Hunter = OLD.Hunter;"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = NEW.Hunter)"
    " WHERE Hunter = NEW.Hunter;"
    " END;",

    "CREATE TRIGGER trgHunterAdded AFTER INSERT ON tblHunters BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = NEW.Hunter)"
    " WHERE ID = NEW.ID;"
    " END;",

    "CREATE TRIGGER trgHunterRenamed AFTER UPDATE OF Hunter ON tblHunters BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = NEW.Hunter)"
    " WHERE ID = NEW.ID;"
    " END;",

    "PRAGMA user_version = 1;",
};

// From version 1 to 2: the statistics filter every kill by date and group
// by animal, hunter or weapon; these indexes hold just those fields, so a
// season reads a slice of one small index instead of the whole table.
constexpr const char *ToVersion2[] = {
    "CREATE INDEX idxKillsDateAnimal ON tblKills (KillDate, Animal, Qty);",
    "CREATE INDEX idxKillsDateHunter ON tblKills (KillDate, Hunter, Qty);",
    "CREATE INDEX idxKillsDateWeapon ON tblKills (KillDate, Weapon, Qty);",
    "CREATE INDEX idxKillsDateWeight ON tblKills (KillDate, Animal, Weight, WType, Hunter) WHERE Weight > 0;",
    "CREATE INDEX idxKillsDateDistance ON tblKills (KillDate, Animal, Distance, DType, Hunter) WHERE Distance > 0;",
    "PRAGMA user_version = 2;",
};

// From version 2 to 3: hunting licences and the tags put on kills, in
// tables of their own, so the record tables above stay as they are. Each
// step may run again over what it made.
constexpr const char *ToVersion3[] = {
    "CREATE TABLE IF NOT EXISTS tblLicences ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " LicenceID TEXT NOT NULL UNIQUE,"
    " Hunter TEXT,"
    " State TEXT,"
    " LicenceName TEXT,"
    " LicenceNo TEXT,"
    " Season INTEGER,"
    " ValidFrom DATE,"
    " ValidTo DATE,"
    " Animal TEXT,"
    " Tags INTEGER NOT NULL DEFAULT 0,"
    " Cost REAL,"
    " Notes TEXT,"
    " AddDate DATE,"
    " ModDate DATE);",

    // A kill carries at most one tag; a licence's tag numbers run from 1 to its Tags.
    "CREATE TABLE IF NOT EXISTS tblLicenceTags ("
    " LicenceID TEXT NOT NULL,"
    " TagNo INTEGER NOT NULL,"
    " KillID TEXT NOT NULL UNIQUE,"
    " AddDate DATE,"
    " PRIMARY KEY (LicenceID, TagNo));",

    "CREATE INDEX IF NOT EXISTS idxLicencesHunter ON tblLicences (Hunter);",
    "INSERT OR IGNORE INTO tblCounters (Name, Value) VALUES ('Licence', 0);",
    "PRAGMA user_version = 3;",
};

// From version 3 to 4: the kill triggers move a hunter's Kills by the one
// kill's Qty instead of summing all of that hunter's kills again, so an add
// costs the same however many kills the hunter has. A hunter added or renamed
// still counts their kills once. Every hunter row bearing the name moves (two
// hunters may share one). The totals are worked out afresh once, so that a
// file whose totals went wrong is mended. The step may run again.
constexpr const char *ToVersion4[] = {
    "DROP TRIGGER IF EXISTS trgKillAdded;",
    "DROP TRIGGER IF EXISTS trgKillRemoved;",
    "DROP TRIGGER IF EXISTS trgKillChanged;",
    "DROP TRIGGER IF EXISTS trgHunterAdded;",
    "DROP TRIGGER IF EXISTS trgHunterRenamed;",

    "CREATE TRIGGER trgKillAdded AFTER INSERT ON tblKills BEGIN"
    " UPDATE tblHunters SET Kills = Kills + COALESCE(NEW.Qty, 0) WHERE Hunter = NEW.Hunter;"
    " END;",

    "CREATE TRIGGER trgKillRemoved AFTER DELETE ON tblKills BEGIN"
    " UPDATE tblHunters SET Kills = Kills - COALESCE(OLD.Qty, 0) WHERE Hunter = OLD.Hunter;"
    " END;",

    // A save that leaves both fields as they were moves nothing.
    "CREATE TRIGGER trgKillChanged AFTER UPDATE OF Hunter, Qty ON tblKills"
    " WHEN OLD.Hunter IS NOT NEW.Hunter OR OLD.Qty IS NOT NEW.Qty BEGIN"
    " UPDATE tblHunters SET Kills = Kills - COALESCE(OLD.Qty, 0) WHERE Hunter = OLD.Hunter;"
    " UPDATE tblHunters SET Kills = Kills + COALESCE(NEW.Qty, 0) WHERE Hunter = NEW.Hunter;"
    " END;",

    "CREATE TRIGGER trgHunterAdded AFTER INSERT ON tblHunters BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = NEW.Hunter)"
    " WHERE ID = NEW.ID;"
    " END;",

    // Only a changed name counts again: a hunter's every save writes Hunter.
    "CREATE TRIGGER trgHunterRenamed AFTER UPDATE OF Hunter ON tblHunters"
    " WHEN OLD.Hunter IS NOT NEW.Hunter BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = NEW.Hunter)"
    " WHERE ID = NEW.ID;"
    " END;",

    // Summed in one pass over an index that holds both fields: summing
    // each hunter's kills apart reads every kill row from the file, which
    // at a million kills keeps the first start waiting for minutes.
    "DROP TABLE IF EXISTS temp.tmpKillTotals;",
    "CREATE TEMP TABLE tmpKillTotals (Hunter TEXT PRIMARY KEY, Total);",
    "INSERT INTO tmpKillTotals (Hunter, Total)"
    " SELECT Hunter, SUM(Qty) FROM tblKills INDEXED BY idxKillsDateHunter WHERE Hunter IS NOT NULL GROUP BY Hunter;",
    "UPDATE tblHunters SET Kills ="
    " COALESCE((SELECT t.Total FROM tmpKillTotals t WHERE t.Hunter = tblHunters.Hunter), 0);",
    "DROP TABLE temp.tmpKillTotals;",
    "PRAGMA user_version = 4;",
};

void run(Connection &connection, const auto &steps) {
    for (const char *sql : steps)
        connection.exec(sql);
}

constexpr const char *CountOwnTables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN"
    " ('tblHunters', 'tblWeapons', 'tblKills', 'tblClubs', 'tblAnimals', 'tblWeather', 'tblOwner', 'tblCounters');";

} // namespace

void create(Connection &connection) {
    static_assert(Version == 4, "create and upgrade must run every step up to Version");
    // A new file goes through the same steps as an upgraded one.
    run(connection, Tables);
    run(connection, ToVersion2);
    run(connection, ToVersion3);
    run(connection, ToVersion4);
}

void upgrade(Connection &connection) {
    if (connection.scalar("PRAGMA user_version;") >= Version)
        return;
    Transaction t(connection);
    // Read again inside the write lock: another start may have upgraded it.
    const auto version = connection.scalar("PRAGMA user_version;");
    if (version < 2)
        run(connection, ToVersion2);
    if (version < 3)
        run(connection, ToVersion3);
    if (version < 4)
        run(connection, ToVersion4);
    t.commit();
}

void verify(Connection &connection) {
    const auto version = connection.scalar("PRAGMA user_version;");
    const auto tables = connection.scalar(CountOwnTables);
    if (version < 1 || tables != 8)
        throw AppError(ErrorNumber::CannotOpenDatabase,
                       QStringLiteral("The database file could not be opened: the password is wrong or the file is "
                                      "not a Tallowby database."));
    if (version > Version)
        throw AppError(ErrorNumber::CannotOpenDatabase,
                       QStringLiteral("The database file was made by a newer version of Tallowby and cannot be "
                                      "opened by this one."));
}

} // namespace store::schema
