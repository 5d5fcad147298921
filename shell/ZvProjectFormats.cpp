/*
 * Supplies the combo texts for picture size and frame rate, turns a chosen entry back into a
 * value, and builds project file paths. Sizes are looked up by position, while frame rates after
 * the recommended one are parsed from the entry's text. Entry 0 is a prompt in both lists and
 * yields no usable value.
 */
#include "shell/ZvProjectFormats.h"

#include "core/ZvIniConfig.h"

#include <QDir>

namespace ZvProjectFormats {

namespace {
// Same order as entries 1..12 of ResolutionEntries, so a change to one list must be made in both:
// entry 4 reads kSizes[3], 1920 x 1080.
const QSize kSizes[12] = {{1280, 720}, {640, 360},  {960, 540},   {1920, 1080}, {640, 480},  {1024, 768},
                          {1440, 1080}, {640, 1136}, {750, 1334}, {1242, 2208}, {1200, 600}, {2000, 1000}};
}

QStringList ResolutionEntries(const QString& recommendedGap)
{
    return {QStringLiteral("选择工程分辨率"),
            QStringLiteral("1280 x 720 (16:9)") + recommendedGap + QStringLiteral("推荐"),
            QStringLiteral("640 x 360 (16:9)"),
            QStringLiteral("960 x 540 (16:9)"),
            QStringLiteral("1920 x 1080 (16:9)"),
            QStringLiteral("640 x 480 (4:3)"),
            QStringLiteral("1024 x 768 (4:3)"),
            QStringLiteral("1440 x 1080 (4:3)"),
            QStringLiteral("640 x 1136 (iphone5)"),
            QStringLiteral("750 x 1334 (iphone6)"),
            QStringLiteral("1242 x 2208 (iphone6p)"),
            QStringLiteral("1200 x 600 (2:1)"),
            QStringLiteral("2000 x 1000 (2:1)")};
}

QSize ResolutionSize(int index)
{
    if (index < 1 || index > 12)
        return QSize();
    return kSizes[index - 1];
}

QStringList FrameRateEntries()
{
    return {QStringLiteral("选择帧率"), QStringLiteral("25（推荐）"), "1", "4", "5", "6", "8", "10", "12", "14",
            "15", "20", "24", "30", "40", "50", "60"};
}

int FrameRateOf(int index, const QString& text)
{
    if (index <= 0)
        return -1;
    // The text "25（推荐）" is not a plain number and toInt would reject it.
    if (index == 1)
        return 25;
    bool ok = false;
    const int rate = text.toInt(&ok);
    // Text that does not parse gives -1, the same answer as the prompt.
    return ok ? rate : -1;
}

QString DefaultProjectFolder()
{
    return QDir(QString::fromStdString(GetExeDirectory())).filePath(QStringLiteral("project"));
}

QString ProjectPath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name + QStringLiteral(".xml"));
}

} // namespace ZvProjectFormats
