#pragma once
// ZVCGDataSource: one named data source of the CG store (table XData), the
// table a data-ticker layer refers to by Name. Owned by ZVCGGlobalSetting; GUI
// thread.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

struct ZVCGDataSource {
    QUuid id;
    QString Url;
    QString Name;
    QStringList columnNames;
    // One map per data row: column position -> cell text.
    QList<QMap<int, QString>> rows;
};
