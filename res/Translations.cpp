#include "res/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {
QPointer<QTranslator> g_kerbo;
QPointer<QTranslator> g_qt;

// Replaces the translator in slot by one of the named catalogue for the locale, found in the
// first folder that holds it; none when no folder does.
void Replace(QPointer<QTranslator>& slot, const QString& catalogue, const QLocale& locale,
             const QStringList& folders) {
    delete slot;
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(locale, catalogue, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            slot = translator;
            return;
        }
        delete translator;
    }
}
} // namespace

QStringList KerboTranslationFolders() {
    return {QDir::cleanPath(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/" KERBO_TRANSLATIONS_FROM_BINDIR)),
            QStringLiteral(KERBO_BUILD_TRANSLATIONS)};
}

void InstallTranslations(const QLocale& locale) {
    QLocale::setDefault(locale);
    // The texts are English as written: an English catalogue would only stand in their way.
    const bool english = locale.language() == QLocale::English || locale.language() == QLocale::C;
    const QLocale wanted = english ? QLocale::c() : locale;
    Replace(g_kerbo, QStringLiteral("kerbo"), wanted, KerboTranslationFolders());
    // Qt's own come with the system's Qt; where Qt has none of its own (Windows), beside Kerbo's.
    Replace(g_qt, QStringLiteral("qtbase"), wanted,
            QStringList{QLibraryInfo::path(QLibraryInfo::TranslationsPath)} +
                KerboTranslationFolders());
}
