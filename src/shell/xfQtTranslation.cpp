/*
 * Replaces the translator for Qt's own texts, keeping at most one installed from here.
 */
#include "shell/xfQtTranslation.h"

#include "environment/xfTrace.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool xfInstallQtTranslation(const QString& language)
{
    static QTranslator* installed = nullptr;
    // The old translator goes first, so a change to English, or to a language without a file,
    // leaves none behind.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    // English is Qt's own.
    if (language.isEmpty() || language.startsWith(QLatin1String("en")))
        return false;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // For "it" this looks for "qtbase_it" in Qt's translation folder.
    if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        xfTrace(QStringLiteral("No Qt translation for the language %1").arg(language));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
