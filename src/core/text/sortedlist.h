#pragma once
// A line list kept sorted in which no two items compare equal: the unique
// word list and the speaker list.
//
// Items compare by the user's collation locale (on Unix LC_ALL, LC_COLLATE
// or LANG, the first that is set, as read when the program starts) with
// letter case ignored; digits compare as characters, so an id 10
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
#include <vector>

namespace vorlix {

// The comparison of the sorted lists: negative, zero or positive.
class ItemCollation {
public:
    // The user's collation locale at the time the program starts.
    ItemCollation();
    explicit ItemCollation(const QLocale& locale);
    int compare(QStringView a, QStringView b) const;

private:
    QCollator collator_;
};

// The texts offered to a sorted list since it was last emptied, compared
// code unit for code unit, so that a repeat is turned away before any
// collation. A transcript offers millions of words, nearly all of them
// repeats, so this look-up is most of the cost of gathering words.
//
// Open addressing over one flat array of slots, the texts in one shared
// buffer: a look-up hashes the text, reads a slot and, unless the slot's hash
// already differs, compares the one text that it names. No allocation per
// text and no chase through list nodes and string headers, which is what a
// node-based hash set costs per word.
class OfferedTexts {
public:
    // True when text was not offered before; from then on it has been.
    bool insert(QStringView text);
    void clear();

private:
    struct Slot {
        quint64 offset;  // of the text in chars_
        quint32 size;    // kFree for a free slot
        quint32 hash;    // the upper half of the text's hash
    };
    static constexpr quint32 kFree = 0xFFFFFFFFu;
    static quint64 hashOf(QStringView text);
    QStringView textOf(const Slot& slot) const;
    void grow();

    std::vector<Slot> slots_;  // a power of two of them, at most half in use
    std::vector<char16_t> chars_;
    size_t used_ = 0;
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

    std::shared_ptr<const ItemCollation> collation_;
    std::set<QString, Less> items_;
    OfferedTexts offered_;  // every item offered since the last clear
};

}  // namespace vorlix
