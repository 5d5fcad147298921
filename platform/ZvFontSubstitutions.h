#pragma once
// Font names of the Windows desktop mapped to the families installed here.
//
// Forms and style sheets name Windows fonts ("宋体", "新宋体", "SimSun", "微软雅黑", "Microsoft
// YaHei", "Consolas", "Arial"). Left alone, fontconfig answers those names with a Latin font and
// every Chinese glyph comes from a per-character fallback, so texts and layouts change from one
// machine to the next. Install() maps each name to a fixed list of families (Noto CJK from
// fonts-noto-cjk, DejaVu from fonts-dejavu-core); Qt tries the list in order and skips a family
// that is not installed.
//
// GUI thread, once after the application object exists and before the first widget is shown.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class ZvFontSubstitutions
{
public:
    // (Windows font name, families that stand in for it, in order of preference).
    static const std::vector<std::pair<QString, QStringList>>& Table();

    // Adds the table to QFont's substitution list. Calling it again adds nothing twice.
    static void Install();
};
