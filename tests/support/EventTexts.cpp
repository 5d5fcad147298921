/*
 * Turns a mix message into one line of text; an empty channel list leaves just its sign, as in
 * "mix0 + -3".
 */
#include "tests/support/EventTexts.h"

#include <QStringList>

namespace zvtest {

QString MixText(const SoundConsoleEvents::SetMixAudio& mix)
{
    QStringList add, remove;
    for (qint64 c : mix.listAdd)
        add << QString::number(c);
    for (qint64 c : mix.listRemove)
        remove << QString::number(c);
    return QStringLiteral("mix%1 +%2 -%3").arg(mix.nMixIndex).arg(add.join(',')).arg(remove.join(','));
}

} // namespace zvtest
