/*
 * Supplies a fixed set of made-up capture devices, switched on by config.ini, and the libavfilter
 * graph text that generates their picture and sound. A path is looked up with Find, and the device
 * found decides whether Graph adds a sound branch.
 */
#include "input/ZvVirtualCaptureDevice.h"

#include "core/ZvIniConfig.h"

#include <QDir>

#include <sstream>

bool ZvVirtualCaptureDevice::Enabled()
{
    const QString ini = QDir(QString::fromStdString(GetExeDirectory())).filePath(QStringLiteral("config.ini"));
    const QString value =
        ReadIniValue(ini, QStringLiteral("config"), QStringLiteral("virtual_capture_device")).trimmed();
    // Any other text, empty included, means off; " TRUE " counts as on after trimming.
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

const std::vector<ZvVirtualCaptureDevice::Device>& ZvVirtualCaptureDevice::Devices()
{
    // The list lives until the process ends, so the pointers Find returns into it stay valid.
    static const std::vector<Device> devices = {
        {"ZV Virtual Camera", "virtual:camera", false},
        {"ZV Virtual Capture Card", "virtual:capture-card", true},
    };
    return devices;
}

const ZvVirtualCaptureDevice::Device* ZvVirtualCaptureDevice::Find(const std::string& path)
{
    for (const Device& device : Devices()) {
        if (device.path == path)
            return &device;
    }
    return nullptr;
}

const std::vector<ZvVirtualCaptureDevice::Capability>& ZvVirtualCaptureDevice::Capabilities()
{
    static const std::vector<Capability> caps = {
        {640, 360, 30},
        {640, 480, 30},
        {1280, 720, 30},
        {1920, 1080, 30},
    };
    return caps;
}

ZvVirtualCaptureDevice::Capability ZvVirtualCaptureDevice::Current()
{
    // Matches the 1280x720 entry of Capabilities; keep the two in step.
    return {1280, 720, 30};
}

std::string ZvVirtualCaptureDevice::Graph(const Device& device, int32_t width, int32_t height, int32_t frameRate)
{
    // A rate of zero or less would make the graph text invalid, so 25 replaces it.
    if (frameRate <= 0)
        frameRate = 25;
    std::ostringstream graph;
    // The test card is drawn in planar 4:2:0, which is also how it is handed out: no conversion in the graph.
    graph << "testsrc2=size=" << width << 'x' << height << ":rate=" << frameRate << ",format=yuv420p[out0]";
    if (device.withSound) {
        // The semicolon starts a second, independent chain, giving the graph two outputs: out0 for
        // the picture and out1 for the sound. Without sound only out0 exists.
        graph << ";sine=frequency=" << kToneHz << ":sample_rate=" << kSampleRate
              << ":samples_per_frame=1024,aformat=sample_fmts=s16:channel_layouts=stereo[out1]";
    }
    return graph.str();
}
