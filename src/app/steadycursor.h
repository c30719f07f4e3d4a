#pragma once
// Holds the text cursor still, unblinking, while it stands in a very long
// line of a memo that does not wrap.
//
// Each blink repaints the cursor's line, and a line that does not wrap is
// painted whole, every glyph of it, however little of it shows: at a few
// megabytes one paint takes longer than a blink lasts, and the window never
// rested. A wrapped line is painted only where it shows, so it blinks as
// usual. The blinking is the application's setting (a cursor flash time of
// 0 stops it), so it is set back as soon as the focus leaves such a line,
// word wrap comes on, or the window goes.

#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QtGlobal>

namespace vorlix {

class SteadyCursor : public QObject {
public:
    // The line length, in UTF-16 code units, from which the cursor holds
    // still: such a paint takes a few milliseconds.
    static constexpr qsizetype kLongLine = 100'000;

    // Watches memos (which must outlive this object) and the focus.
    SteadyCursor(const QList<QPlainTextEdit*>& memos, QObject* parent);
    ~SteadyCursor() override;

private:
    void follow();
    void setSteady(bool steady);

    QList<QPlainTextEdit*> memos_;
    bool steady_ = false;
    int flashTime_ = 0;  // the blinking to go back to
};

}  // namespace vorlix
