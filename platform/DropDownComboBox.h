#pragma once

#include <QComboBox>

// An editable combo box that reports when its list drops down and, once the user's choice
// has been taken, when it closes up again. Its list is kept sorted without regard to case.
class CDropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CDropDownComboBox(QWidget* parent = nullptr);

    // Inserts the text at its place in the case-insensitive order (after equal entries).
    void AddSorted(const QString& text);
    // Index of the first entry beginning with prefix, compared without regard to case; -1.
    int FindStringPrefix(const QString& prefix) const;
    // The text of the selected entry, empty when none is selected.
    QString SelectedText() const;

    void showPopup() override;
    void hidePopup() override;

signals:
    void dropDown();
    void closeUp();
};
