#pragma once

#include <QCoroTask>
#include <QMessageBox>
#include <QString>

// A message box titled "Kerbo" (or the title given), application-modal, opened without a
// nested event loop: timers, the tray and other windows keep working while it waits for the
// user. Returns the button the user chose (Escape or the close box give the escape button).
QCoro::Task<QMessageBox::StandardButton>
ShowMessageBox(QWidget* parent, QString text, QMessageBox::Icon icon,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QString title = QStringLiteral("Kerbo"));
