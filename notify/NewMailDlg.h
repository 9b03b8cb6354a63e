#pragma once

#include "engine/NewMailAnnouncement.h"

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;

// The small window that says on which server and in which mailbox new mail arrived.
// Modeless; it has no close box, and OK, Enter and Escape all close it the same way:
// it hides and reports closed(), after which the main window deletes it. Where it is given the
// messages it announces, its "Mark as read" button beside OK asks for them to be marked read
// (markAsReadWanted) and closes it as OK does.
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
    // The messages it announces; with some, it offers to mark them read.
    void SetAnnounced(const CAnnouncedMessages& announced);

    void OnOK();
    void accept() override { OnOK(); }
    void reject() override { OnOK(); }

signals:
    void closed(CNewMailDlg* window);
    void markAsReadWanted(const CAnnouncedMessages& announced);

private:
    void OnMarkAsRead();
    // The width the window's title needs beside a window decoration's buttons.
    int TitleRoom() const;

    QString m_strMessage;
    QLabel* m_message = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    CAnnouncedMessages m_announced;
};
