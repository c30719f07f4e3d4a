#include "formmeasures.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QProxyStyle>
#include <QStyleOptionComplex>
#include <algorithm>

#include "ui_mainVorlix.h"

namespace vorlix {

namespace {

// Sets the box's layout margins to what the form gives less what the box
// takes itself, now and after every change of the box's own margins.
class GroupBoxMargins : public QObject {
public:
    explicit GroupBoxMargins(QGroupBox* box)
        : QObject(box), box_(box), form_(box->layout()->contentsMargins()) {
        box->installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        // Sent after the box has set its new margins.
        if (event->type() == QEvent::ContentsRectChange) follow();
        return false;
    }

private:
    void follow() {
        const QMargins own = box_->contentsMargins();
        box_->layout()->setContentsMargins(
            std::max(0, form_.left() - own.left()), std::max(0, form_.top() - own.top()),
            std::max(0, form_.right() - own.right()), std::max(0, form_.bottom() - own.bottom()));
    }

    QGroupBox* box_;
    QMargins form_;
};

// Moves a group box's title in from the box's left edge where the base style
// puts it closer. The form's boxes have no check box beside their titles.
class GroupBoxTitleStyle : public QProxyStyle {
public:
    // Made from the application's style by name, as a proxy without a base
    // would take the desktop's.
    GroupBoxTitleStyle() : QProxyStyle(QApplication::style()->name()) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        QRect r = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control == CC_GroupBox && sub == SC_GroupBoxLabel) {
            const int inset = r.left() - option->rect.left();
            if (inset < kTitleInset) r.translate(kTitleInset - inset, 0);
        }
        return r;
    }

private:
    static constexpr int kTitleInset = 8;  // Qt's common style, title over the frame
};

}  // namespace

void holdFormMeasures(Ui::TformVorlix& form) {
    QFont header = form.HeaderLabel->font();
    header.setPixelSize(header.pointSize());
    form.HeaderLabel->setFont(header);

    auto* titles = new GroupBoxTitleStyle;
    titles->setParent(form.tcData);
    for (QGroupBox* box : {form.GroupBox1, form.gbSpeakers, form.gbWords}) {
        box->setStyle(titles);
        new GroupBoxMargins(box);
    }
}

}  // namespace vorlix
