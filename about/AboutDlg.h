#pragma once

#include "platform/SystemMemory.h"

#include <QDialog>
#include <QLocale>

// The memory line of the about box: whole kilobytes in the string table's format, with the
// locale's digit grouping.
QString PhysicalMemoryText(quint64 bytes, const QLocale& locale = QLocale());

// The "About Kerbo" box: icon, version, author, maker, contact, legal notice, web address
// and the machine's total physical memory.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static inline const QString WebAddress = QStringLiteral("https://kerbo.orvane.example");

    explicit CAboutDlg(QWidget* parent = nullptr, quint64 physicalMemory = TotalPhysicalMemory());
};
