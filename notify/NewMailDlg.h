#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// The small window that says on which server and in which mailbox new mail arrived.
// Modeless; it has no close box, and OK, Enter and Escape all close it the same way:
// it hides and reports closed(), after which the main window deletes it.
class CNewMailDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int MessageId = 1042;

    explicit CNewMailDlg(QWidget* parent = nullptr);

    void SetMessage(const QString& text) { m_strMessage = text; }
    // Shows the message member in the window (false) or takes the shown text back (true).
    void UpdateData(bool fromControls);
    // The text the window shows.
    QString ShownMessage() const;

    void OnOK();
    void accept() override { OnOK(); }
    void reject() override { OnOK(); }

signals:
    void closed(CNewMailDlg* window);

private:
    QString m_strMessage;
    QLabel* m_message = nullptr;
};
