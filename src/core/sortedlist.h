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
#include <QString>
#include <QStringList>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_set>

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
    // The same for a view; the text is copied only when it was not offered
    // before, so a word that repeats costs no allocation.
    void add(QStringView item);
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

    // Qt's string hash is seeded and costs a few hundred ns a word here;
    // the standard one is an order of magnitude cheaper, and a view can be
    // looked up without building a QString.
    struct OfferedHash {
        using is_transparent = void;
        size_t operator()(QStringView s) const noexcept {
            return std::hash<std::u16string_view>{}(
                std::u16string_view(s.utf16(), size_t(s.size())));
        }
    };
    struct OfferedEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };

    std::shared_ptr<const ItemCollation> collation_;
    std::set<QString, Less> items_;
    // Every item offered since the last clear.
    std::unordered_set<QString, OfferedHash, OfferedEqual> offered_;
};

}  // namespace vorlix
