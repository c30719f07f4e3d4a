#include "sortedlist.h"

#include <QLocale>
#include <algorithm>
#include <cstring>

namespace vorlix {

// collation(), not the system locale itself: on Unix the system locale is
// the message language (LC_ALL, LC_MESSAGES, LANG), while the order of texts
// is the user's LC_COLLATE setting (LC_ALL, LC_COLLATE, LANG).
ItemCollation::ItemCollation() : ItemCollation(QLocale::system().collation()) {}

ItemCollation::ItemCollation(const QLocale& locale) : collator_(locale) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(false);
    collator_.setIgnorePunctuation(false);
}

int ItemCollation::compare(QStringView a, QStringView b) const {
    // The empty text sorts first on its own, also before texts that the
    // locale treats as equal to it (control characters, say).
    if (a.isEmpty() || b.isEmpty()) return int(!a.isEmpty()) - int(!b.isEmpty());
    return collator_.compare(a, b);
}

SortedLineList::SortedLineList() : SortedLineList(std::make_shared<ItemCollation>()) {}

SortedLineList::SortedLineList(std::shared_ptr<const ItemCollation> collation)
    : collation_(std::move(collation)), items_(Less{collation_.get()}) {}

quint64 OfferedTexts::hashOf(QStringView text) {
    // Four code units at a time, each step mixed with a multiply, and the
    // end mixed by the finaliser of MurmurHash3, so that the low bits that
    // pick the slot depend on every code unit.
    const char16_t* p = text.utf16();
    qsizetype n = text.size();
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(n);
    for (; n >= 4; p += 4, n -= 4) {
        quint64 chunk;
        std::memcpy(&chunk, p, sizeof chunk);
        h = (h ^ chunk) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    for (; n > 0; ++p, --n) h = (h ^ *p) * 0x94D049BB133111EBull;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

QStringView OfferedTexts::textOf(const Slot& slot) const {
    return QStringView(chars_.data() + slot.offset, qsizetype(slot.size));
}

bool OfferedTexts::insert(QStringView text) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    const quint64 h = hashOf(text);
    const quint32 tag = quint32(h >> 32);
    const size_t mask = slots_.size() - 1;
    for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.size == kFree) {
            slot = Slot{chars_.size(), quint32(text.size()), tag};
            chars_.insert(chars_.end(), text.utf16(), text.utf16() + text.size());
            ++used_;
            return true;
        }
        if (slot.hash != tag || slot.size != quint32(text.size())) continue;
        // Words are short: a plain loop beats a call to memcmp.
        const char16_t* held = chars_.data() + slot.offset;
        const char16_t* wanted = text.utf16();
        qsizetype k = 0;
        while (k < text.size() && held[k] == wanted[k]) ++k;
        if (k == text.size()) return false;
    }
}

void OfferedTexts::grow() {
    std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2), Slot{0, kFree, 0});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.size == kFree) continue;
        size_t i = size_t(hashOf(textOf(slot))) & mask;
        while (slots_[i].size != kFree) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void OfferedTexts::clear() {
    slots_.clear();
    chars_.clear();
    used_ = 0;
}

void SortedLineList::add(const QString& item) {
    if (!offered_.insert(item)) return;
    items_.insert(item);  // keeps the held item when one compares equal
}

void SortedLineList::add(QStringView item) {
    if (!offered_.insert(item)) return;
    items_.insert(item.toString());
}

void SortedLineList::clear() {
    items_.clear();
    offered_.clear();
}

QStringList SortedLineList::items() const {
    return QStringList(items_.begin(), items_.end());
}

QString SortedLineList::joined(QChar separator) const {
    QString out;
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it != items_.begin()) out.append(separator);
        out.append(*it);
    }
    return out;
}

}  // namespace vorlix
