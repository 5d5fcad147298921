#pragma once
// The notice line's texts as the console posts them (EventManager::NotifyMsg of type 0), from
// whichever thread: a channel strip's monitor, a push's send thread, the GUI thread. Kept while
// the object lives.
//
//   zvtest::NoticeLine notices;
//   ... open a file that is no media ...
//   EXPECT_EQ(notices.Starting("通道1：文件无法打开"), 1);
//
// Threads: made, read and destroyed on the test's thread; texts arrive on any thread.
#include <QMetaObject>
#include <QStringList>

#include <mutex>

namespace zvtest {

class NoticeLine
{
public:
    NoticeLine();
    ~NoticeLine();
    NoticeLine(const NoticeLine&) = delete;
    NoticeLine& operator=(const NoticeLine&) = delete;

    QStringList Texts() const;
    // How many texts start with `start`.
    int Starting(const QString& start) const;

private:
    mutable std::mutex m_mutex;
    QStringList m_texts;  // guarded by m_mutex
    QMetaObject::Connection m_connection;
};

} // namespace zvtest
