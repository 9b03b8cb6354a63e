#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// Puts Kerbo's texts and Qt's own (buttons, the line edit's menu, the file dialog) into the
// locale's language where a translation exists, and makes the locale the default for numbers
// and dates. Texts without a translation, and every text under C and English, stay as
// written. May be called again for another locale; it replaces what it installed before.
void InstallTranslations(const QLocale& locale = QLocale());

// The folders searched for Kerbo's translations (kerbo_de.qm, ...): the installed one beside
// the program, then the build tree's for a program run from there.
QStringList KerboTranslationFolders();
