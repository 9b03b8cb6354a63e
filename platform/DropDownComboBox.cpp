/*
 * Keeps an editable combo box's list in case-insensitive order and signals when the list opens and
 * closes. AddSorted finds its place by a linear scan, which relies on the entries already being in
 * order.
 */
#include "platform/DropDownComboBox.h"

#include <QLineEdit>

CDropDownComboBox::CDropDownComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(12);
}

void CDropDownComboBox::AddSorted(const QString& text) {
    int at = 0;
    while (at < count() && QString::compare(itemText(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    const QString edit = currentText();
    // With "ant" and "cat" listed and "cat" selected (1), adding "Bee" gives at = 1, so the
    // selection moves to 2.
    const int selected = currentIndex();
    insertItem(at, text);
    // Inserting must not change what the box shows.
    setCurrentIndex(selected >= at ? selected + 1 : selected);
    // Going back to no selection can clear the edit line, so the typed text is put back.
    if (selected < 0)
        setEditText(edit);
}

int CDropDownComboBox::FindStringPrefix(const QString& prefix) const {
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

QString CDropDownComboBox::SelectedText() const {
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

void CDropDownComboBox::showPopup() {
    emit dropDown();
    QComboBox::showPopup();
}

void CDropDownComboBox::hidePopup() {
    QComboBox::hidePopup();
    // The list hides before the chosen entry becomes current: report afterwards.
    QMetaObject::invokeMethod(this, &CDropDownComboBox::closeUp, Qt::QueuedConnection);
}
