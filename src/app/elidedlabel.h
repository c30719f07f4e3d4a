#pragma once
// A footer label that shows a path too long for it with its middle left
// out ("…"), so that both the start of the path and the file name show,
// and that offers its whole line as its tooltip. Its text() stays the
// whole line, and its width stays what the layout gives it: a label never
// widens the window.

#include <QLabel>
#include <QString>

namespace vorlix {

// The label elides from now on; the helper lives as long as the label.
void elideInTheMiddle(QLabel* label);

// What such a label shows: its text, or, where that is wider than the
// label, the text with its middle left out.
QString shownText(const QLabel* label);

}  // namespace vorlix
