#pragma once
// A line list kept sorted in which no two items compare equal: the unique
// word list and the speaker list.
//
// Items compare by the user's locale (the system locale when the list is
// made) with letter case ignored; digits compare as characters, so an id 10
// sorts before an id 2. The empty text sorts before every other item. Adding
// an item that compares equal to one already held changes nothing, so the
// form that was added first stays.
//
// Cost: an item equal code unit for code unit to one already offered since the
// list was last emptied is turned away by a hash look-up, without collation;
// the distinct items sit in an ordered tree, so W of them cost O(W log W)
// collation compares.

#include <QCollator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <set>

namespace vorlix {

// The comparison of the sorted lists: negative, zero or positive.
class ItemCollation {
public:
    // The user's locale at the time the program starts.
    ItemCollation();
    explicit ItemCollation(const QLocale& locale);
    int compare(QStringView a, QStringView b) const;

private:
    QCollator collator_;
};

class SortedLineList {
public:
    SortedLineList();
    explicit SortedLineList(std::shared_ptr<const ItemCollation> collation);

    qsizetype count() const { return qsizetype(items_.size()); }
    bool isEmpty() const { return items_.empty(); }

    // Adds item unless an item that compares equal is already held.
    void add(const QString& item);
    void clear();

    // The items in ascending order.
    QStringList items() const;
    QString joined(QChar separator = QLatin1Char('\n')) const;

private:
    struct Less {
        const ItemCollation* collation;
        bool operator()(const QString& a, const QString& b) const {
            return collation->compare(a, b) < 0;
        }
    };

    std::shared_ptr<const ItemCollation> collation_;
    std::set<QString, Less> items_;
    QSet<QString> offered_;  // every item offered since the last clear
};

}  // namespace vorlix
