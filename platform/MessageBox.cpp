#include "platform/MessageBox.h"

#include <QCoroSignal>
#include <QPointer>

QCoro::Task<QMessageBox::StandardButton> ShowMessageBox(QWidget* parent, QString text,
                                                        QMessageBox::Icon icon,
                                                        QMessageBox::StandardButtons buttons) {
    QPointer<QMessageBox> box =
        new QMessageBox(icon, QStringLiteral("Kerbo"), text, buttons, parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->open();
    // The wait resumes through a queued call on the box: a box deleted on close would be gone
    // before it, and the wait would never end. Delete it once the answer is in.
    const int answer = co_await qCoro(box.data(), &QMessageBox::finished);
    if (box)
        box->deleteLater();
    co_return static_cast<QMessageBox::StandardButton>(answer);
}
