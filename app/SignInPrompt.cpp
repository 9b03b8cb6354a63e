// A lapsed OAuth 2.0 sign-in: a box that does not wait, and the browser for the sign-in.
#include "app/NotifierDlg.h"

#include "platform/Desktop.h"
#include "platform/MessageBox.h"

#include <QCoroSignal>
#include <QPointer>
#include <QPushButton>

QCoro::Task<bool> CNotifierDlg::AskToSignInAgain(int slot, QString problem) {
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Kerbo"),
                        tr("The sign-in of \"%1\" no longer works (%2).\nSign in again in your "
                           "browser to go on watching this mailbox.")
                            .arg(Config(slot).Name(), problem),
                        QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("signInBox"));
    box->setProperty("slot", slot);
    const QPushButton* signIn = box->addButton(tr("&Sign In..."), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Close);
    box->setWindowModality(Qt::NonModal);
    box->show();
    // The box goes once the answer is in: the answer comes through a queued call that dies
    // with it.
    co_await qCoro(box.data(), &QMessageBox::finished);
    const bool wanted = box && box->clickedButton() == signIn;
    if (box)
        box->deleteLater();
    co_return wanted;
}

void CNotifierDlg::OpenSignInPage(const QUrl& url) {
    Desktop().OpenUrl(url);
}

QCoro::Task<> CNotifierDlg::TellSignInFailed(int slot, QString error) {
    co_await ShowMessageBox(
        this, tr("The sign-in of \"%1\" did not succeed: %2").arg(Config(slot).Name(), error),
        QMessageBox::Warning);
}
