/*
 * Installs Qt's German catalogue once; repeated calls after a success return true at once.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace k4::ui {

bool InstallGermanQtTranslations() {
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    // The unique_ptr deletes the translator if loading or installing fails; installed then stays
    // null, and a later call tries again.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = translator.release(); // owned by the application
    return true;
}

} // namespace k4::ui
