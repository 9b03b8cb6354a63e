/*
 * Shows a connection fault in a box without blocking the caller's thread: ReportSocketError turns
 * a code into text, and ShowImapError opens the dialog, suspends until it is finished and then
 * disposes of it.
 */
#include "imap/dialogs/ImapErrorDlg.h"

#include "imap/SocketErrors.h"

#include <QCoroSignal>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

CImapErrorDlg::CImapErrorDlg(QWidget* parent) : QDialog(parent), m_text(new QLabel(this)) {
    setWindowTitle(tr("IMAP4 Error"));
    setWindowModality(Qt::ApplicationModal);
    m_text->setObjectName(QStringLiteral("Text"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setMinimumSize(237, 60);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    resize(282, 156);
}

void CImapErrorDlg::SetText(QString text) {
    m_strText = std::move(text);
    m_text->setText(m_strText);
}

QCoro::Task<void> ShowImapError(QString text, QWidget* parent) {
    QPointer<CImapErrorDlg> dialog = new CImapErrorDlg(parent);
    dialog->SetText(std::move(text));
    dialog->show();
    // QDialog emits finished for OK, Escape and the window's close button alike, so each of them
    // ends the wait.
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The guard is null when the dialog was destroyed first, for instance together with its
    // parent.
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<void> ReportSocketError(int code, QWidget* parent) {
    co_await ShowImapError(SocketErrorText(code), parent);
}
