#pragma once
// The working line list: an ordered list of text lines that the cleaning
// steps read, replace, insert and delete by 0-based index while a cursor walks
// the list forwards or backwards.
//
// It is a gap buffer: the free space sits where the last insert or delete
// happened, so an edit next to the previous one costs O(1) amortised and a
// whole pass of index edits stays linear in the number of lines. Reading a
// line never moves the gap. An edit far from the previous one costs the
// distance between the two.

#include <QString>
#include <QStringList>
#include <vector>

namespace vorlix {

class LineList {
public:
    LineList() = default;
    LineList(std::initializer_list<QString> lines);
    explicit LineList(const QStringList& lines);
    explicit LineList(std::vector<QString>&& lines);

    qsizetype count() const { return qsizetype(buf_.size()) - gapSize(); }
    bool isEmpty() const { return count() == 0; }

    // Line i; requires 0 <= i < count().
    const QString& at(qsizetype i) const { return buf_[physical(i)]; }
    const QString& operator[](qsizetype i) const { return at(i); }

    // Replaces line i; requires 0 <= i < count().
    void replace(qsizetype i, QString line) { buf_[physical(i)] = std::move(line); }
    // Inserts line so that it becomes line i; requires 0 <= i <= count().
    void insert(qsizetype i, QString line);
    // Deletes line i; the lines below move up one; requires 0 <= i < count().
    void removeAt(qsizetype i);
    void append(QString line) { insert(count(), std::move(line)); }
    void clear();

    // Adds all lines of other at the end, in order.
    void appendAll(const LineList& other);

    QStringList toStringList() const;
    // The lines joined with one LF between each two, none after the last.
    QString joined(QChar separator = QLatin1Char('\n')) const;

    friend bool operator==(const LineList& a, const LineList& b);

private:
    qsizetype gapSize() const { return gapEnd_ - gapStart_; }
    size_t physical(qsizetype i) const {
        Q_ASSERT(i >= 0 && i < count());
        return size_t(i < gapStart_ ? i : i + gapSize());
    }
    void moveGapTo(qsizetype i);
    void growGap();

    std::vector<QString> buf_;
    qsizetype gapStart_ = 0;  // first free slot
    qsizetype gapEnd_ = 0;    // first used slot after the gap
};

}  // namespace vorlix
