// The language order of many note-like texts in one process, without a
// logbook: a quick measure of TextOrder alone, in the C locale and in two
// language locales. Scales are counts of texts (default 1,000,000).

#include "BenchKit.h"
#include "text/TextOrder.h"

#include <QCoreApplication>
#include <QLocale>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Notes of 50-250 characters from words with accents, each once (a grid
// hands each distinct text over once).
std::vector<std::string> notesOf(int count) {
    static const char *const words[] = {"älg",   "rådjur", "hare",   "fasan", "Öster", "skog",   "mosse",
                                        "Ängen", "vind",   "regn",   "snö",   "kall",  "morgon", "kväll",
                                        "café",  "Ñandú",  "garçon", "ŝtono", "Łódź",  "över",   "bock",
                                        "hind",  "kalv",   "skott",  "pass",  "hund",  "spår",   "Éloïse"};
    std::mt19937_64 random(bench::Seed);
    std::uniform_int_distribution<int> length(50, 250), word(0, int(std::size(words)) - 1);
    std::vector<std::string> notes;
    notes.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        std::string note;
        const int wanted = length(random);
        while (int(note.size()) < wanted) {
            note += words[word(random)];
            note += random() % 7 == 0 ? ", " : " ";
            if (random() % 5 == 0)
                note += std::to_string(random() % 1000);
        }
        notes.push_back(std::move(note) + "#" + std::to_string(i));
    }
    return notes;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const std::vector<int> scales = argc > 1 ? bench::scales(argc, argv) : std::vector<int>{1000000};
    std::printf("# timer: %s\n", bench::TimerName);
    for (const int count : scales) {
        const std::vector<std::string> notes = notesOf(count);
        const std::vector<std::string_view> views(notes.begin(), notes.end());
        const auto locales = bench::sortLocales();
        for (const auto &[name, locale] : locales) {
            QLocale::setDefault(locale);
            std::vector<double> runs;
            for (int run = 0; run < 5; ++run)
                runs.push_back(bench::msOf([&] { (void)placesInLanguageOrder(views); }));
            bench::printValue(std::string("text_order_") + name + "_" + std::to_string(count), runs, 0, "ms");
        }
    }
    return 0;
}
