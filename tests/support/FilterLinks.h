#pragma once
// The links of the filter registry as tests read them: whom a filter delivers to, and which
// players feed a bus. Read on the test's thread; the registry hands out snapshots.
#include <QString>
#include <QStringList>

#include <vector>

namespace zvtest {

// Names of the filters `name` delivers to, sorted; {"<missing>"} when no filter has that name.
QStringList NextOf(const QString& name);

// The players among player-<i> for i in `players` that deliver to `bus`, by index ("1,3").
QString FeedersOf(const QString& bus, const std::vector<int>& players = {1, 2, 3, 4});

} // namespace zvtest
