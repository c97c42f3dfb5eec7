/*
 * Brings a CSV file into one kind of record. The headings from readHead are tied to entries of
 * targets() by matchColumns or rememberedMapping, and a Plan carries that choice on as one target
 * index for each column, with -1 for a column left out. preview, run and saveRefused then reopen
 * the file and pass its rows, in file order, through a Judge of their own, which remembers what
 * earlier rows held. preview counts and stores nothing, run stores inside one batch that it
 * commits at the end of the file, and saveRefused writes the refused rows to a new file with their
 * reasons.
 */
#include "shell/ImportWork.h"

#include "animals/AnimalKind.h"
#include "clubs/ClubKind.h"
#include "hunters/HunterKind.h"
#include "imports/Headings.h"
#include "kills/KillKind.h"
#include "licences/LicenceKind.h"
#include "platform/ConfFile.h"
#include "platform/Convert.h"
#include "platform/FormulaGuard.h"
#include "platform/ProgramFolder.h"
#include "reports/CsvExport.h"
#include "reports/ExportFile.h"
#include "store/Background.h"
#include "store/Backup.h"
#include "store/Batch.h"
#include "store/DataStore.h"
#include "store/RowStream.h"
#include "weapons/WeaponKind.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace shell::importing {

namespace {

QString latin(const char *text) {
    // A null pointer gives an empty string, so a name that a kind leaves out can be passed in
    // without a test.
    return text ? QString::fromLatin1(text) : QString();
}

// Game animals are one name whatever their case, as the store compares them.
QString caseless(const QString &text) {
    return text.toCaseFolded().toUpper().toCaseFolded();
}

QString shownCaption(const records::Field &f) {
    if (f.accessibleName)
        return latin(f.accessibleName);
    // A units field is named by its first and last unit words, joined by "or".
    if (f.control == records::Control::Units && !f.units.empty())
        return QStringLiteral("%1 or %2").arg(latin(f.units[0].word), latin(f.units[f.units.size() - 1].word));
    QString c = latin(f.caption);
    // A doubled ampersand is a real one and a single one marks the shortcut key. The pairs are
    // parked as \x01 while the single ones are removed, so "&Fish && Game" becomes "Fish & Game".
    c.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    c.remove(QLatin1Char('&'));
    c.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return c;
}

// The heading of the list column that shows `field`, when no other column has the same.
QString listHeading(const records::Kind &k, const char *field) {
    const int at = FieldTables::columnOf(k.columns, field);
    if (at < 0)
        return QString();
    const QString heading = latin(k.columns[std::size_t(at)].heading);
    // The count takes in the column itself, so 1 means the heading is unique. A heading shared by
    // two columns could not tell which field is meant, and gives an empty string.
    int same = 0;
    for (const ListColumn &c : k.columns)
        same += imports::headingKey(latin(c.heading)) == imports::headingKey(heading);
    return same == 1 ? heading : QString();
}

// Headings other files commonly give a field.
const std::pair<const char *, const char *> aliases[] = {
    {"DateAccquired", "Date Acquired"},
    {"Zip", "Zip Code"},
    {"Email", "E-mail"},
    {"Phone1", "Phone"},
    {"SN", "Serial No"},
};

QString settingsFile() {
    return ProgramFolder::file(QStringLiteral("/tallowby.conf"));
}

QString mappingKey(const ImportKind &kind, const QStringList &headings) {
    return kind.key + QLatin1Char('-') + imports::headingSetKey(headings);
}

// Written by rememberMapping for a column that is not imported, and read back by rememberedMapping
// as -1.
const QString NotImported = QStringLiteral("-");

bool hasRule(const records::Kind &k, const char *field, records::Rule::Check check) {
    for (const records::Rule &r : k.rules)
        if (r.check == check && qstrcmp(r.field, field) == 0)
            return true;
    return false;
}

// Writes a number as a user would type it in that locale, with no group separators and no padding
// digits: with a decimal comma, 1234.5 becomes "1234,5" and not "1.234,5".
QString numberText(double value, const QLocale &locale) {
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

const std::vector<ImportKind> &kinds() {
    // Built once and then constant, so the pointers that kindByKey gives out stay valid while the
    // program runs.
    static const std::vector<ImportKind> table{
        {.key = QStringLiteral("hunters"),
         .title = QStringLiteral("Hunters"),
         .kind = hunterKind,
         .computed = {QStringLiteral("Kills"), QStringLiteral("Phone3")},
         .fullName = true},
        {.key = QStringLiteral("weapons"), .title = QStringLiteral("Weapons"), .kind = weaponKind},
        {.key = QStringLiteral("clubs"), .title = QStringLiteral("Hunt Clubs"), .kind = clubKind},
        {.key = QStringLiteral("kills"),
         .title = QStringLiteral("Kills"),
         .kind = killKind,
         .namesHuntersAndAnimals = true,
         .hunterField = QStringLiteral("Hunter"),
         .animalField = QStringLiteral("Animal")},
        {.key = QStringLiteral("licences"),
         .title = QStringLiteral("Licences"),
         .kind = licenceKind,
         .computed = {QStringLiteral("TagsUsed")},
         .namesHuntersAndAnimals = true,
         .hunterField = QStringLiteral("Hunter"),
         .animalField = QStringLiteral("Animal")},
        {.key = QStringLiteral("animals"),
         .title = QStringLiteral("Game Animals"),
         .kind = animalKind,
         .uniqueCaseless = true,
         .uniqueField = QStringLiteral("Animal")},
    };
    return table;
}

const ImportKind *kindByKey(const QString &key) {
    for (const ImportKind &k : kinds())
        if (k.key == key)
            return &k;
    // Callers have to allow for null, which is the answer to an unknown key.
    return nullptr;
}

// The position in this list is what a mapping stores, so the order has to be the same on each call
// for a kind. The fields come first in the kind's own order, then the identifier, the full name
// where the kind has one, and last the computed columns.
QList<Target> targets(const ImportKind &kind) {
    const records::Kind &k = kind.kind();
    QList<Target> out;
    for (std::size_t i = 0; i < k.fields.size(); ++i) {
        const records::Field &f = k.fields[i];
        // The headings are the names a column may go by: the field's own name and its caption
        // here, then the list heading and the common aliases below.
        Target t{Target::Field, latin(f.field), shownCaption(f), {latin(f.field), shownCaption(f)}, int(i)};
        const QString list = listHeading(k, f.field);
        if (!list.isEmpty())
            t.headings.append(list);
        for (const auto &[field, heading] : aliases)
            if (qstrcmp(field, f.field) == 0)
                t.headings.append(QString::fromUtf8(heading));
        out.append(t);
    }
    // Role Identifier carries no field index. Judge::judge keeps its text apart from the row's
    // values and uses it to find the record to update.
    Target id{Target::Identifier,
              latin(k.idField),
              QStringLiteral("Identifier (%1)").arg(latin(k.idField)),
              {latin(k.idField)}};
    if (const QString list = listHeading(k, k.idField); !list.isEmpty())
        id.headings.append(list);
    out.append(id);
    if (kind.fullName)
        out.append({Target::FullName,
                    QStringLiteral("Hunter"),
                    QStringLiteral("Full Name"),
                    {QStringLiteral("Hunter"), QStringLiteral("Full Name"), QStringLiteral("Name")}});
    // Computed columns are listed so that a heading for them is recognised. Judge::judge passes
    // over their cells, since the program keeps these values itself.
    QStringList computed = kind.computed;
    computed << QStringLiteral("AddDate") << QStringLiteral("ModDate");
    for (const QString &c : computed)
        out.append({Target::Computed, c, QStringLiteral("%1 (kept by the program)").arg(c), {c}});
    return out;
}

FileHead readHead(const QString &path) {
    FileHead head;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        head.failure = QStringLiteral("The file %1 could not be opened: %2.").arg(path, file.errorString());
        return head;
    }
    head.size = file.size();
    imports::CsvReader reader(file);
    imports::CsvRecord record;
    // next() gives false both at the end and on a read error; failed() tells the two apart.
    if (!reader.next(record)) {
        head.failure = reader.failed() ? reader.error() : QStringLiteral("The file is empty.");
        return head;
    }
    // A first line with a problem of its own cannot serve as headings, so the file is refused here
    // with the line number and not row by row later.
    if (!record.problem.isEmpty()) {
        head.failure = QStringLiteral("Line %1: %2").arg(record.line).arg(record.problem);
        return head;
    }
    head.headings = record.fields;
    head.encoding = reader.encoding();
    head.separator = reader.separator();
    head.separatorLine = reader.separatorLine();
    head.notUtf8Places = reader.notUtf8Places();
    head.firstNotUtf8Line = reader.firstNotUtf8Line();
    return head;
}

Mapping matchColumns(const ImportKind &kind, const QStringList &headings) {
    // One list of names for each target, in the order of targets(), so the indexes that come back
    // from matchHeadings are target indexes.
    QList<QStringList> answers;
    for (const Target &t : targets(kind))
        answers.append(t.headings);
    imports::HeadingMatch match = imports::matchHeadings(headings, answers);
    // The refused rows' file, mended: its reasons are no field.
    if (headings.size() > 1 && imports::headingKey(headings.last()) == imports::headingKey(RefusedReasonHeading) &&
        match.fieldOfColumn.last() < 0) {
        // Matching again without the last column keeps the whole answer, ownExport included, free
        // of the reason column. The two appends then bring the lists back to one entry for each
        // heading. The column is dropped only if it matched no field and is not the sole column.
        match = imports::matchHeadings(headings.mid(0, headings.size() - 1), answers);
        match.fieldOfColumn.append(-1);
        match.reasons.append(QStringLiteral("Why the row was refused before; not imported."));
    }
    return {match.fieldOfColumn, match.reasons, match.ownExport};
}

// Gives the mapping saved for this kind and these headings, or an empty list if there is none that
// fits. It is taken whole or not at all: a wrong number of names, or one name that is no longer a
// target, drops it.
QList<int> rememberedMapping(const ImportKind &kind, const QStringList &headings) {
    const QString text = ConfFile::value(settingsFile(), QStringLiteral("Import"), mappingKey(kind, headings));
    if (text.isEmpty())
        return {};
    const QStringList names = text.split(QLatin1Char(','));
    if (names.size() != headings.size())
        return {};
    const QList<Target> all = targets(kind);
    QList<int> out;
    for (const QString &name : names) {
        int found = -1;
        // NotImported skips the search and stays -1. For a saved text of "FName,-,LName" the
        // result is the index of FName, then -1, then the index of LName.
        for (qsizetype t = 0; t < all.size() && name != NotImported; ++t)
            if (all.at(t).name == name)
                found = int(t);
        if (found < 0 && name != NotImported)
            return {};
        out.append(found);
    }
    return out;
}

void rememberMapping(const ImportKind &kind, const QStringList &headings, const QList<int> &targetOfColumn) {
    // The names are saved, not the indexes, so a saved mapping still reads correctly if the order
    // of targets() changes.
    const QList<Target> all = targets(kind);
    QStringList names;
    for (int t : targetOfColumn)
        names.append(t >= 0 && t < all.size() ? all.at(t).name : NotImported);
    ConfFile::setValue(settingsFile(), QStringLiteral("Import"), mappingKey(kind, headings),
                       names.join(QLatin1Char(',')));
}

// The fields that no column carries. On an update Judge::judge fills them from the stored record,
// as the kind's update call is given a full set of values and not just the changed ones. It is
// empty when the plan does not update, and readHoldings then collects identifiers without field
// values.
QStringList keptOnUpdate(const Plan &plan) {
    if (!plan.kind || !plan.updateByIdentifier)
        return {};
    const QList<Target> all = targets(*plan.kind);
    QSet<QString> carried;
    for (int t : plan.targetOfColumn)
        if (t >= 0 && t < all.size() && all.at(t).role == Target::Field)
            carried.insert(all.at(t).name);
    QStringList out;
    for (const records::Field &f : plan.kind->kind().fields)
        if (!carried.contains(latin(f.field)))
            out.append(latin(f.field));
    return out;
}

namespace {
// A kind's records a piece at a time (a large table is never read whole),
// or in one read where the table is small or has no read in pieces.
void eachPiece(::DataStore &ds, RowSetPtr (::DataStore::*read)(), const std::function<void(const RowSetPtr &)> &take) {
    constexpr std::size_t Piece = 8192;
    const std::unique_ptr<store::RowStream> stream = ::DataStore::Stream(read, Piece, Piece, Piece, {});
    // No stream means that this read cannot be had in pieces, so the whole set is handed over in
    // one call.
    if (!stream) {
        take((ds.*read)());
        return;
    }
    for (;;) {
        // Ended before the take: then every piece is in what it gives.
        const bool ended = stream->ended();
        for (const RowSetPtr &piece : stream->take())
            take(piece);
        if (ended)
            break;
        // Nothing is left to take for the moment; the wait gives way to the reader and wakes again
        // after 50 milliseconds at the latest.
        stream->waitForPiece(std::chrono::milliseconds(50));
    }
    // Asked after the loop because a stream that failed has ended too. Without these two tests a
    // partly read table would pass for the whole one, and stored records would look new to Judge.
    if (const std::optional<AppError> failure = stream->failure())
        throw *failure;
    if (stream->interrupted())
        throw AppError(ErrorNumber::DatabaseFailure,
                       QStringLiteral("The stored records could not be read whole: the database was restored or its "
                                      "password changed meanwhile. Choose the file again."));
}

// Gathers what Judge looks things up in: identifiers, the values to keep on an update, stored
// records for finding duplicates, and the hunter and animal names. With a null plan no stored
// records are added to h.stored, and a kind without an identifier field is then not read at all.
Holdings readHoldings(const ImportKind &kind, const QStringList &kept, const Plan *plan) {
    Holdings h;
    ::DataStore ds;
    const records::Kind &k = kind.kind();
    const auto each = [](RowSetPtr rows, const QString &field, const std::function<void(const QString &)> &take) {
        if (!rows || rows->isEmpty())
            return;
        const int column = int(rows->fieldNames().indexOf(field));
        for (int r = 0; r < rows->recordCount(); ++r)
            take(rows->valueAt(r, column).toString());
    };
    const auto keep = [&](const RowSetPtr &rows) {
        // The values as the kind's store call takes them from a window's boxes.
        const int idColumn = rows ? int(rows->fieldNames().indexOf(latin(k.idField))) : -1;
        // Each kept field is paired with its column once for the piece, so the row loop below does
        // no search by name. A field the read does not return is left out.
        std::vector<std::pair<const records::Field *, int>> columns;
        for (const records::Field &f : k.fields)
            if (kept.contains(latin(f.field)) && rows)
                if (const int c = int(rows->fieldNames().indexOf(latin(f.field))); c >= 0)
                    columns.emplace_back(&f, c);
        for (int r = 0; rows && idColumn >= 0 && r < rows->recordCount(); ++r) {
            const QString id = rows->valueAt(r, idColumn).toString();
            h.identifiers.insert(id);
            records::Values &values = h.kept[id];
            for (const auto &[f, c] : columns) {
                const QVariant v = rows->valueAt(r, c);
                QString text;
                // The text takes the same form that convert() gives a cell: empty for null,
                // dateText for dates, plain digits in the program's locale for money. Kept values
                // and values from the file can then stand side by side in one row.
                if (v.isNull() || !v.isValid())
                    text.clear();
                else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                    text = records::dateText(v.toDate());
                else if (f->control == records::Control::Money)
                    text = numberText(v.toDouble(), QLocale());
                else
                    text = v.toString();
                values.insert(latin(f->field), text);
            }
        }
    };
    // One read of the kind's records serves all that is taken from them.
    if (plan)
        h.stored = StoredRecords(*plan);
    if (k.read && (k.idField || plan))
        eachPiece(ds, k.read, [&](const RowSetPtr &rows) {
            // With no fields to keep, the identifiers are enough; otherwise keep() collects them
            // along with the values.
            if (k.idField && kept.isEmpty())
                each(rows, latin(k.idField), [&](const QString &id) { h.identifiers.insert(id); });
            if (k.idField && !kept.isEmpty())
                keep(rows);
            if (plan && rows)
                h.stored.add(*rows);
        });
    // Called after the last add and before Judge makes its first take().
    h.stored.finish();
    // Hunter names are held as they are and so compare by exact spelling. Animals are held under
    // their caseless form with the stored spelling as the value, which lets Judge replace the
    // file's spelling with the stored one.
    if (kind.namesHuntersAndAnimals)
        each(ds.GetHunters(), QStringLiteral("Hunter"), [&](const QString &name) { h.hunters.insert(name); });
    // The animal kind names no other record, but it needs the list to find a name that is already
    // taken.
    if (kind.namesHuntersAndAnimals || kind.uniqueCaseless)
        each(ds.GetAnimals(), QStringLiteral("Animal"),
             [&](const QString &name) { h.animals.insert(caseless(name), name); });
    return h;
}
} // namespace

Holdings readHoldings(const ImportKind &kind, const QStringList &kept) {
    return readHoldings(kind, kept, nullptr);
}

Holdings readHoldings(const Plan &plan) {
    return readHoldings(*plan.kind, keptOnUpdate(plan), &plan);
}

// --- one row ------------------------------------------------------------------

Judge::Judge(const Plan &plan, Holdings holdings)
    : m_plan(plan), m_holdings(std::move(holdings)), m_targets(targets(*plan.kind)) {
    // These rules say how the file writes its numbers and dates. What convert() gives out follows
    // QLocale() instead, so the two may differ.
    m_rules.locale = plan.locale;
    m_rules.ownExport = plan.ownExport;
}

// Turns one cell into the text a window's box would hold. It returns the reason for a refusal, or
// an empty string when the cell is accepted. An empty cell is accepted in each of these controls;
// whether the field may be empty is for the rules in judge() to say.
QString Judge::convert(const records::Field &field, const QString &raw, QString &value) const {
    const QString caption = shownCaption(field);
    const auto refused = [&](const QString &reason) { return caption + QStringLiteral(": ") + reason; };
    switch (field.control) {
    case records::Control::Text:
    case records::Control::Notes: {
        QString v = imports::cellText(raw);
        // Notes keep their outer spaces and line ends; a one-line text does not.
        if (field.control == records::Control::Text)
            v = v.trimmed();
        // The case is changed before the length is tested because it can change the length: ß
        // becomes SS in upper case.
        if (field.textCase == TextCase::Upper)
            v = v.toUpper();
        else if (field.textCase == TextCase::Lower)
            v = v.toLower();
        // A maxLength of 0 means no limit.
        if (field.maxLength > 0 && v.size() > field.maxLength)
            return QStringLiteral("%1 takes at most %2 characters; %3 were given.")
                .arg(caption)
                .arg(field.maxLength)
                .arg(v.size());
        value = v;
        return {};
    }
    case records::Control::Money: {
        const imports::Parsed<double> p = imports::parseMoney(raw, m_rules);
        if (p.refused())
            return refused(p.reason);
        // As a box would hold it: the kind's store call reads it by the regional rules in effect.
        value = p.value ? numberText(*p.value, QLocale()) : QString();
        return {};
    }
    case records::Control::Date: {
        const imports::Parsed<QDate> p = imports::parseDate(raw, m_rules);
        if (p.refused())
            return refused(p.reason);
        value = p.value ? records::dateText(*p.value) : QString();
        return {};
    }
    case records::Control::Whole: {
        const imports::Parsed<double> p = imports::parseNumber(raw, m_rules);
        if (p.refused())
            return refused(p.reason);
        value.clear();
        if (!p.value)
            return {};
        // 12.5 differs from its floor, 12, and is refused, while 12.0 passes and is written as
        // "12".
        if (*p.value != std::floor(*p.value))
            return refused(QStringLiteral("%1 is not a whole number.").arg(imports::cellText(raw).trimmed()));
        // Both ends are allowed, so 32767 passes and 32768 is refused. The test has to come before
        // the cast to qint64, which is undefined for a double too large for it.
        if (*p.value < -32768 || *p.value > 32767)
            return refused(QStringLiteral("%1 is out of range; the field takes -32768 to 32767.")
                               .arg(imports::cellText(raw).trimmed()));
        value = QString::number(qint64(*p.value));
        return {};
    }
    case records::Control::Units: {
        // The field does not say what it measures, so its first unit word decides: Pounds makes it
        // a weight, and anything else, or no units at all, a distance.
        const bool weight = !field.units.empty() && qstrcmp(field.units[0].word, "Pounds") == 0;
        const imports::Parsed<QString> p =
            imports::parseUnit(raw, weight ? imports::UnitKind::Weight : imports::UnitKind::Distance);
        if (p.refused())
            return refused(p.reason);
        value = p.value.value_or(QString());
        return {};
    }
    case records::Control::Choice:
    case records::Control::Options: {
        const QString v = imports::cellText(raw).simplified();
        value.clear();
        if (v.isEmpty())
            return {};
        // A list the store fills (hunters, game animals) is checked against the store's names.
        const QString name = latin(field.field);
        if (field.fromStore.read || (m_plan.kind->namesHuntersAndAnimals &&
                                     (name == m_plan.kind->hunterField || name == m_plan.kind->animalField))) {
            // Taken over as written. judge() compares the hunter and animal fields with the
            // holdings afterwards, when it can also add a missing animal.
            value = v;
            return {};
        }
        // The list's own spelling is what gets stored: with a choice "Male", a cell "male" gives
        // "Male". A field without a list of choices refuses any text.
        const QStringList choices = field.choices ? field.choices() : QStringList();
        for (const QString &c : choices)
            if (c.compare(v, Qt::CaseInsensitive) == 0)
                value = c;
        if (value.isEmpty())
            return refused(QStringLiteral("\"%1\" is not one of %2.").arg(v, choices.join(QStringLiteral(", "))));
        return {};
    }
    }
    return {};
}

// Makes a Row from one record: converts the cells, decides between add and update, fills the gaps,
// then applies the rules and name checks. The reasons are collected, not cut off at the first, and
// an empty reason means the row is accepted. Call it once for each record, in file order, because
// it notes identifiers and names as it goes.
Row Judge::judge(const imports::CsvRecord &record) {
    const ImportKind &kind = *m_plan.kind;
    const records::Kind &k = kind.kind();
    Row row;
    row.line = record.line;
    QStringList reasons;
    if (!record.problem.isEmpty())
        reasons << record.problem;
    if (record.notUtf8 && !m_plan.keepNotUtf8)
        reasons << QStringLiteral("The line holds bytes that are not UTF-8 (shown as \uFFFD); mend them, or tick "
                                  "\"Import the lines with bytes that are not UTF-8\".");
    // Blank cells past the headings are let through, as trailing separators make them. With three
    // headings "a,b,c,," passes, while "a,b,c,,x" is refused as having 5 fields. One such cell is
    // enough, hence the break.
    for (qsizetype c = m_plan.headings.size(); c < record.fields.size(); ++c)
        if (!record.fields.at(c).trimmed().isEmpty()) {
            reasons << QStringLiteral("The line has %1 fields; the headings name %2.")
                           .arg(record.fields.size())
                           .arg(m_plan.headings.size());
            break;
        }
    QString id, fullName;
    bool namesMapped = false;
    QSet<QString> refusedFields; // refused already: their rules would say it again
    for (qsizetype c = 0; c < m_plan.headings.size(); ++c) {
        const int t = m_plan.targetOfColumn.value(c, -1);
        if (t < 0 || t >= m_targets.size())
            continue;
        const Target &target = m_targets.at(t);
        // value() gives an empty string past the end, so a row shorter than the headings reads as
        // having empty cells there.
        const QString raw = record.fields.value(c);
        switch (target.role) {
        case Target::Field: {
            const records::Field &f = k.fields[std::size_t(target.field)];
            QString value;
            const QString why = convert(f, raw, value);
            if (!why.isEmpty()) {
                reasons << why;
                refusedFields.insert(target.name);
            }
            // Inserted even when empty. On an update an empty cell in a mapped column therefore
            // empties the field, and only fields without a column keep their stored value.
            row.values.insert(target.name, value);
            // Once a first or last name has a column of its own, the full name column is not used.
            namesMapped = namesMapped || target.name == QLatin1String("FName") || target.name == QLatin1String("LName");
            break;
        }
        case Target::Identifier:
            id = raw.trimmed();
            break;
        case Target::FullName:
            fullName = imports::cellText(raw).simplified();
            break;
        case Target::Computed:
            break;
        }
    }
    const QString idField = latin(k.idField);
    // An identifier that is not among the stored ones does not refuse the row: it becomes an add,
    // and the file's identifier is not used.
    const bool updating = m_plan.updateByIdentifier && k.update && !id.isEmpty() && m_holdings.identifiers.contains(id);
    // The export's one name column: the first word is the first name. An
    // update keeps the stored names when the file's full name is theirs.
    const auto kept = updating ? m_holdings.kept.constFind(id) : m_holdings.kept.constEnd();
    // Splitting at the first space cannot give back each stored name. Stored as "Mary Ann" and
    // "Smith", the full name "Mary Ann Smith" would come back as "Mary" and "Ann Smith", so a full
    // name equal to the stored pair leaves both alone.
    const bool sameName =
        kept != m_holdings.kept.constEnd() && kept->contains(QStringLiteral("FName")) &&
        (kept->value(QStringLiteral("FName")) + QLatin1Char(' ') + kept->value(QStringLiteral("LName"))).simplified() ==
            fullName;
    // This comes before the kept values are filled in, and these only go into empty places, so a
    // new name from the file is not overwritten by the stored one.
    if (kind.fullName && !namesMapped && !fullName.isEmpty() && !sameName) {
        const qsizetype space = fullName.indexOf(QLatin1Char(' '));
        // A single word becomes the first name, with an empty last name.
        row.values.insert(QStringLiteral("FName"), space < 0 ? fullName : fullName.left(space));
        row.values.insert(QStringLiteral("LName"), space < 0 ? QString() : fullName.mid(space + 1));
    }
    // An update leaves the fields the file does not carry as they are stored.
    if (kept != m_holdings.kept.constEnd())
        for (auto it = kept->constBegin(); it != kept->constEnd(); ++it)
            if (!row.values.contains(it.key()))
                row.values.insert(it.key(), it.value());
    // A weight or distance of 0 without its unit is no measure (as Update Kill shows it).
    for (const records::Field &f : k.fields)
        if (f.control == records::Control::Units && f.measures && row.values.value(latin(f.field)).isEmpty() &&
            row.values.value(latin(f.measures)) == QLatin1String("0"))
            row.values.insert(latin(f.measures), QString());
    // The rules see the completed row, kept values included, so an update is judged as the record
    // it would become.
    for (const records::Refusal &r : records::refusals(k, row.values))
        if (!refusedFields.contains(r.field))
            reasons << r.text.trimmed();
    // Money the window's store call reads as a number: an empty box is its type mismatch.
    for (const records::Field &f : k.fields)
        if (f.control == records::Control::Money && row.values.value(latin(f.field)).isEmpty() &&
            !refusedFields.contains(latin(f.field)) && !hasRule(k, f.field, records::Rule::NumberOrEmpty))
            reasons << shownCaption(f) + QStringLiteral(": ") + latin(k.addSaveError) +
                           QStringLiteral("13   Type mismatch");
    if (kind.namesHuntersAndAnimals) {
        const QString hunter = row.values.value(kind.hunterField);
        // The comparison is exact, case included, unlike the one for animals below.
        if (!hunter.isEmpty() && !m_holdings.hunters.contains(hunter))
            reasons << QStringLiteral("No hunter is called \"%1\"; add the hunter first.").arg(hunter);
        const QString animal = row.values.value(kind.animalField);
        if (!animal.isEmpty()) {
            const QString key = caseless(animal);
            if (const auto it = m_holdings.animals.constFind(key); it != m_holdings.animals.constEnd()) {
                // The row takes the spelling in the list, so "RED DEER" is stored as "Red Deer" if
                // that is how the list has it.
                row.values.insert(kind.animalField, *it);
            } else if (m_plan.addMissingAnimals) {
                // Put into the holdings at once, so a later row that names the animal in another
                // case finds it and takes this first spelling.
                m_holdings.animals.insert(key, animal);
                m_newAnimals.append(animal);
            } else {
                reasons << QStringLiteral("\"%1\" is not in the game animal list; add it, or tick \"Add the game "
                                          "animals that are not in the list\".")
                               .arg(animal);
            }
        }
    }
    // An add that repeats a stored record; the identifier is no field of it.
    row.duplicate = !updating && reasons.isEmpty() && m_holdings.stored.take(row.values);
    // A row that repeats a stored animal in full would fail on its name as well. Where the plan
    // passes duplicates over, the name test is skipped so that the row is counted as a duplicate
    // and not refused.
    if (kind.uniqueCaseless && !(row.duplicate && m_plan.passOverDuplicates)) {
        const QString name = row.values.value(kind.uniqueField);
        const QString key = caseless(name);
        if (!name.isEmpty()) {
            // A free name is entered at once, so a second line with the same name, in whatever
            // case, is refused too.
            if (const auto it = m_holdings.animals.constFind(key); it != m_holdings.animals.constEnd())
                reasons << QStringLiteral("The game animal %1 is already in the list.").arg(*it);
            else
                m_holdings.animals.insert(key, name);
        }
    }
    if (updating) {
        // Two lines for one record would leave the later one to overwrite the earlier. The
        // identifier counts as seen even if its first line was refused for another reason.
        if (m_seenIds.contains(id))
            reasons << QStringLiteral("The identifier %1 is on an earlier line of the file too.").arg(id);
        m_seenIds.insert(id);
        row.update = true;
        row.values.insert(idField, id);
    } else {
        // The add takes the next number after the counter inside the import.
        row.values.insert(idField, latin(k.idPrefix) + QLatin1Char('1'));
    }
    // An empty join is the sign of an accepted row that preview, run and saveRefused all test for.
    row.reason = reasons.join(QLatin1Char(' '));
    return row;
}

// --- the whole file -------------------------------------------------------------

namespace {

// Opens the file and reads its headings again: they must be the plan's.
bool reopen(const Plan &plan, QFile &file, std::unique_ptr<imports::CsvReader> &reader, QString &failure) {
    // On success the reader stands just behind the headings, so the caller's first next() gives
    // the first data row. The file has to outlive the reader, which is why callers declare it
    // first.
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("The file %1 could not be opened: %2.").arg(plan.path, file.errorString());
        return false;
    }
    reader = std::make_unique<imports::CsvReader>(file);
    imports::CsvRecord head;
    if (!reader->next(head)) {
        failure = reader->failed() ? reader->error() : QStringLiteral("The file is empty.");
        return false;
    }
    // The plan ties targets to columns by position, so a heading that was added, moved or renamed
    // would put values into the wrong fields.
    if (head.fields != plan.headings) {
        failure = QStringLiteral("The file's headings have changed since it was chosen; choose it again.");
        return false;
    }
    return true;
}

} // namespace

Preview preview(const Plan &plan, const Holdings &holdings, const std::atomic<bool> *stop, const Progress &progress) {
    Preview out;
    QFile file(plan.path);
    std::unique_ptr<imports::CsvReader> reader;
    if (!reopen(plan, file, reader, out.failure))
        return out;
    // Judge takes the holdings by value and changes its own copy; the caller can use the same
    // holdings again for a preview with other settings.
    Judge judge(plan, holdings);
    imports::CsvRecord record;
    while (reader->next(record)) {
        // A stopped preview returns the counts reached so far, without the list of new animals.
        if (stop && stop->load(std::memory_order_relaxed)) {
            out.stopped = true;
            return out;
        }
        Row row = judge.judge(record);
        ++out.rows;
        // Of 10 rows with 2 refused and 3 duplicates, 5 are accepted when duplicates are passed
        // over. When they are to be stored, 8 are accepted and the 3 are counted in both figures.
        if (row.reason.isEmpty() && row.duplicate && plan.passOverDuplicates) {
            ++out.duplicates; // passed over: not to be stored
        } else if (row.reason.isEmpty()) {
            out.duplicates += row.duplicate;
            ++out.accepted;
            out.updates += row.update;
            if (out.first.size() < PreviewRows)
                out.first.append(std::move(row));
        } else if (++out.refusedRows <= RefusedKept) {
            // Past RefusedKept rows only the count goes on. The values are dropped because the
            // line number and the reason are what is kept of a refused row, which bounds the
            // memory for a large file.
            row.values.clear();
            out.refused.append(std::move(row));
        }
        // Called every 1000 rows, and once more at the end so that the last figures are shown.
        if (progress && out.rows % 1000 == 0)
            progress(reader->bytesRead(), out.rows);
    }
    // The loop also ends on a read error; the counts then cover just the rows before it.
    if (reader->failed())
        out.failure = reader->error();
    out.newAnimals = judge.newAnimals();
    if (progress)
        progress(reader->bytesRead(), out.rows);
    return out;
}

// Backs up if a target is given, then judges and stores the file row by row, and commits at the
// end. Exceptions derived from std::exception, and a stop, do not leave it: they come back in the
// Outcome as failure or stopped, with done left false.
Outcome run(const Plan &plan, const QString &backupTarget, store::Job &job, const PhaseProgress &progress) {
    Outcome out;
    const auto say = [&](Phase phase, qint64 done, qint64 total) {
        if (progress)
            progress(phase, done, total);
    };
    try {
        const store::backup::Source source = store::backup::liveSource();
        if (!backupTarget.isEmpty()) {
            say(Phase::BackingUp, 0, 0);
            store::backup::writeFrom(source, backupTarget, job,
                                     [&](store::backup::Phase, std::int64_t done, std::int64_t total) {
                                         say(Phase::BackingUp, done, total);
                                     });
            // Set only after writeFrom has returned, so a path here means the backup was written
            // to its end.
            out.backup = backupTarget;
        }
        job.throwIfStopped();
        QFile file(plan.path);
        std::unique_ptr<imports::CsvReader> reader;
        if (QString failure; !reopen(plan, file, reader, failure))
            throw AppError(ErrorNumber::PathFileAccess, failure);
        const qint64 size = file.size();
        say(Phase::Importing, 0, size);
        store::Batch batch(source.path, source.password, &job);
        // The holdings are read anew and not taken from the preview, since records may have
        // changed in between.
        Judge judge(plan, readHoldings(plan));
        const records::Kind &k = plan.kind->kind();
        const records::Kind &animal = ::animalKind();
        ::DataStore ds;
        imports::CsvRecord record;
        qint64 rows = 0;
        while (reader->next(record)) {
            job.throwIfStopped();
            const qsizetype known = judge.newAnimals().size();
            Row row = judge.judge(record);
            // A refused row is counted and the import goes on. A failing store call further down
            // is different: it throws and ends the whole import.
            if (!row.reason.isEmpty()) {
                ++out.refused;
                continue;
            }
            // A game animal the row names first, when the user asked for it.
            for (qsizetype a = known; a < judge.newAnimals().size(); ++a) {
                records::Values name{{QStringLiteral("Animal"), judge.newAnimals().at(a)},
                                     {QStringLiteral("AnimalID"), QStringLiteral("A-1")}};
                if (!animal.add(ds, name))
                    throw AppError(ds.lastError().number,
                                   QStringLiteral("Line %1: %2").arg(record.line).arg(ds.lastError().description));
                ++out.animalsAdded;
            }
            if (row.duplicate && plan.passOverDuplicates) {
                ++out.duplicates;
                continue;
            }
            const bool ok = row.update ? k.update(ds, row.values) : k.add(ds, row.values);
            // The line number is put before the store's own message, so the user can find the row
            // in the file.
            if (!ok)
                throw AppError(ds.lastError().number,
                               QStringLiteral("Line %1: %2").arg(row.line).arg(ds.lastError().description));
            ++(row.update ? out.updated : out.added);
            // Counts the rows that were stored, so refused and passed-over rows do not bring the
            // next progress call nearer.
            if (++rows % 500 == 0)
                say(Phase::Importing, reader->bytesRead(), size);
        }
        // A read error ends the loop just as the end of the file does. Without this test the rows
        // before it would be committed as if they were the whole file.
        if (reader->failed())
            throw AppError(ErrorNumber::PathFileAccess, reader->error());
        job.throwIfStopped();
        say(Phase::Committing, size, size);
        // Asked again because a stop may have come in during the progress call; this is the last
        // test before the commit.
        job.throwIfStopped();
        batch.commit();
        out.done = true;
    } catch (const store::Stopped &) {
        // A stop has its own handler so that it is not reported as a failure.
        out.stopped = true;
    } catch (const std::exception &e) {
        out.failure = asAppError(e).description;
    }
    // Cancel reaches whatever runs at that moment; a statement it interrupts
    // fails as "interrupted", a row's store call with it. Not done and told
    // to stop is the cancel the user asked for, whatever broke on the way.
    if (!out.done && job.stopRequested()) {
        out.stopped = true;
        out.failure.clear();
    }
    if (!out.done) {
        // Without a commit these figures would claim records that were not kept. The backup path
        // stays, since that copy was written before the batch began.
        out.added = out.updated = out.animalsAdded = out.duplicates = 0;
    }
    return out;
}

// Judges the file again and writes each refused row with its reason in an added last column.
// matchColumns recognises that column's heading, so the mended file can be imported as it is.
// Returns the number of rows written, not counting the headings.
qint64 saveRefused(const Plan &plan, const QString &target) {
    QFile source(plan.path);
    std::unique_ptr<imports::CsvReader> reader;
    QString failure;
    if (!reopen(plan, source, reader, failure))
        throw AppError(ErrorNumber::PathFileAccess, failure);
    Judge judge(plan, readHoldings(*plan.kind, keptOnUpdate(plan)));
    // A column the import reads as a number keeps a number as it is: guarded,
    // it would no longer read as one.
    const QList<Target> all = targets(*plan.kind);
    const records::Kind &k = plan.kind->kind();
    QList<bool> numbers;
    for (qsizetype c = 0; c < plan.headings.size(); ++c) {
        const int t = plan.targetOfColumn.value(c, -1);
        bool number = false;
        // The role is tested first, because only a Field target has an index into k.fields.
        if (t >= 0 && t < all.size() && all.at(t).role == Target::Field) {
            const records::Control control = k.fields[std::size_t(all.at(t).field)].control;
            number = control == records::Control::Money || control == records::Control::Whole;
        }
        numbers.append(number);
    }
    imports::ReadRules rules;
    rules.locale = plan.locale;
    rules.ownExport = plan.ownExport;
    // Decides whether a cell is written as it stands or guarded, so that a spreadsheet does not
    // run it as a formula. The test is made on cellText(), the form in which convert() reads a
    // text cell.
    const auto safe = [&](const QString &raw, qsizetype column) {
        const QString text = imports::cellText(raw);
        if (!FormulaGuard::formulaLike(text))
            return raw;
        // In a number column "-5" stays as it is if parseMoney finds a value in it, while "-A1"
        // and "=A1" are guarded. The reason column lies past the end of numbers, where value()
        // gives false, so it is treated as text.
        if (numbers.value(column) && (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) &&
            imports::parseMoney(text, rules).value)
            return raw;
        return FormulaGuard::guarded(text);
    };

    reports::ExportFile file(target);
    file.begin();
    // The UTF-8 byte order mark goes first, so that spreadsheet programs read the file as UTF-8.
    QByteArray bytes("\xEF\xBB\xBF");
    const auto line = [&](const QStringList &cells) {
        QStringList out;
        for (qsizetype c = 0; c < cells.size(); ++c)
            out << reports::csv::quoted(safe(cells.at(c), c));
        bytes += (out.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
        // Lines are gathered and written in blocks of about 16 KB; what is left over is written
        // after the loop.
        if (bytes.size() >= 16 * 1024) {
            if (file.write(bytes) != bytes.size())
                file.fail(file.failure());
            bytes.clear();
        }
    };
    line(plan.headings + QStringList{RefusedReasonHeading});
    imports::CsvRecord record;
    qint64 written = 0;
    while (reader->next(record)) {
        const Row row = judge.judge(record);
        // Accepted rows, duplicates among them, are left out. They still have to go through the
        // judge, as later rows are judged against what they held.
        if (row.reason.isEmpty())
            continue;
        // A short row's reason stays under "Reason", not under a heading of its data.
        QStringList cells = record.fields;
        while (cells.size() < plan.headings.size())
            cells.append(QString());
        line(cells + QStringList{row.reason});
        ++written;
    }
    if (reader->failed())
        throw AppError(ErrorNumber::PathFileAccess, reader->error());
    // The last block is usually below the 16 KB mark, so line() has not written it yet.
    if (file.write(bytes) != bytes.size())
        file.fail(file.failure());
    // Reached only when the source was read to its end; a read error throws above and leaves the
    // target uncommitted.
    file.commit();
    return written;
}

} // namespace shell::importing
