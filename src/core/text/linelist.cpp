/*
 * Implements the gap-buffer line list. buf_ holds lines before gapStart_ and from gapEnd_ onward,
 * with empty slots between. Each edit first moves the gap to its index with moveGapTo, doubling
 * the buffer through growGap when no slot is free, then fills or frees the slot at the gap's edge.
 */
#include "linelist.h"

#include <algorithm>

namespace vorlix {

LineList::LineList(std::initializer_list<QString> lines) : buf_(lines) {
    // A new list's gap sits empty at the end until the first insert grows it.
    gapStart_ = gapEnd_ = qsizetype(buf_.size());
}

LineList::LineList(const QStringList& lines) : buf_(lines.begin(), lines.end()) {
    gapStart_ = gapEnd_ = qsizetype(buf_.size());
}

LineList::LineList(std::vector<QString>&& lines) : buf_(std::move(lines)) {
    gapStart_ = gapEnd_ = qsizetype(buf_.size());
}

void LineList::moveGapTo(qsizetype i) {
    if (i < gapStart_) {
        // Lines [i, gapStart_) move to the far side of the gap.
        std::move_backward(buf_.begin() + i, buf_.begin() + gapStart_, buf_.begin() + gapEnd_);
        gapEnd_ -= gapStart_ - i;
        gapStart_ = i;
    } else if (i > gapStart_) {
        const qsizetype n = i - gapStart_;
        // Lines just after the gap move down to its start, so the gap slides forward by n and
        // keeps its size.
        std::move(buf_.begin() + gapEnd_, buf_.begin() + gapEnd_ + n, buf_.begin() + gapStart_);
        gapStart_ += n;
        gapEnd_ += n;
    }
}

void LineList::growGap() {
    const qsizetype used = count();
    const qsizetype tail = qsizetype(buf_.size()) - gapEnd_;
    const qsizetype newSize = std::max<qsizetype>(16, qsizetype(buf_.size()) * 2);
    std::vector<QString> grown(static_cast<size_t>(newSize));
    std::move(buf_.begin(), buf_.begin() + gapStart_, grown.begin());
    // The tail keeps its distance from the end, so every new slot joins the gap; an empty buffer
    // grows to 16.
    std::move(buf_.end() - tail, buf_.end(), grown.end() - tail);
    buf_.swap(grown);
    gapEnd_ = newSize - tail;
    Q_ASSERT(count() == used);
}

void LineList::insert(qsizetype i, QString line) {
    Q_ASSERT(i >= 0 && i <= count());
    if (gapSize() == 0) growGap();
    moveGapTo(i);
    buf_[size_t(gapStart_++)] = std::move(line);
}

void LineList::removeAt(qsizetype i) {
    Q_ASSERT(i >= 0 && i < count());
    moveGapTo(i);
    // Moving the gap to i leaves line i at gapEnd_, so widening the gap by one slot deletes it.
    buf_[size_t(gapEnd_++)] = QString();  // release the text now
}

void LineList::clear() {
    buf_.clear();
    buf_.shrink_to_fit();
    gapStart_ = gapEnd_ = 0;
}

void LineList::appendAll(const LineList& other) {
    const qsizetype n = other.count();
    moveGapTo(count());  // the gap goes to the end, where it is dropped
    // Dropping the gap leaves the lines contiguous, so push_back appends right after them.
    buf_.resize(size_t(gapStart_));
    gapEnd_ = gapStart_;
    // No reallocation while copying, so other may be this list itself.
    buf_.reserve(buf_.size() + size_t(n));
    for (qsizetype i = 0; i < n; ++i) buf_.push_back(other.at(i));
    gapStart_ = gapEnd_ = qsizetype(buf_.size());
}

QStringList LineList::toStringList() const {
    QStringList out;
    out.reserve(count());
    for (qsizetype i = 0; i < count(); ++i) out.append(at(i));
    return out;
}

QString LineList::joined(QChar separator) const {
    const qsizetype n = count();
    qsizetype total = n > 0 ? n - 1 : 0;
    for (qsizetype i = 0; i < n; ++i) total += at(i).size();
    QString out;
    out.reserve(total);
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0) out.append(separator);
        out.append(at(i));
    }
    return out;
}

bool operator==(const LineList& a, const LineList& b) {
    if (a.count() != b.count()) return false;
    for (qsizetype i = 0; i < a.count(); ++i)
        if (a.at(i) != b.at(i)) return false;
    return true;
}

}  // namespace vorlix
