#pragma once
// ZvHidDevice / ZvHidBackend: the few HID calls the control keyboard makes (init, enumerate,
// open, non-blocking read, write, error text, exit), behind an interface so the keyboard logic
// runs against hidapi on the machine (ZvHidApi) and against a scripted device in tests.
//
// Threads: an object is used on one thread at a time.
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct ZvHidDeviceEntry {
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;
    QString product;
    QByteArray path; // "/dev/hidraw3"
};

class ZvHidDevice
{
public:
    virtual ~ZvHidDevice() = default;
    // Reads one input report without waiting: its length, 0 when none is pending, -1 on error.
    virtual int ReadNonBlocking(unsigned char* data, int length) = 0;
    // Writes one output report (byte 0: report number); bytes written or -1.
    virtual int Write(const unsigned char* data, int length) = 0;
    virtual QString ErrorText() const = 0;
};

class ZvHidBackend
{
public:
    virtual ~ZvHidBackend() = default;
    virtual int Init() = 0; // 0 on success
    virtual void Exit() = 0;
    virtual QList<ZvHidDeviceEntry> Enumerate() = 0;
    // Null when the device cannot be opened (gone, no access).
    virtual std::unique_ptr<ZvHidDevice> Open(const ZvHidDeviceEntry& entry) = 0;
};
