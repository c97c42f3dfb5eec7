#include "platform/TextOrder.h"

#include "store/LargeAllocator.h"

#include <QLocale>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace {

// A text's key: its bytes and length, and eight of its bytes as a number
// while they are sorted.
struct Key {
    std::uint64_t head = 0;
    const std::uint8_t *bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t text = 0;
};

bool keyEqual(const Key &a, const Key &b) {
    return a.size == b.size && std::memcmp(a.bytes, b.bytes, a.size) == 0;
}

// Eight bytes of a key from `depth` on, as a number, zeros past its end.
std::uint64_t chunkAt(const Key &k, std::uint32_t depth) {
    std::uint64_t chunk = 0;
    if (std::uint64_t(depth) + 8 <= k.size) {
        std::memcpy(&chunk, k.bytes + depth, 8);
        return __builtin_bswap64(chunk);
    }
    for (std::uint32_t i = 0; i < 8; ++i)
        chunk = (chunk << 8) | (depth + i < k.size ? k.bytes[depth + i] : 0);
    return chunk;
}

// Sorts keys by their bytes, eight at a time: a range is sorted by the chunk
// at its depth, and each run that agrees on it goes on with the next chunk, so
// a long beginning that many keys share is read once per key instead of once
// per comparison. Within a run, a key that ends in the chunk comes before
// those that go on, and shorter before longer, which is exactly byte order.
void sortKeys(Key *begin, Key *end) {
    struct Range {
        Key *begin, *end;
        std::uint32_t depth;
    };
    std::vector<Range> todo{{begin, end, 0}};
    while (!todo.empty()) {
        const Range r = todo.back();
        todo.pop_back();
        bool same = true;
        for (Key *k = r.begin; k != r.end; ++k) {
            k->head = chunkAt(*k, r.depth);
            same = same && k->head == r.begin->head;
        }
        // Keys that share a long beginning agree on chunk after chunk.
        if (!same)
            std::sort(r.begin, r.end, [](const Key &a, const Key &b) { return a.head < b.head; });
        for (Key *run = r.begin; run != r.end;) {
            Key *runEnd = run + 1;
            while (runEnd != r.end && runEnd->head == run->head)
                ++runEnd;
            if (runEnd - run > 1) {
                const std::uint32_t next = r.depth + 8;
                Key *goesOn = std::stable_partition(run, runEnd, [&](const Key &k) { return k.size <= next; });
                std::sort(run, goesOn, [](const Key &a, const Key &b) { return a.size < b.size; });
                if (runEnd - goesOn > 1)
                    todo.push_back({goesOn, runEnd, next});
            }
            run = runEnd;
        }
    }
}

// A block of key bytes, mapped apart when large (see LargeAllocator) and
// grown by copying when a key does not fit.
class KeyBlock {
public:
    // Never below the mapped size, so a block that grows on another thread
    // does not grow in that thread's heap.
    explicit KeyBlock(std::size_t capacity) : m_capacity(std::max(capacity, store::large::Threshold)) {
        m_data = static_cast<std::uint8_t *>(store::large::allocate(m_capacity));
    }
    ~KeyBlock() { store::large::release(m_data, m_capacity); }
    KeyBlock(const KeyBlock &) = delete;
    KeyBlock &operator=(const KeyBlock &) = delete;

    std::uint8_t *end() { return m_data + m_used; }
    std::size_t room() const { return m_capacity - m_used; }
    void advance(std::size_t n) { m_used += n; }
    // Makes room for `need` more bytes; keys already written move with the
    // block, so their pointers are set only once all keys are made.
    void reserve(std::size_t need) {
        if (room() >= need)
            return;
        const std::size_t capacity = std::max(m_capacity * 2, m_used + need);
        auto *data = static_cast<std::uint8_t *>(store::large::allocate(capacity));
        std::memcpy(data, m_data, m_used);
        store::large::release(m_data, m_capacity);
        m_data = data;
        m_capacity = capacity;
    }
    const std::uint8_t *data() const { return m_data; }

private:
    std::uint8_t *m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;
};

struct CollatorCloser {
    void operator()(UCollator *c) const { ucol_close(c); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// The collator QCollator makes for the locale, with the same settings.
Collator openCollator(const QLocale &locale) {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().toLatin1().replace('-', '_');
    Collator c(ucol_open(name.constData(), &status));
    if (U_FAILURE(status))
        return nullptr;
    ucol_setAttribute(c.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(c.get(), UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
    ucol_setAttribute(c.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(c.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    return U_FAILURE(status) ? nullptr : std::move(c);
}

Collator cloneCollator(const UCollator *c) {
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    Collator copy(ucol_clone(c, &status));
#else
    Collator copy(ucol_safeClone(c, nullptr, nullptr, &status));
#endif
    return U_FAILURE(status) ? nullptr : std::move(copy);
}

// A thread making keys. Everything it needs is allocated before the threads
// start, so no thread leaves memory behind in a heap of its own; each sits on
// cache lines of its own, as its block's fill level changes with every key.
struct alignas(64) Maker {
    Collator collator;
    std::optional<KeyBlock> block;
    std::vector<UChar> utf16;
};

// Writes a text's key at the end of the maker's block; sets the key's size
// and leaves its offset in the block in `head` (the block may still move).
void writeKey(Maker &maker, std::string_view text, Key &key) {
    KeyBlock &block = *maker.block;
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    u_strFromUTF8WithSub(maker.utf16.data(), std::int32_t(maker.utf16.size()), &length, text.data(),
                         std::int32_t(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        length = 0;
    std::int32_t size = ucol_getSortKey(maker.collator.get(), maker.utf16.data(), length, block.end(),
                                        std::int32_t(std::min<std::size_t>(block.room(), INT32_MAX)));
    if (std::size_t(size) > block.room()) {
        block.reserve(std::size_t(size));
        size =
            ucol_getSortKey(maker.collator.get(), maker.utf16.data(), length, block.end(), std::int32_t(block.room()));
    }
    // The key ends in a zero byte, which orders nothing.
    const std::size_t used = size > 0 ? std::size_t(size) : 0;
    key.head = std::uint64_t(block.end() - block.data());
    key.size = std::uint32_t(used > 0 ? used - 1 : 0);
    block.advance(used);
}

// Texts are handed out in runs from a shared counter, so a core that is
// slower (or busy elsewhere) simply takes fewer of them.
void makeKeys(std::span<const std::string_view> texts, std::atomic<std::size_t> &next, Maker &maker,
              std::uint8_t makerIndex, Key *keys, std::uint8_t *madeBy) {
    constexpr std::size_t Run = 256;
    for (std::size_t from = next.fetch_add(Run); from < texts.size(); from = next.fetch_add(Run)) {
        const std::size_t to = std::min(from + Run, texts.size());
        for (std::size_t i = from; i < to; ++i) {
            writeKey(maker, texts[i], keys[i]);
            keys[i].text = std::uint32_t(i);
            madeBy[i] = makerIndex;
        }
    }
}

std::vector<std::uint32_t> placesOf(const Key *sorted, std::size_t n, std::size_t count) {
    std::vector<std::uint32_t> places(count, 0);
    std::uint32_t place = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || !keyEqual(sorted[i - 1], sorted[i]))
            ++place;
        places[sorted[i].text] = place;
    }
    return places;
}

using KeyArray = std::vector<Key, store::LargeAllocator<Key>>;

// The C locale orders by the UTF-8 bytes, as QCollator's keys do there.
std::vector<std::uint32_t> placesByBytes(std::span<const std::string_view> texts) {
    KeyArray keys(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        keys[i].bytes = reinterpret_cast<const std::uint8_t *>(texts[i].data());
        keys[i].size = std::uint32_t(texts[i].size());
        keys[i].text = std::uint32_t(i);
    }
    sortKeys(keys.data(), keys.data() + keys.size());
    return placesOf(keys.data(), keys.size(), texts.size());
}

} // namespace

std::vector<std::uint32_t> placesInLanguageOrder(std::span<const std::string_view> texts) {
    const QLocale locale;
    if (texts.empty())
        return {};
    Collator collator = locale.language() == QLocale::C ? nullptr : openCollator(locale);
    if (!collator)
        return placesByBytes(texts);

    // Another thread is worth starting from a few thousand texts on.
    const std::size_t cores = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    const std::size_t makerCount = std::clamp<std::size_t>(texts.size() / 4096, 1, cores);
    std::size_t totalBytes = 0, longest = 0;
    for (const std::string_view t : texts) {
        totalBytes += t.size();
        longest = std::max(longest, t.size());
    }
    // Keys are made at the first level only (letters and digits, not accents
    // or case): that decides nearly every pair and costs less than whole
    // keys. Texts that agree there are then ordered by their whole keys.
    std::vector<std::unique_ptr<Maker>> makers;
    for (std::size_t m = 0; m < makerCount; ++m) {
        Maker &maker = *makers.emplace_back(std::make_unique<Maker>());
        maker.collator = cloneCollator(collator.get());
        if (!maker.collator)
            return placesByBytes(texts);
        ucol_setStrength(maker.collator.get(), UCOL_PRIMARY);
        // A key is about as long as its text; more room is made if needed.
        // Pages are only taken as keys are written, so each maker can have
        // room for all of them.
        maker.block.emplace(totalBytes + totalBytes / 4 + 16 * texts.size());
        // UTF-16 never needs more units than UTF-8 bytes; the rest keeps the
        // buffer's last line apart from its neighbour's.
        maker.utf16.resize(longest + 1 + 64);
    }

    KeyArray keys(texts.size());
    std::vector<std::uint8_t> madeBy(texts.size());
    std::vector<std::exception_ptr> failed(makerCount);
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::jthread> threads;
        for (std::size_t m = 1; m < makerCount; ++m) {
            try {
                threads.emplace_back([&, m] {
                    try {
                        makeKeys(texts, next, *makers[m], std::uint8_t(m), keys.data(), madeBy.data());
                    } catch (...) {
                        failed[m] = std::current_exception();
                        next = texts.size();
                    }
                });
            } catch (const std::system_error &) {
                break; // no more threads to be had: the ones running share the work
            }
        }
        makeKeys(texts, next, *makers[0], 0, keys.data(), madeBy.data());
    }
    for (const std::exception_ptr &e : failed)
        if (e)
            std::rethrow_exception(e);
    for (std::size_t i = 0; i < texts.size(); ++i)
        keys[i].bytes = makers[madeBy[i]]->block->data() + keys[i].head;
    sortKeys(keys.data(), keys.data() + keys.size());

    Maker whole;
    whole.collator = std::move(collator);
    whole.block.emplace(0);
    whole.utf16.resize(longest + 1);
    std::vector<std::uint32_t> places(texts.size(), 0);
    std::uint32_t place = 0;
    for (Key *run = keys.data(), *end = keys.data() + keys.size(); run != end;) {
        Key *runEnd = run + 1;
        while (runEnd != end && keyEqual(*runEnd, *run))
            ++runEnd;
        if (runEnd - run == 1) {
            places[run->text] = ++place;
        } else {
            for (Key *k = run; k != runEnd; ++k)
                writeKey(whole, texts[k->text], *k);
            for (Key *k = run; k != runEnd; ++k)
                k->bytes = whole.block->data() + k->head;
            sortKeys(run, runEnd);
            for (Key *k = run; k != runEnd; ++k) {
                if (k == run || !keyEqual(k[-1], *k))
                    ++place;
                places[k->text] = place;
            }
        }
        run = runEnd;
    }
    return places;
}
