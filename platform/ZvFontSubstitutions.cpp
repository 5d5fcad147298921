#include "platform/ZvFontSubstitutions.h"

#include <QFont>

namespace {

// Song faces stay serif (Noto Serif CJK is a Song/Ming design); the sans face follows when the
// serif one is missing. Latin-only faces keep a Latin design of the same kind.
const QStringList kSongFamilies = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
const QStringList kHeiFamilies = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
const QStringList kMonoFamilies = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC")};
const QStringList kSansFamilies = {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};

} // namespace

const std::vector<std::pair<QString, QStringList>>& ZvFontSubstitutions::Table()
{
    static const std::vector<std::pair<QString, QStringList>> table = {
        {QStringLiteral("宋体"), kSongFamilies},
        {QStringLiteral("新宋体"), kSongFamilies},
        {QStringLiteral("SimSun"), kSongFamilies},
        {QStringLiteral("NSimSun"), kSongFamilies},
        {QStringLiteral("微软雅黑"), kHeiFamilies},
        {QStringLiteral("Microsoft YaHei"), kHeiFamilies},
        {QStringLiteral("Consolas"), kMonoFamilies},
        {QStringLiteral("Arial"), kSansFamilies},
    };
    return table;
}

void ZvFontSubstitutions::Install()
{
    for (const auto& entry : Table()) {
        QStringList missing;
        const QStringList present = QFont::substitutes(entry.first);
        for (const QString& family : entry.second) {
            if (!present.contains(family, Qt::CaseInsensitive))
                missing << family;
        }
        if (!missing.isEmpty())
            QFont::insertSubstitutions(entry.first, missing);
    }
}
