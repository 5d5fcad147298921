// The Windows font names of the forms resolve to the installed families, with the Chinese
// glyphs in the resolved font itself (not a per-character fallback), the same on every machine
// that has fonts-noto-cjk. The test program installs the mapping the way the program does.
#include "platform/ZvFontSubstitutions.h"

#include "tests/support/QtPrinters.h"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

TEST(FontSubstitutionsTest, WindowsNamesResolveToInstalledFamilies)
{
    const struct { const char* name; const char* family; bool chinese; } cases[] = {
        {"宋体", "Noto Serif CJK SC", true},
        {"新宋体", "Noto Serif CJK SC", true},
        {"SimSun", "Noto Serif CJK SC", true},
        {"NSimSun", "Noto Serif CJK SC", true},
        {"微软雅黑", "Noto Sans CJK SC", true},
        {"Microsoft YaHei", "Noto Sans CJK SC", true},
        {"Consolas", "DejaVu Sans Mono", false},
        {"Arial", "DejaVu Sans", false},
    };
    for (const auto& c : cases) {
        QFont font(QString::fromUtf8(c.name), 12);
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.family)) << c.name;
        if (c.chinese) {
            const QRawFont raw = QRawFont::fromFont(font);
            EXPECT_TRUE(raw.supportsCharacter(QChar(0x89c6))) << c.name;  // 视
            EXPECT_TRUE(raw.supportsCharacter(QChar(0x64ad))) << c.name;  // 播
        }
    }
}

TEST(FontSubstitutionsTest, InstallingAgainAddsNothing)
{
    const QStringList before = QFont::substitutes(QStringLiteral("宋体"));
    ZvFontSubstitutions::Install();
    ZvFontSubstitutions::Install();
    EXPECT_EQ(QFont::substitutes(QStringLiteral("宋体")), before);
    EXPECT_EQ(before.first().compare(QStringLiteral("Noto Serif CJK SC"), Qt::CaseInsensitive), 0);
}
