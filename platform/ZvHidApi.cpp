/*
 * Puts hidapi's C calls behind the backend and device interfaces. Enumerate() copies the library's
 * device list into Qt values, and Open() turns the path of one such entry into a device object
 * that owns the handle until it is destroyed.
 */
#include "platform/ZvHidApi.h"

#include <hidapi/hidapi.h>

namespace {

QString WideText(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

class HidApiDevice : public ZvHidDevice
{
public:
    // Takes over a handle that must not be null; Open() checks this first.
    explicit HidApiDevice(hid_device* device) : m_device(device) {}
    ~HidApiDevice() override { hid_close(m_device); }
    HidApiDevice(const HidApiDevice&) = delete;
    HidApiDevice& operator=(const HidApiDevice&) = delete;

    int ReadNonBlocking(unsigned char* data, int length) override
    {
        // The timeout of 0 makes the read return at once, whatever blocking mode the handle has.
        return hid_read_timeout(m_device, data, size_t(length), 0);
    }
    int Write(const unsigned char* data, int length) override { return hid_write(m_device, data, size_t(length)); }
    QString ErrorText() const override { return WideText(hid_error(m_device)); }

private:
    hid_device* m_device;
};

} // namespace

int ZvHidApi::Init()
{
    return hid_init();
}

void ZvHidApi::Exit()
{
    hid_exit();
}

QList<ZvHidDeviceEntry> ZvHidApi::Enumerate()
{
    QList<ZvHidDeviceEntry> entries;
    // Zero for vendor and product matches every device, so picking the keyboard is left to the
    // caller.
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d; d = d->next) {
        ZvHidDeviceEntry e;
        e.vendorId = d->vendor_id;
        e.productId = d->product_id;
        e.serialNumber = WideText(d->serial_number);
        e.product = WideText(d->product_string);
        e.path = QByteArray(d->path ? d->path : "");
        entries << e;
    }
    // The strings were copied above, so the entries stay valid after this.
    hid_free_enumeration(list);
    return entries;
}

std::unique_ptr<ZvHidDevice> ZvHidApi::Open(const ZvHidDeviceEntry& entry)
{
    // By path: the very device enumerated, even when two keyboards share vendor, product and
    // serial number.
    hid_device* device = hid_open_path(entry.path.constData());
    if (!device)
        return nullptr;
    return std::make_unique<HidApiDevice>(device);
}
