#include "sortedlist.h"

#include <QLocale>

namespace vorlix {

ItemCollation::ItemCollation() : ItemCollation(QLocale::system()) {}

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

void SortedLineList::add(const QString& item) {
    if (!offered_.insert(item).second) return;
    items_.insert(item);  // keeps the held item when one compares equal
}

void SortedLineList::add(QStringView item) {
    if (offered_.contains(item)) return;
    add(item.toString());
}

void SortedLineList::clear() {
    items_.clear();
    offered_.clear();
}

QStringList SortedLineList::items() const { return QStringList(items_.begin(), items_.end()); }

QString SortedLineList::joined(QChar separator) const {
    QString out;
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it != items_.begin()) out.append(separator);
        out.append(*it);
    }
    return out;
}

}  // namespace vorlix
