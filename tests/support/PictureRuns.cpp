/*
 * Reduces pictures to the looks that last, in one pass.
 */
#include "tests/support/PictureRuns.h"

namespace zvtest {

QStringList LongRuns(const QVector<QImage>& pictures, const std::function<QString(const QImage&)>& look,
                     int minLength)
{
    QStringList runs;
    QString current;
    int length = 0;
    for (const QImage& picture : pictures) {
        const QString seen = look(picture);
        if (seen == current) {
            // Equality adds a run once, when it reaches minLength: with 3, the looks A A B A A A
            // give a single A.
            if (++length == minLength)
                runs << seen;
            continue;
        }
        current = seen;
        length = 1;
        if (minLength <= 1)
            runs << seen;
    }
    return runs;
}

} // namespace zvtest
