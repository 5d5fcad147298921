/*
 * Registers font substitutions with Qt, so text that names a Windows font is drawn in a Noto CJK
 * family.
 */
#include "tests/support/CjkFonts.h"

#include <QFont>
#include <QStringList>

namespace zvtest {

void InstallCjkFontSubstitutions()
{
    // Qt tries substitutes in order; the sans family serves where the serif one is missing.
    const QStringList serif{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    const QStringList sans{QStringLiteral("Noto Sans CJK SC")};
    for (const char* name : {"宋体", "新宋体", "SimSun"})
        QFont::insertSubstitutions(QString::fromUtf8(name), serif);
    for (const char* name : {"微软雅黑", "Microsoft YaHei", "Arial"})
        QFont::insertSubstitutions(QString::fromUtf8(name), sans);
    QFont::insertSubstitutions(QStringLiteral("Consolas"), {QStringLiteral("Noto Sans Mono CJK SC")});
}

} // namespace zvtest
