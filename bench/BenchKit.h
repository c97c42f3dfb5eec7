#pragma once

// What every benchmark shares: one seeded generator of logbook-like data,
// the floor (a plain SQLCipher C-API read of the same rows and every field),
// paired timing, resident size and the machine-readable result lines.
//
// Timer: std::chrono::steady_clock (CLOCK_MONOTONIC, wall time). The machine
// is shared, so each figure is given as min / median / max of the runs and
// the medians are the figures to compare.

#include "store/Connection.h"
#include "store/DataStore.h"
#include "store/Schema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <numeric>
#include <random>
#include <sqlcipher/sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

constexpr const char *TimerName = "steady_clock (monotonic wall time)";
// Default for both Generator and fill(), so separate runs measure the same rows. Another value
// changes every generated row, and figures taken before and after the change no longer compare.
constexpr std::uint64_t Seed = 20260615;

// The locales text sorts are timed in: bytes, and two languages' orders.
inline std::vector<std::pair<const char *, QLocale>> sortLocales() {
    return {{"C", QLocale::c()},
            {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
            {"sv_SE", QLocale(QLocale::Swedish, QLocale::Sweden)}};
}

// Each argument becomes one scale, raised to at least 1: "5000" gives 5000, while "0" or a word,
// which atoi turns into 0, gives 1. The lower bound matters to callers such as the hunters
// benchmark, which takes row numbers modulo the scale. The built-in list is used only when there
// are no arguments at all.
inline std::vector<int> scales(int argc, char **argv) {
    if (argc > 1) {
        std::vector<int> out;
        for (int i = 1; i < argc; ++i)
            out.push_back(std::max(1, std::atoi(argv[i])));
        return out;
    }
    return {1000, 10000, 100000};
}

// --- timing and statistics ---------------------------------------------------

inline double msOf(const std::function<void()> &work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Stats {
    double min = 0, median = 0, max = 0;
};

// Takes the vector by value because it sorts it, so the caller's runs keep their order. At least
// one value is required, since front() and back() have no meaning on an empty vector.
inline Stats statsOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An even count has no middle element, so the two around the middle are averaged: 1, 2, 3, 4
    // gives (2 + 3) / 2 = 2.5, while 1, 2, 9 gives 2.
    const double mid = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), mid, v.back()};
}

// Measured side A and floor B in turns (A B A B ...), `pairs` times.
struct Paired {
    // The three vectors grow together, so index i is the same turn in each and ratio[i] is a[i] /
    // b[i].
    std::vector<double> a, b, ratio;
};

// Both sides run count + 1 times, the uncounted first run included, so work that changes state
// must leave things ready for its next turn. The count must be at least 1 if the result goes to
// printRatio(), which needs a value in every vector.
inline Paired pairs(const std::function<void()> &a, const std::function<void()> &b, int count = 7) {
    Paired p;
    a(); // the first run of each pays for cold caches; not counted
    b();
    for (int i = 0; i < count; ++i) {
        p.a.push_back(msOf(a));
        p.b.push_back(msOf(b));
        // The ratio is taken within the turn, so a slow spell of the machine that covers both
        // sides largely cancels out. The median of these ratios is not the ratio of the medians:
        // with a = 10, 20, 12 and b = 5, 16, 4 the ratios are 2, 1.25 and 3, median 2, while the
        // medians 12 and 5 would give 2.4.
        p.ratio.push_back(p.a.back() / p.b.back());
    }
    return p;
}

// The label `what` belongs to side a and `floor` to side b. The goal is only printed beside the
// result; nothing here compares them or changes the exit code.
inline void printRatio(const std::string &name, const Paired &p, double goal, const char *what, const char *floor) {
    const Stats r = statsOf(p.ratio), a = statsOf(p.a), b = statsOf(p.b);
    std::printf("  %-44s %8.2f / %8.2f / %8.2f ms\n", what, a.min, a.median, a.max);
    std::printf("  %-44s %8.2f / %8.2f / %8.2f ms\n", floor, b.min, b.median, b.max);
    std::printf("  %-44s %8.2f / %8.2f / %8.2f x   (goal <= %.2fx, %zu pairs)\n", "ratio (min / median / max)", r.min,
                r.median, r.max, goal, p.ratio.size());
    // The line for scripts starts at the margin with a keyword, unlike the indented ones for
    // people. The name is printed without quotes, so it should hold no spaces, or the fields no
    // longer split cleanly.
    std::printf("ratio %s median=%.3f min=%.3f max=%.3f goal=%.2f\n", name.c_str(), r.median, r.min, r.max, goal);
    // Output to a pipe or file is held in a buffer; flushing shows each result before the next
    // long measurement begins.
    std::fflush(stdout);
}

// A single figure goes through here as well: callers pass the same number as min, median and max,
// as the benchmarks do for memory and for the slowest save.
inline void printValue(const std::string &name, const Stats &s, double goal, const char *unit) {
    std::printf("value %s median=%.3f min=%.3f max=%.3f goal=%.2f unit=%s\n", name.c_str(), s.median, s.min, s.max,
                goal, unit);
    std::fflush(stdout);
}

inline void printValue(const std::string &name, const std::vector<double> &runs, double goal, const char *unit) {
    printValue(name, statsOf(runs), goal, unit);
}

// --- memory ------------------------------------------------------------------

// The process's resident size in MB (from /proc/self/statm).
inline double residentMb() {
    // The second number in statm is the resident size, counted in pages, so the page size converts
    // it: 25600 pages of 4096 bytes are 100 MB. If the file cannot be opened or parsed the result
    // is 0.
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What SQLite holds at the moment (page caches, statements), in MB: part of
// a resident size, kept by the connections for the whole run.
inline double sqliteMb() {
    // The count covers every connection in the process, a RawReader included, so such a reader has
    // to be destroyed before a figure meant for the program alone is taken.
    return double(sqlite3_memory_used()) / (1024.0 * 1024.0);
}

// The process's peak resident size in MB since the last resetPeak().
inline double peakMb() {
    double kb = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // Lines that do not start with VmHWM leave kb untouched, and the search stops at the first
        // one that does. A value of 204800 kB is returned as 200; without the file or the line the
        // result is 0.
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb / 1024.0;
}

// Starts the peak over from the present resident size.
inline void resetPeak() {
    // Call this just before the work whose peak is wanted, then peakMb() after it. If the file
    // cannot be opened nothing is reset, and the peak still includes earlier work.
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// What a measured step does to the process's resident size. The baseline is
// taken just before the step, on a heap that has handed its free memory back
// (malloc_trim): memory that earlier work (filling the logbook) freed but the
// heap kept would otherwise be counted in the baseline, and the step, which
// reuses it or hands it back, would seem to shrink the process.
class MemoryStep {
public:
    MemoryStep() {
        malloc_trim(0);
        m_before = residentMb();
        resetPeak();
    }
    double before() const { return m_before; }
    // The rise from the baseline now, and at the peak since it was taken.
    double grown() const { return residentMb() - m_before; }
    double peakGrown() const { return peakMb() - m_before; }

private:
    double m_before = 0;
};

// A step cannot shrink the process it runs in by more than the heap's and the
// caches' give (a few pages handed back); a figure below that is a baseline
// taken at the wrong time, not a measure.
constexpr double MemoryNoiseMb = 2.0;

inline bool plausibleGrowth(double mb) {
    return std::isfinite(mb) && mb >= -MemoryNoiseMb;
}

// Prints a memory rise as a value line, or stops the benchmark loudly (exit
// status 3) when the figure cannot be true, rather than print it.
inline void printMemory(const std::string &name, double mb, double goal) {
    if (!plausibleGrowth(mb) || residentMb() <= 0) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "bench: %s = %.1f MB cannot be true: a step cannot shrink the process it runs in by more "
                     "than %.0f MB; its baseline was not taken just before it\n",
                     name.c_str(), mb, MemoryNoiseMb);
        std::exit(3);
    }
    printValue(name, Stats{mb, mb, mb}, goal, "MB");
}

// --- the generator -----------------------------------------------------------

class Generator {
public:
    // All draws come from this one engine, so each value depends on how many draws went before it.
    // Adding, removing or reordering a draw anywhere changes all data generated after it. The
    // distributions and shuffle are also left to the standard library, so another library may give
    // other data for the same seed.
    explicit Generator(std::uint64_t seed = Seed) : m_rng(seed) {}

    // Both ends are included, and `from` must not be greater than `to`.
    int number(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_rng); }
    // Taking the array by reference lets N be deduced, so a list can grow without a count to
    // update. The entries hold accented letters, hence fromUtf8.
    template <std::size_t N> QString pick(const char *const (&list)[N]) {
        return QString::fromUtf8(list[std::size_t(number(0, int(N) - 1))]);
    }
    // Draws 1 to 100, so 30 is true for 30 of the 100 values, 0 is never true and 100 always is.
    bool chance(int percent) { return number(1, 100) <= percent; }

    QString firstName() { return pick(First); }
    QString lastName() { return pick(Last); }
    QString place() {
        return pick(PlaceA) + QLatin1Char(' ') + pick(PlaceB) +
               (chance(30) ? QStringLiteral(", unit %1").arg(number(1, 60)) : QString());
    }
    QString weather() {
        return pick(Sky) + QStringLiteral(", ") + pick(Wind) + QStringLiteral(", %1°F").arg(number(-10, 85));
    }
    QString calibre() { return pick(Calibres); }
    QString phone() {
        // Only the last group can have fewer digits than its width, so it alone is padded with
        // zeros: 57 becomes 0057.
        return QStringLiteral("%1-%2-%3")
            .arg(number(201, 989))
            .arg(number(200, 999))
            .arg(number(0, 9999), 4, 10, QLatin1Char('0'));
    }
    // 50 to 250 characters of sentences with accents and quotes.
    QString notes() {
        // The length is chosen first, then sentences are added until it is reached and the surplus
        // is cut, which may fall in the middle of a word. If the cut leaves a space at the end,
        // trimmed() removes it and the text comes out one character shorter than drawn.
        const int want = number(50, 250);
        QString s;
        while (s.size() < want) {
            if (!s.isEmpty())
                s += QLatin1Char(' ');
            s += pick(Sentences);
        }
        s.truncate(want);
        return s.trimmed();
    }
    // The offset runs from 0 to 7300 days, so the dates span 2006-01-01 to 2025-12-27; the five
    // leap days in between keep it from reaching the end of 2025.
    QDate day() { return QDate(2006, 1, 1).addDays(number(0, 20 * 365)); }
    // Lets fill() shuffle with the same engine, so the insertion order follows from the seed too.
    std::mt19937_64 &rng() { return m_rng; }

private:
    std::mt19937_64 m_rng;

    static constexpr const char *First[] = {
        "Margaret", "José",  "Ingrid", "Walter", "Chloé", "Bjørn",  "Dale",    "Renée",     "Tomás", "Earl",
        "Søren",    "Ruth",  "Amélie", "Cody",   "Zoë",   "Harlan", "Elspeth", "Jürgen",    "Wade",  "Noémi",
        "Buck",     "Ágnes", "Lyle",   "Maëlle", "Otis",  "Pilar",  "Travis",  "Françoise", "Hank",  "Ludmila"};
    static constexpr const char *Last[] = {"Holloway",  "Nuñez",      "Lindqvist", "O'Brien",  "Fairbanks", "Dubois",
                                           "Kowalczyk", "McAllister", "Østergård", "Tremblay", "Whitaker",  "Schäfer",
                                           "Redbird",   "Gonçalves",  "Pettigrew", "Ahlström", "D'Angelo",  "Crowfoot",
                                           "Haraldsen", "Béland",     "Stroud",    "Vásquez",  "Underhill", "Novák"};
    static constexpr const char *PlaceA[] = {"North",     "Upper",  "Cedar", "Bear",       "Lost",
                                             "Crooked",   "Wolf",   "Elk",   "Pine",       "Saint-Éloi",
                                             "Big Muddy", "Hollow", "Moose", "Black Rock", "Raven's"};
    static constexpr const char *PlaceB[] = {"Ridge", "Creek bottoms", "Draw",  "Flats",   "Lake",   "Hollow",
                                             "Mesa",  "Fork",          "Gulch", "Meadows", "Saddle", "Basin"};
    static constexpr const char *Sky[] = {"Clear", "Overcast",      "Light snow",    "Fog at dawn", "Drizzle",
                                          "Sunny", "Partly cloudy", "Freezing rain", "Heavy frost", "Hazy"};
    static constexpr const char *Wind[] = {"calm", "NW 10 mph", "S breeze", "gusty W", "E 5 mph", "still"};
    static constexpr const char *Calibres[] = {".270 Win", ".30-06",     "6.5 Creedmoor",  ".308 Win",
                                               "12 ga",    "20 ga",      ".243 Win",       "7mm Rem Mag",
                                               ".45-70",   ".50 cal ML", "70 lb compound", "55 lb recurve"};

public:
    // Public because fill() both picks from this list for kills and walks it to fill tblAnimals,
    // so every animal named in a generated kill is also a stored one.
    static constexpr const char *Animals[] = {"Whitetail Deer", "Mule Deer",   "Elk",      "Moose",   "Pronghorn",
                                              "Black Bear",     "Wild Turkey", "Pheasant", "Mallard", "Caribou"};
    // Serves as WeaponType in tblWeapons and as Weapon in tblKills, so the two tables use the same
    // words.
    static constexpr const char *Weapons[] = {"Rifle", "Shotgun", "Bow", "Crossbow", "Muzzleloader", "Handgun"};
    static constexpr const char *Sentences[] = {
        "Came in from the north edge just after first light.",
        "Dragged him out with Renée's help; took \"forever\" in the snow.",
        "Shot at 140 yards across the draw, quartering away.",
        "The old buck we called \"Crooked Tine\" — finally.",
        "Wind switched at noon; moved to the ridge stand.",
        "Crisp morning, frost on everything, coffee froze in the thermos.",
        "Tracked the blood trail about 300 yards into the cedars.",
        "José saw two does and a spike before this one came through.",
        "Meat went to the processor in Saint-Éloi, 4 days' wait.",
        "Rack scored unofficially; \"close enough,\" said Dad.",
        "Rain all night, ground soft and quiet for stalking.",
        "Used the new scope for the first time; zeroed on Friday.",
        "Björn's camp, third season there — best yet.",
        "Heard elk bugling at dusk, set up on the saddle at dawn.",
        "Birds flushed late; two down from the first covey.",
        "Long sit, nothing until 4:30 then everything moved at once.",
    };
};

// The kill row as the generator makes it (the store's column order).
struct KillRow {
    QString id, hunter, animal, location, weather, weapon, calibre, bullet, wtype, points, dtype, gps, notes;
    QDate killDate, addDate;
    int weight, rack, distance, qty;
};

// Fills a database made by DataStore::createDatabase with hunters, weapons
// and kills, inserted in random order. Kills name stored hunters.
inline void fill(const QString &path, const QString &password, int hunters, int kills, int weapons = 0,
                 std::uint64_t seed = Seed) {
    Generator g(seed);
    store::Connection c(path, password);
    // One transaction spans all the inserts, so the cost of a commit is paid once and not per row.
    // The blocks below end each statement's life before the commit.
    store::Transaction t(c);
    // Returns 1 to n in random order, or nothing for 0. Each identifier therefore occurs once and
    // without gaps, which is why the counters at the end can simply be set to n.
    const auto shuffled = [&g](int n) {
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 1);
        std::shuffle(order.begin(), order.end(), g.rng());
        return order;
    };
    // Indexed by hunter number, so slot 0 stays empty and is never drawn. Full names are not
    // unique: 30 first and 24 last names make 720 combinations, so 1000 hunters must share some,
    // and only HunterID tells those apart.
    std::vector<QString> names(std::size_t(hunters) + 1);
    {
        store::Statement q = c.prepare(
            "INSERT INTO tblHunters (HunterID, Hunter, FName, LName, Add1, Add2, City, State, Zip, Phone1, Phone2,"
            " Email, Notes, AddDate, ModDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14,"
            " ?15);");
        for (int i : shuffled(hunters)) {
            const QString first = g.firstName(), last = g.lastName();
            names[std::size_t(i)] = first + QLatin1Char(' ') + last;
            const QDate added = g.day();
            q.bind(1, QStringLiteral("H-%1").arg(i))
                .bind(2, names[std::size_t(i)])
                .bind(3, first)
                .bind(4, last)
                .bind(5, QStringLiteral("%1 %2 Road").arg(g.number(1, 9999)).arg(g.lastName()))
                .bind(6, g.chance(30) ? QStringLiteral("Box %1").arg(g.number(1, 999)) : QString())
                .bind(7, g.place())
                .bind(8, g.chance(80) ? QStringLiteral("MT") : QStringLiteral("QC"))
                .bind(9, QStringLiteral("%1").arg(g.number(10000, 99999)))
                .bind(10, g.phone())
                .bind(11, g.chance(60) ? g.phone() : QString())
                .bind(12, QStringLiteral("%1.%2@example.org").arg(first.toLower(), last.toLower()).left(35))
                .bind(13, g.notes())
                .bind(14, added)
                .bind(15, added.addDays(g.number(0, 400)));
            q.run();
            // The same prepared statement serves every row. SQLite refuses new bindings on a
            // statement that has run until it is reset.
            q.reset();
        }
    }
    {
        // Parameter 11 appears twice, so a weapon's AddDate and ModDate are the same day.
        store::Statement q = c.prepare(
            "INSERT INTO tblWeapons (WeaponID, WeaponType, Manufacturer, Model, CalGauge, SN, Cost, ValueNow,"
            " DateAccquired, Notes, AddDate, ModDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11);");
        for (int i : shuffled(weapons)) {
            // Cost and ValueNow pass through single precision before being widened, so they carry
            // its rounding: 20010 / 100 is stored as about 200.100006, not 200.1.
            q.bind(1, QStringLiteral("W-%1").arg(i))
                .bind(2, g.pick(Generator::Weapons))
                .bind(3, g.lastName() + QStringLiteral(" Arms"))
                .bind(4, QStringLiteral("M%1").arg(g.number(10, 999)))
                .bind(5, g.calibre())
                .bind(6, QStringLiteral("SN%1").arg(g.number(100000, 999999)))
                .bind(7, double(float(g.number(20000, 250000)) / 100.0f))
                .bind(8, double(float(g.number(10000, 200000)) / 100.0f))
                .bind(9, g.day())
                .bind(10, g.notes())
                .bind(11, g.day());
            q.run();
            q.reset();
        }
    }
    {
        store::Statement q = c.prepare(
            "INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Location, Weather, Weapon, CalGauge, Bullet,"
            " Weight, WType, Rack, BCPoints, Distance, DType, Qty, GPS, Notes, AddDate, ModDate)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20);");
        for (int i : shuffled(kills)) {
            // The later dates are counted from this one to keep them in order: a kill is added 0
            // to 3 days after it happened and modified 3 to 900 days after, so KillDate <= AddDate
            // <= ModDate.
            const QDate when = g.day();
            // With no hunters stored there is no name to draw and number(1, 0) would be an invalid
            // range, so a bare first name is used instead.
            q.bind(1, QStringLiteral("K-%1").arg(i))
                .bind(2, hunters ? names[std::size_t(g.number(1, hunters))] : g.firstName())
                .bind(3, g.pick(Generator::Animals))
                .bind(4, when)
                .bind(5, g.place())
                .bind(6, g.weather())
                .bind(7, g.pick(Generator::Weapons))
                .bind(8, g.calibre())
                .bind(9, QStringLiteral("%1 gr").arg(g.number(40, 300)))
                .bind(10, g.number(8, 900))
                .bind(11, g.chance(85) ? QStringLiteral("Pounds") : QStringLiteral("Kilograms"))
                .bind(12, g.number(0, 14))
                .bind(13, QString::number(g.number(80, 390)))
                .bind(14, g.number(5, 600))
                .bind(15, g.chance(85) ? QStringLiteral("Yards") : QStringLiteral("Meters"))
                .bind(16, g.chance(90) ? 1 : g.number(2, 6))
                .bind(17, QStringLiteral("%1.%2 N %3.%4 W")
                              .arg(g.number(30, 60))
                              .arg(g.number(0, 9999), 4, 10, QLatin1Char('0'))
                              .arg(g.number(70, 125))
                              .arg(g.number(0, 9999), 4, 10, QLatin1Char('0')))
                .bind(18, g.notes())
                .bind(19, when.addDays(g.number(0, 3)))
                .bind(20, when.addDays(g.number(3, 900)));
            q.run();
            q.reset();
        }
    }
    {
        store::Statement q = c.prepare("INSERT INTO tblAnimals (AnimalID, Animal) VALUES (?1, ?2);");
        int n = 0;
        for (const char *a : Generator::Animals) {
            q.bind(1, QStringLiteral("A-%1").arg(++n)).bind(2, QString::fromUtf8(a));
            q.run();
            q.reset();
        }
        // Sets each counter to the highest number inserted above: 1000 hunters and no kills or
        // weapons give Hunter 1000, Kill 0, Weapon 0 and Animal 10. An UPDATE adds no rows, so the
        // counters must already exist in the database.
        store::Statement counters = c.prepare("UPDATE tblCounters SET Value = ?2 WHERE Name = ?1;");
        const std::pair<const char *, int> values[] = {
            {"Hunter", hunters}, {"Kill", kills}, {"Weapon", weapons}, {"Animal", n}};
        for (const auto &[name, value] : values) {
            counters.bind(1, QString::fromLatin1(name)).bind(2, value);
            counters.run();
            counters.reset();
        }
    }
    t.commit();
}

// fill() for large logbooks: past 100,000 kills the generated ones are
// repeated by SQL under new identifiers (a million generated one by one
// takes about half an hour on a small machine); each copy's notes get the
// copy's number, so that texts to sort stay distinct. Returns the ms taken.
template <typename Program> double fillLarge(Program &program, const QString &password, int kills) {
    // Program is anything with databasePath() and execSql(), which keeps this header independent
    // of the test program. For 250000 kills, 100000 are generated; the first pass copies them to
    // K-100001 to K-200000, and the second copies the first 50000 to K-200001 to K-250000.
    const int generated = std::min(kills, 100000);
    return msOf([&] {
        // One hunter for every 20 kills, but at least 50: 10000 kills get 500 hunters and 100
        // kills get 50. fill() commits before it returns, so the copying below finds its rows.
        fill(program.databasePath(), password, std::max(50, generated / 20), generated, 100);
        for (int from = generated; from < kills; from += generated) {
            // The last pass may need fewer rows than were generated. Since this never exceeds
            // `generated`, the WHERE clause selects only original kills, never earlier copies, and
            // the new identifiers cannot collide.
            const int rows = std::min(generated, kills - from);
            // A cache that holds the indexes: otherwise every row reads and
            // decrypts their pages again.
            program.execSql(
                QStringLiteral(
                    "PRAGMA cache_size = -1000000;"
                    " INSERT INTO tblKills (KillID, Hunter, Animal, KillDate, Location, Weather, Weapon,"
                    " CalGauge, Bullet, Weight, WType, Rack, BCPoints, Distance, DType, Qty, GPS, Notes,"
                    " AddDate, ModDate) SELECT 'K-' || (CAST(substr(KillID, 3) AS INTEGER) + %1), Hunter,"
                    " Animal, KillDate, Location, Weather, Weapon, CalGauge, Bullet, Weight, WType, Rack,"
                    " BCPoints, Distance, DType, Qty, GPS, substr(Notes, 1, 240) || ' (%4)', AddDate, ModDate"
                    " FROM tblKills WHERE CAST(substr(KillID, 3) AS INTEGER) <= %2;"
                    " UPDATE tblCounters SET Value = %3 WHERE Name = 'Kill';")
                    .arg(from)
                    .arg(rows)
                    .arg(from + rows)
                    .arg(from / generated));
        }
    });
}

// The platform plugin for a headless run, unless one is chosen already.
inline void headless() {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
}

// The program's database filled with `kills` (fillLarge) and its line
// "== N kills" printed. With TALLOWBY_BENCH_KEEP=<folder>, the filled file of
// each scale is kept there and copied by the next run instead of filled again
// (a million kills takes minutes to fill, seconds to copy).
template <typename Program> bool logbook(Program &program, const QString &password, int kills) {
    const QString keep = qEnvironmentVariable("TALLOWBY_BENCH_KEEP");
    const QString kept = keep.isEmpty() ? QString() : keep + QStringLiteral("/logbook-%1.mdb").arg(kills);
    const bool reuse = !kept.isEmpty() && QFileInfo::exists(kept);
    double filled = 0;
    if (reuse) {
        QFile::remove(program.databasePath());
        if (!QFile::copy(kept, program.databasePath())) {
            std::printf("cannot copy %s\n", qPrintable(kept));
            return false;
        }
        // A file kept by an older version is brought up to date first, so
        // that the first opening times the grid, not the upgrade.
        store::Connection c(program.databasePath(), password);
        store::schema::upgrade(c);
    } else {
        filled = fillLarge(program, password, kills);
        if (!kept.isEmpty()) {
            QDir().mkpath(keep);
            // Copied under a name of this run's own, then put in place whole.
            const QString part = kept + QStringLiteral(".%1.part").arg(::getpid());
            if (QFile::copy(program.databasePath(), part) && !QFile::rename(part, kept))
                QFile::remove(part);
        }
    }
    std::printf("\n== %d kills (%s in %.0f s, file %.1f MB)\n", kills, reuse ? "copied" : "generated", filled / 1000,
                double(QFileInfo(program.databasePath()).size()) / 1048576.0);
    std::fflush(stdout);
    return true;
}

// --- the floor -----------------------------------------------------------------

// A plain SQLCipher connection, keyed with the password (SQLCipher's default
// settings, a page cache of its own as large as the store's), reading every field of every row through
// the C API: text and blobs are touched, numbers taken in their stored type.
class RawReader {
public:
    RawReader(const QString &path, const QString &password) {
        // The private cache keeps this reader from sharing pages with other connections in the
        // process, which would spare it reading and decrypting.
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_PRIVATECACHE, nullptr);
        const QByteArray key = password.toUtf8();
        // The key must be set before anything touches the file. SQLCipher derives the real key at
        // the first access, so the query that follows moves that slow step, and the reading of the
        // schema, out of the timed reads.
        sqlite3_key(m_db, key.constData(), int(key.size()));
        sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        // The store's page cache, so that the ratio compares the work per
        // row, not the cache sizes.
        sqlite3_exec(m_db, "PRAGMA cache_size=-8192;", nullptr, nullptr, nullptr);
    }
    ~RawReader() {
        // sqlite3_close refuses to close a connection that still has statements, so they go first.
        // readAll() removes its own, which leaves this list empty between calls.
        for (sqlite3_stmt *s : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    RawReader(const RawReader &) = delete;
    RawReader &operator=(const RawReader &) = delete;

    // Every field of every row; returns the number of rows. Only the fields
    // listed are read when `fields` is not empty.
    long long readAll(const char *sql) {
        sqlite3_stmt *s = nullptr;
        // SQL that cannot be prepared gives -1, which differs from the 0 of an empty table. A
        // wrong password shows up here too, because the schema cannot be read.
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            return -1;
        m_statements.push_back(s);
        long long rows = 0;
        const int n = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                // Asking for the stored type first means each accessor below reads the value as it
                // is, without a conversion that would add to the floor's time. NULLs and blobs
                // fall to the default and add nothing to the sum.
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    m_sink += sqlite3_column_int64(s, c);
                    break;
                case SQLITE_FLOAT:
                    m_sink += (long long)sqlite3_column_double(s, c);
                    break;
                case SQLITE_TEXT: {
                    // The text is fetched before its length, so that the length is that of the
                    // UTF-8 form just returned. Adding the last byte reads from the text itself;
                    // an empty text has no last byte and adds 0.
                    const unsigned char *t = sqlite3_column_text(s, c);
                    const int bytes = sqlite3_column_bytes(s, c);
                    m_sink += bytes + (bytes ? t[bytes - 1] : 0);
                    break;
                }
                default:
                    break;
                }
            }
            ++rows;
        }
        sqlite3_finalize(s);
        m_statements.pop_back();
        return rows;
    }
    // The running sum over all readAll() calls. Its value means nothing in itself; it gives the
    // fields read a use.
    long long sink() const { return m_sink; }

private:
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
    long long m_sink = 0;
};

} // namespace bench
