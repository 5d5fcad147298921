/*
 * Judges whether a path lies on a solid-state disk by following it down through sysfs.
 * checkoutSSDDisk first finds the block device folder with VolumeDeviceOf, then reads the kernel's
 * rotational flag through QuerySeekPenalty, and only when that does not report a solid disk looks
 * at the model name of the physical disk. A test probe, if set, replaces the whole chain. Failed
 * reads turn into empty strings, which the callers take as no answer.
 */
#include "core/ZvDisk.h"

#include "core/ZvLogging.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <utility>
#include <sstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

std::mutex g_probeMutex;
std::function<bool(const std::string&)> g_solidStateProbe; // guarded by g_probeMutex

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string FirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string Parent(const std::string& path)
{
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos || cut == 0 ? std::string("/") : path.substr(0, cut);
}

// A partition's own sysfs folder has a "partition" file; its disk is the parent.
std::string WholeDevice(const std::string& device)
{
    // Parent only cuts text, so `device` must be a resolved path: .../sda/sda1 gives .../sda,
    // while the link /sys/dev/block/8:1 would give /sys/dev/block.
    return Exists(device + "/partition") ? Parent(device) : device;
}

// The physical disk below `device`: through a partition to its disk, and
// through device-mapper or md layers to their first underlying device.
std::string PhysicalDisk(const std::string& device)
{
    std::string current = RealPath(device);
    // Each round goes one layer down; the limit of 8 ends the walk, with an empty result, on
    // deeper stacks.
    for (int depth = 0; depth < 8 && !current.empty(); ++depth) {
        current = WholeDevice(current);
        DIR* slaves = opendir((current + "/slaves").c_str());
        if (slaves == nullptr)
            return current;
        std::string first;
        while (dirent* entry = readdir(slaves)) {
            const std::string name = entry->d_name;
            // readdir has no fixed order, so the smallest name is taken to get the same disk each
            // time: sdb1 and sda2 give sda2.
            if (name != "." && name != ".." && (first.empty() || name < first))
                first = name;
        }
        closedir(slaves);
        if (first.empty())
            return current;
        current = RealPath(current + "/slaves/" + first);
    }
    return std::string();
}

// The "source" of the mount whose device number is `dev`, from /proc/self/mountinfo
// (file systems such as btrfs report an anonymous device number of their own).
std::string MountSourceOf(dev_t dev)
{
    std::ifstream mounts("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, number;
        fields >> id >> parent >> number;
        if (number != wanted)
            continue;
        std::string field;
        // The optional fields before the dash vary in number, so it is searched for rather than
        // counted to. In "36 35 0:42 / /home rw shared:1 - btrfs /dev/sda2 rw" the source is
        // /dev/sda2.
        while (fields >> field && field != "-") {
        }
        std::string type, source;
        fields >> type >> source;
        return source;
    }
    return std::string();
}

std::string BlockFolder(dev_t dev)
{
    char folder[256];
    format_text(folder, sizeof folder, "/sys/dev/block/%u:%u", major(dev), minor(dev));
    return folder;
}

} // namespace

std::string VolumeDeviceOf(const std::string& path)
{
    std::string existing = path;
    struct stat info;
    // Climbs to the nearest path that stat accepts: /data/new/clips goes to /data/new, then /data;
    // a relative new/clips ends at ".".
    while (stat(existing.c_str(), &info) != 0) {
        if (existing == "/" || existing == ".")
            return std::string();
        const size_t cut = existing.find_last_of('/');
        existing = cut == std::string::npos ? std::string(".") : cut == 0 ? std::string("/") : existing.substr(0, cut);
    }
    std::string device = BlockFolder(info.st_dev);
    if (Exists(device))
        return device;
    const std::string source = MountSourceOf(info.st_dev);
    struct stat node;
    if (source.compare(0, 5, "/dev/") == 0 && stat(source.c_str(), &node) == 0 && S_ISBLK(node.st_mode)) {
        // st_rdev is the device that the node stands for; st_dev would be the file system holding
        // the node.
        device = BlockFolder(node.st_rdev);
        if (Exists(device))
            return device;
    }
    return std::string();
}

bool QuerySeekPenalty(const std::string& device, bool& incursSeekPenalty)
{
    std::string flag = FirstLine(device + "/queue/rotational");
    // A partition has no queue folder of its own, so its flag is read from the whole disk.
    if (flag.empty())
        flag = FirstLine(WholeDevice(RealPath(device)) + "/queue/rotational");
    if (flag != "0" && flag != "1")
        return false;
    incursSeekPenalty = flag == "1";
    return true;
}

bool checkoutSSDDiskEx(const std::string& device)
{
    const std::string disk = PhysicalDisk(device);
    if (disk.empty())
        return false;
    std::string model = FirstLine(disk + "/device/model");
    if (model.empty()) {
        ZVLOG_WARNING("checkoutSSDDiskEx end");
        return false;
    }
    std::transform(model.begin(), model.end(), model.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    ZVLOG_WARNING("strDrive : %s", model.c_str());
    return model.find("ssd") != std::string::npos;
}

bool checkoutSSDDisk(std::string path)
{
    if (path.empty())
        return false;
    {
        // The probe runs with the mutex held, so it must not call SetSolidStateProbeForTesting, or
        // checkoutSSDDisk with a non-empty path: one thread cannot lock a std::mutex twice.
        std::lock_guard<std::mutex> lock(g_probeMutex);
        if (g_solidStateProbe)
            return g_solidStateProbe(path);
    }
    ZVLOG_WARNING("strPath : %s", path.c_str());
    const std::string device = VolumeDeviceOf(path);
    ZVLOG_WARNING("strDisk : %s", device.c_str());
    if (device.empty())
        return false;
    bool seekPenalty = true;
    // A flag of 1 does not end the test: a disk that reports a rotating medium but has "ssd" in
    // its model name still counts as solid.
    const bool solid = (QuerySeekPenalty(device, seekPenalty) && !seekPenalty) || checkoutSSDDiskEx(device);
    ZVLOG_WARNING("bSSDDisk : %d", int(solid));
    return solid;
}

void SetSolidStateProbeForTesting(std::function<bool(const std::string& path)> solid)
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    g_solidStateProbe = std::move(solid);
}
