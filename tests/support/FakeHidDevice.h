#pragma once
// A scripted HID bus for the control-keyboard tests: the devices it lists, whether opening works,
// the input reports the open device returns (one per read, then "nothing pending") and every
// output report written to it. The test keeps a shared pointer to the state; the backend given
// to the code under test shares it.
//
// Threads: one thread (the GUI thread of the tests).
#include "platform/ZvHidDevice.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <deque>
#include <memory>

namespace zvtest {

struct FakeHidState {
    QList<ZvHidDeviceEntry> devices;
    bool openFails = false;
    bool writeFails = false;
    std::deque<QByteArray> reports;  // returned by the reads, in order
    QList<QByteArray> written;       // output reports
    QStringList calls;               // "init", "enumerate", "open <path>", "close", "exit"
    int openDevices = 0;
};

class FakeHidBackend : public ZvHidBackend
{
public:
    explicit FakeHidBackend(std::shared_ptr<FakeHidState> state) : m_state(std::move(state)) {}
    int Init() override;
    void Exit() override;
    QList<ZvHidDeviceEntry> Enumerate() override;
    std::unique_ptr<ZvHidDevice> Open(const ZvHidDeviceEntry& entry) override;

    // An entry of the given ids at /dev/hidraw<n>.
    static ZvHidDeviceEntry Entry(quint16 vendor, quint16 product, int n);

private:
    std::shared_ptr<FakeHidState> m_state;
};

} // namespace zvtest
