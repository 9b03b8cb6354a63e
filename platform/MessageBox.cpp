#include "platform/MessageBox.h"

#include <QCoroSignal>
#include <QPointer>

QCoro::Task<QMessageBox::StandardButton> ShowMessageBox(QWidget* parent, QString text,
                                                        QMessageBox::Icon icon,
                                                        QMessageBox::StandardButtons buttons,
                                                        QString title) {
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->open();
    // The answer reaches this coroutine through a queued call that dies with the box, so
    // the box is deleted only after the answer has arrived (not on close).
    const int answer = co_await qCoro(box.data(), &QMessageBox::finished);
    if (box)
        box->deleteLater();
    co_return static_cast<QMessageBox::StandardButton>(answer);
}
