#include "platform/MessageBox.h"

#include <QCoroSignal>
#include <QPointer>

QCoro::Task<QMessageBox::StandardButton> ShowMessageBox(QWidget* parent, QString text,
                                                        QMessageBox::Icon icon,
                                                        QMessageBox::StandardButtons buttons) {
    QPointer<QMessageBox> box =
        new QMessageBox(icon, QStringLiteral("Kerbo"), text, buttons, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->open();
    const int answer = co_await qCoro(box.data(), &QMessageBox::finished);
    co_return static_cast<QMessageBox::StandardButton>(answer);
}
