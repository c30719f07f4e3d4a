#include "search.h"

#include <algorithm>

namespace vorlix {

QString foldAsciiCase(QStringView s) {
    QString out = s.toString();
    for (QChar& c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

JoinedLines::JoinedLines(QString text) : text_(std::move(text)) {
    if (text_.isEmpty()) return;
    starts_.push_back(0);
    for (qsizetype at = text_.indexOf(QLatin1Char('\n')); at >= 0;
         at = text_.indexOf(QLatin1Char('\n'), at + 1))
        starts_.push_back(at + 1);
}

QStringView JoinedLines::line(qsizetype i) const {
    const qsizetype end = i + 1 < count() ? starts_[size_t(i + 1)] - 1 : text_.size();
    return QStringView(text_).sliced(starts_[size_t(i)], end - starts_[size_t(i)]);
}

qsizetype JoinedLines::lineOf(qsizetype position) const {
    return qsizetype(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin()) -
           1;
}

const QString& JoinedLines::folded() const {
    if (!haveFolded_) {
        folded_ = foldAsciiCase(text_);
        haveFolded_ = true;
    }
    return folded_;
}

std::optional<SearchHit> searchJoinedLines(const JoinedLines& lines, qsizetype from, bool forward,
                                           const QString& needle, bool caseSensitive) {
    // No line holds an LF, so a needle that does would match only across
    // two lines, which a search line by line never does.
    if (needle.isEmpty() || needle.contains(QLatin1Char('\n'))) return std::nullopt;
    const qsizetype first = forward ? from + 1 : from - 1;
    if (first < 0 || first >= lines.count()) return std::nullopt;
    const QString wanted = caseSensitive ? needle : foldAsciiCase(needle);
    const QStringView text = caseSensitive ? lines.text() : lines.folded();

    // An occurrence never spans an LF, so it lies inside one line.
    qsizetype at = 0;
    if (forward) {
        at = text.indexOf(wanted, lines.start(first));
        if (at < 0) return std::nullopt;
    } else {
        // The last occurrence that ends within line `first` lies in the
        // nearest line above that holds one; the hit is the first
        // occurrence in that line.
        const qsizetype latest = lines.start(first) + lines.line(first).size() - wanted.size();
        if (latest < 0) return std::nullopt;  // lastIndexOf would count from the end
        at = text.lastIndexOf(wanted, latest);
        if (at < 0) return std::nullopt;
        at = text.indexOf(wanted, lines.start(lines.lineOf(at)));
    }
    const qsizetype line = lines.lineOf(at);
    return SearchHit{line, at - lines.start(line), needle.size()};
}

}  // namespace vorlix
