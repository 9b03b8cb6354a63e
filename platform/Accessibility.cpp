/*
 * Gives combo boxes their own interface for screen readers. Qt asks ComboBoxFactory for an
 * interface by class name, and the object it returns reads the live box at each request. SetLabel
 * supplies the name: through the buddy link for the box and directly for an editable box's edit
 * field.
 */
#include "platform/Accessibility.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Doubled ampersands are set aside as \x01 while the single ones go: "Save && &quit" becomes "Save
// & quit".
QString WithoutMnemonic(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// A combo box named by its accessible name or its label, whose value is the entry shown; it
// opens its list on the screen reader's request.
class CAccessibleComboBox : public QAccessibleWidget {
public:
    explicit CAccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Value)
            return Box()->currentText();
        return QAccessibleWidget::text(which);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.editable = Box()->isEditable();
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// Qt tries the name of each base class in turn, so classes derived from QComboBox arrive here too.
// Null passes the request on to the next factory.
QAccessibleInterface* ComboBoxFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    return box ? new CAccessibleComboBox(box) : nullptr;
}

} // namespace

void InstallAccessibility() {
    // The static's initialiser runs once, so a repeated call installs nothing more.
    static const bool installed = (QAccessible::installFactory(ComboBoxFactory), true);
    Q_UNUSED(installed);
}

void SetLabel(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    // The edit field is a widget of its own, which the buddy link does not name. The text is
    // copied, so the label needs its final text, and the box must already be editable, before the
    // call.
    if (auto* box = qobject_cast<QComboBox*>(control); box && box->lineEdit())
        box->lineEdit()->setAccessibleName(WithoutMnemonic(label->text()));
}
