#pragma once

// Schema texts of earlier versions, for tests and benchmarks that set a file
// back to how an older program made it.

// The kill and hunter triggers as schema version 3 made them.
inline constexpr char Version3Triggers[] =
    "DROP TRIGGER trgKillAdded; DROP TRIGGER trgKillRemoved; DROP TRIGGER trgKillChanged;"
    "DROP TRIGGER trgHunterAdded; DROP TRIGGER trgHunterRenamed;"
    "CREATE TRIGGER trgKillAdded AFTER INSERT ON tblKills BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = NEW.Hunter)"
    " WHERE Hunter = NEW.Hunter; END;"
    "CREATE TRIGGER trgKillRemoved AFTER DELETE ON tblKills BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = OLD.Hunter)"
    " WHERE Hunter = OLD.Hunter; END;"
    "CREATE TRIGGER trgKillChanged AFTER UPDATE OF Hunter, Qty ON tblKills BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = OLD.Hunter)"
    " WHERE Hunter = OLD.Hunter;"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = NEW.Hunter)"
    " WHERE Hunter = NEW.Hunter; END;"
    "CREATE TRIGGER trgHunterAdded AFTER INSERT ON tblHunters BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = NEW.Hunter)"
    " WHERE ID = NEW.ID; END;"
    "CREATE TRIGGER trgHunterRenamed AFTER UPDATE OF Hunter ON tblHunters BEGIN"
    " UPDATE tblHunters SET Kills = (SELECT COALESCE(SUM(Qty), 0) FROM tblKills WHERE Hunter = NEW.Hunter)"
    " WHERE ID = NEW.ID; END;";
