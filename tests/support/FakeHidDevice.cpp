/*
 * Lets a test play the HID hardware through one shared state object. The backend and each device
 * it opens hold the same pointer, so the test can queue reports or switch failures on while the
 * code under test runs, and read back what was done. Opening, closing, enumerating, init and exit
 * go into the call log in order; writes are kept apart and reads leave no trace but a shorter
 * queue.
 */
#include "tests/support/FakeHidDevice.h"

namespace zvtest {

namespace {

class FakeDevice : public ZvHidDevice
{
public:
    explicit FakeDevice(std::shared_ptr<FakeHidState> state) : m_state(std::move(state)) { ++m_state->openDevices; }
    ~FakeDevice() override
    {
        // Undoes the constructor's increment, so openDevices is back at zero once every opened
        // device has been destroyed.
        --m_state->openDevices;
        m_state->calls << QStringLiteral("close");
    }
    int ReadNonBlocking(unsigned char* data, int length) override
    {
        if (m_state->reports.empty())
            return 0;
        const QByteArray r = m_state->reports.front();
        m_state->reports.pop_front();
        // The report has already left the queue, so what does not fit is lost: a 64-byte report
        // read with length 8 gives 8 bytes, and the next read starts on the next report.
        const int n = qMin(length, r.size());
        std::copy(r.constData(), r.constData() + n, data);
        return n;
    }
    int Write(const unsigned char* data, int length) override
    {
        if (m_state->writeFails)
            return -1;
        m_state->written << QByteArray(reinterpret_cast<const char*>(data), length);
        return length;
    }
    QString ErrorText() const override { return QStringLiteral("device gone"); }

private:
    std::shared_ptr<FakeHidState> m_state;
};

} // namespace

int FakeHidBackend::Init()
{
    m_state->calls << QStringLiteral("init");
    return 0;
}

void FakeHidBackend::Exit()
{
    m_state->calls << QStringLiteral("exit");
}

QList<ZvHidDeviceEntry> FakeHidBackend::Enumerate()
{
    m_state->calls << QStringLiteral("enumerate");
    return m_state->devices;
}

std::unique_ptr<ZvHidDevice> FakeHidBackend::Open(const ZvHidDeviceEntry& entry)
{
    // Logged before the failure check, so a refused open also appears in the calls, with no
    // "close" to follow it.
    m_state->calls << QStringLiteral("open ") + QString::fromLatin1(entry.path);
    if (m_state->openFails)
        return nullptr;
    return std::make_unique<FakeDevice>(m_state);
}

ZvHidDeviceEntry FakeHidBackend::Entry(quint16 vendor, quint16 product, int n)
{
    ZvHidDeviceEntry e;
    e.vendorId = vendor;
    e.productId = product;
    e.path = "/dev/hidraw" + QByteArray::number(n);
    return e;
}

} // namespace zvtest
