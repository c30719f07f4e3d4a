// The error dialog itself, as the user meets it.

#include "errorbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>

using vorlix::ErrorBox;

// A message that names a path reading like markup shows every character of
// it: markup would hide the tags and turn "&lt;" into one character.
TEST(ErrorBoxTest, AMessageIsShownAsItIsSpelt) {
    const QString message =
        QStringLiteral("Cannot write file \"/data/<b>talks&lt;/talk.txt\": Permission denied");
    QString shown;
    bool asMarkup = true;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (label->text() != message) continue;
                shown = label->text();
                // How QLabel decides between plain text and markup.
                asMarkup = label->textFormat() == Qt::RichText ||
                           (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(message));
            }
            box->accept();
        }
    });
    ErrorBox().show(nullptr, message);
    ASSERT_EQ(shown, message);
    EXPECT_FALSE(asMarkup);
}
