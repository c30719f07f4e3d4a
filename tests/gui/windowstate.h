#pragma once
// The window as the Open tests compare it before and after a command.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "mainVorlix.h"
#include "memolines.h"
#include "memotext.h"

// Everything of the window that Open may change or must leave alone.
struct WindowState {
    QString fnText, fnChecked;
    QStringList deText, deWoorden, deSprekers;
    QStringList meText, meChecked, meSpeakers, meWords, meError;
    QString gbWords, laOpen, laSaved;
    bool checkEnabled, saveEnabled;
    QWidget* tab;
    int line;  // the search state
    bool forward;
    QString text, edZoek;
    bool wordWrap;

    static WindowState of(const TformVorlix& w) {
        const auto lines = memoLines;
        return {w.fnText,
                w.fnChecked,
                w.deText.toStringList(),
                w.deWoorden.items(),
                w.deSprekers.items(),
                lines(w.meText),
                lines(w.meChecked),
                lines(w.meSpeakers),
                lines(w.meWords),
                lines(w.meError),
                w.gbWords->title(),
                w.laOpen->text(),
                w.laSaved->text(),
                w.miCheck->isEnabled(),
                w.miSave->isEnabled(),
                w.tcData->currentWidget(),
                searchLine,
                searchForward,
                searchText,
                w.edZoek->text(),
                w.chWordWrap->isChecked()};
    }
};

// Compares field by field, so that a failure names what changed.
inline void expectSame(const WindowState& a, const WindowState& b) {
#define VORLIX_SAME(f) EXPECT_EQ(a.f, b.f) << #f
    VORLIX_SAME(fnText);
    VORLIX_SAME(fnChecked);
    VORLIX_SAME(deText);
    VORLIX_SAME(deWoorden);
    VORLIX_SAME(deSprekers);
    VORLIX_SAME(meText);
    VORLIX_SAME(meChecked);
    VORLIX_SAME(meSpeakers);
    VORLIX_SAME(meWords);
    VORLIX_SAME(meError);
    VORLIX_SAME(gbWords);
    VORLIX_SAME(laOpen);
    VORLIX_SAME(laSaved);
    VORLIX_SAME(checkEnabled);
    VORLIX_SAME(saveEnabled);
    VORLIX_SAME(tab);
    VORLIX_SAME(line);
    VORLIX_SAME(forward);
    VORLIX_SAME(text);
    VORLIX_SAME(edZoek);
    VORLIX_SAME(wordWrap);
#undef VORLIX_SAME
}

// After a read that failed: the file stays renamed, the lists are empty,
// the search line is reset, and everything on screen is as it was.
inline void expectReadFailedOver(const TformVorlix& window, const WindowState& earlier,
                                 const QString& chosen, const QString& renamed) {
    WindowState expected = earlier;
    expected.fnText = renamed;
    expected.fnChecked = chosen;
    expected.deText.clear();
    expected.deWoorden.clear();
    expected.deSprekers.clear();
    expected.line = -1;
    expectSame(WindowState::of(window), expected);
}
