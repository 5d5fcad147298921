/*
 * Turns the links of the filter registry into plain text that a test can compare: one function
 * lists a filter's receivers, the other asks it about each player in turn.
 */
#include "tests/support/FilterLinks.h"

#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"

namespace zvtest {

QStringList NextOf(const QString& name)
{
    QStringList out;
    ZvFilter* f = ZvTotalFilterMap::GetInstance()->GetFilter(name);
    if (!f)
        return {QStringLiteral("<missing>")};
    if (auto list = f->GetNextSnapshot())
        for (ZvFilter* next : *list)
            out << next->GetName();
    // Sorted, so the result does not depend on the order in which links were made.
    out.sort();
    return out;
}

QString FeedersOf(const QString& bus, const std::vector<int>& players)
{
    QStringList feeders;
    // A player that does not exist yields only "<missing>" and so is left out like one that feeds
    // another bus.
    for (int i : players)
        if (NextOf(ZvFilter::MakeName(QStringLiteral("player"), i)).contains(bus))
            feeders << QString::number(i);
    return feeders.join(QLatin1Char(','));
}

} // namespace zvtest
