#pragma once
// Makes the project model (once) and puts a fresh project in it: 4 channels in 2 rows, 320 x 180
// at 25 pictures a second, recording to `recordPath` when one is given. The strips read their
// size, rate and folders from it.
#include "core/ZvProjectData.h"
#include "core/ZvProjectModel.h"

#include <QMutexLocker>
#include <QString>

namespace channeltest {

inline void UseSmallProject(const QString& recordPath = QString())
{
    if (!ZvProjectModel::Instance())
        ZvProjectModel::SetInstance(new ZvProjectModel);
    ZvProjectData data;
    data.InitNewProject(4, 2, 320, 180, 25);
    if (!recordPath.isEmpty())
        data.GetMedia().RecordPath = recordPath;
    QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
    static_cast<ZvProjectData&>(*ZvProjectModel::Instance()) = data;
}

} // namespace channeltest
