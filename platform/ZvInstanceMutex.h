#pragma once
// ZvInstanceMutex: a named lock that one process of the current user holds at a time, the
// single-instance guard of the console.
//
// Create() behaves like creating a named mutex that starts owned: kCreated when this process now
// holds the lock, kAlreadyExists when another process of the same user holds it (this object
// then holds nothing), kFailed when the lock cannot be made at all. Release() lets the lock go;
// the destructor releases too. The kernel drops the lock with the process, so a console ended by
// kill -9 never blocks the next start.
//
// The lock is an exclusive advisory lock (flock) on a file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a folder of our own in /tmp made 0700 and owned by the user), so one
// user's console never blocks another user's. The file descriptor is close-on-exec: programs the
// console starts do not inherit the lock.
//
// Threads: an object is used by one thread; different objects may live in different threads.
#include <QString>

class ZvInstanceMutex {
public:
    enum Result { kCreated, kAlreadyExists, kFailed };

    explicit ZvInstanceMutex(const QString& name);
    ~ZvInstanceMutex();
    ZvInstanceMutex(const ZvInstanceMutex&) = delete;
    ZvInstanceMutex& operator=(const ZvInstanceMutex&) = delete;

    Result Create();
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // The file that carries the lock for `name` for the current user.
    static QString LockFilePath(const QString& name);

private:
    QString m_name;
    int m_fd = -1;
};
