#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>

class QLabel;

// A small application-modal box titled "IMAP4 Error" with one line about a connection fault
// and an OK button.
class CImapErrorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CImapErrorDlg(QWidget* parent = nullptr);

    void SetText(QString text);
    const QString& Text() const { return m_strText; }

private:
    QString m_strText;
    QLabel* m_text;
};

// Opens the box with `text` and returns when the user has closed it. The event loop keeps
// running meanwhile: timers, the tray and other windows go on working.
QCoro::Task<void> ShowImapError(QString text, QWidget* parent = nullptr);

// Shows the text that stands for the socket error `code` (see SocketErrorText), as above.
QCoro::Task<void> ReportSocketError(int code, QWidget* parent = nullptr);
