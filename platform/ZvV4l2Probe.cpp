/*
 * Asks a V4L2 node what it offers and fills a ZvV4l2DeviceCaps. ZvProbeV4l2Device() identifies the
 * node, walks formats, sizes and intervals as nested enumerations, then reads the current
 * settings. The Node object holds the descriptor for the length of one probe. ZvV4l2FormatName()
 * stands apart and only translates a pixel format code.
 */
#include "platform/ZvV4l2Probe.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace {

// An open device node, closed on every way out.
class Node {
public:
    // A failed open is not reported here; callers must test IsOpen() before using Call().
    explicit Node(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~Node()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    bool IsOpen() const { return m_fd >= 0; }

    // ioctl that retries when a signal interrupted it; 0 or -1 with errno.
    int Call(unsigned long request, void* arg) const
    {
        int r;
        do {
            r = ::ioctl(m_fd, request, arg);
        } while (r < 0 && errno == EINTR);
        return r;
    }

private:
    int m_fd;
};

constexpr int64_t kUnitsPerSecond = 10000000; // 100 ns units

// Converts a fraction of a second, rounding down: 1/25 gives 400000 and 1001/30000 gives 333666.
// The numerator is widened first because the product can exceed 32 bits. A zero denominator gives
// 0 instead of a division by zero.
int64_t ToUnits(const v4l2_fract& interval)
{
    if (interval.denominator == 0)
        return 0;
    return static_cast<int64_t>(interval.numerator) * kUnitsPerSecond / interval.denominator;
}

// Frame intervals for one format and size. An error other than the list's end
// leaves what was read; a driver that does not list intervals gives none.
std::vector<int64_t> Intervals(const Node& node, uint32_t format, uint32_t width, uint32_t height)
{
    std::vector<int64_t> out;
    v4l2_frmivalenum iv{};
    iv.pixel_format = format;
    iv.width = width;
    iv.height = height;
    for (iv.index = 0; node.Call(VIDIOC_ENUM_FRAMEINTERVALS, &iv) == 0; ++iv.index) {
        if (iv.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            out.push_back(ToUnits(iv.discrete));
        } else {
            // Stepwise or continuous: the shortest interval is the highest rate.
            out.push_back(ToUnits(iv.stepwise.min));
            // One entry describes the whole range, so there is no further index to ask for.
            break;
        }
    }
    return out;
}

// Appends the sizes of one pixel format. False when the driver failed part-way.
bool AddSizes(const Node& node, uint32_t format, std::vector<ZvV4l2Capability>& caps)
{
    // A size is added even when its interval list comes back empty, so the positions of later
    // capabilities do not shift.
    auto add = [&](uint32_t w, uint32_t h) {
        ZvV4l2Capability cap;
        cap.pixelFormat = format;
        cap.width = static_cast<int32_t>(w);
        cap.height = static_cast<int32_t>(h);
        cap.intervals = Intervals(node, format, w, h);
        caps.push_back(std::move(cap));
    };
    v4l2_frmsizeenum size{};
    size.pixel_format = format;
    for (size.index = 0;; ++size.index) {
        // errno is read straight after the failed call, before anything else can change it.
        if (node.Call(VIDIOC_ENUM_FRAMESIZES, &size) != 0)
            return errno == EINVAL; // EINVAL ends the list
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            add(size.discrete.width, size.discrete.height);
        } else {
            // A range: offer its two ends.
            add(size.stepwise.min_width, size.stepwise.min_height);
            // A range whose two ends are equal is added once: 160x120 to 1920x1080 gives two
            // entries, 640x480 to 640x480 gives one.
            if (size.stepwise.max_width != size.stepwise.min_width ||
                size.stepwise.max_height != size.stepwise.min_height)
                add(size.stepwise.max_width, size.stepwise.max_height);
            return true;
        }
    }
}

} // namespace

bool ZvProbeV4l2Device(const std::string& path, ZvV4l2DeviceCaps& caps)
{
    // Clears the results of an earlier probe, so a false return leaves the defaults.
    caps = ZvV4l2DeviceCaps();
    Node node(path);
    if (!node.IsOpen())
        return false;
    v4l2_capability cap{};
    if (node.Call(VIDIOC_QUERYCAP, &cap) != 0)
        return false;
    // The length is capped at the field's size in case the driver left no terminating zero.
    caps.card.assign(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card),
                                                                       sizeof(cap.card)));
    // capabilities covers the whole physical device, while device_caps covers just this node.
    // Without the distinction, a camera's metadata node would look like a capture node because its
    // sibling captures.
    const uint32_t deviceCaps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    // This is the single-planar capture flag, matching the buffer type used in the queries below.
    caps.isCapture = (deviceCaps & V4L2_CAP_VIDEO_CAPTURE) != 0;
    // The node did answer, so this is a success with an empty capability list.
    if (!caps.isCapture)
        return true;

    v4l2_fmtdesc desc{};
    desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (desc.index = 0;; ++desc.index) {
        if (node.Call(VIDIOC_ENUM_FMT, &desc) != 0) {
            // EINVAL means the index ran past the last format: with two formats, 0 and 1 succeed
            // and 2 ends the list. Another error marks the listing as incomplete.
            caps.complete = errno == EINVAL;
            break;
        }
        // Sizes appended before the failure stay in the list.
        if (!AddSizes(node, desc.pixelformat, caps.capabilities)) {
            caps.complete = false;
            break;
        }
    }

    v4l2_format current{};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // This query and the next are optional: if one fails, its fields keep their "not readable"
    // defaults and the probe still succeeds.
    if (node.Call(VIDIOC_G_FMT, &current) == 0) {
        caps.currentWidth = static_cast<int32_t>(current.fmt.pix.width);
        caps.currentHeight = static_cast<int32_t>(current.fmt.pix.height);
    }
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (node.Call(VIDIOC_G_PARM, &parm) == 0)
        caps.currentInterval = ToUnits(parm.parm.capture.timeperframe);
    return true;
}

std::string ZvV4l2FormatName(uint32_t pixelFormat)
{
    switch (pixelFormat) {
    case V4L2_PIX_FMT_YUYV:
        return "yuyv422";
    case V4L2_PIX_FMT_UYVY:
        return "uyvy422";
    case V4L2_PIX_FMT_NV12:
        return "nv12";
    case V4L2_PIX_FMT_YUV420:
        return "yuv420p";
    case V4L2_PIX_FMT_RGB24:
        return "rgb24";
    case V4L2_PIX_FMT_BGR24:
        return "bgr24";
    case V4L2_PIX_FMT_GREY:
        return "gray";
    case V4L2_PIX_FMT_MJPEG:
    // Both JPEG codes share one name, so the name cannot be turned back into a unique code.
    case V4L2_PIX_FMT_JPEG:
        return "mjpeg";
    case V4L2_PIX_FMT_H264:
        return "h264";
    default:
        return std::string();
    }
}
