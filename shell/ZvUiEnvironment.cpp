#include "shell/ZvUiEnvironment.h"

#include "core/ZvLogging.h"
#include "platform/ZvFontSubstitutions.h"
#include "resources/ZvResources.h"
#include "ui/cg/ZvCGWindowFactory.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Qt's own windows (colour and file choosers, standard buttons) in Chinese like the rest of the
// console. Without the translation (Debian's qttranslations5-l10n) they stay English and the
// console says so in its log.
void InstallQtTranslation()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        ZVLOG_WARNING("Qt's Chinese translation qtbase_zh_CN is not in %s: its dialogs stay English",
                      qPrintable(folder));
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}

} // namespace

void ZvUiEnvironment::Install()
{
    ZvResources::Init();
    ZvFontSubstitutions::Install();
    InstallQtTranslation();
    // The CG engine draws titles through the console's item windows.
    ZvCGWindowFactory::Register();
}
