/*
 * Reports memory load from a meminfo-style file, and free space and device number for the volume
 * of a folder. The two volume queries first climb to an existing parent through NearestExisting,
 * so they also work for a folder that has yet to be created.
 */
#include "core/ZvSystemInfo.h"

#include <fstream>
#include <map>
#include <sstream>

#include <sys/stat.h>
#include <sys/statvfs.h>

int GetMemoryLoad(const std::string& meminfoPath)
{
    std::ifstream meminfo(meminfoPath);
    std::map<std::string, uint64_t> kib;
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string name;
        uint64_t value = 0;
        // Takes "Name: number" lines and leaves a trailing unit unread; other lines are skipped.
        if (fields >> name >> value && !name.empty() && name.back() == ':')
            kib[name.substr(0, name.size() - 1)] = value;
    }
    const auto total = kib.find("MemTotal");
    if (total == kib.end() || total->second == 0)
        return 0;
    uint64_t available = 0;
    // Without MemAvailable the sum of free, buffer and cache memory stands in; a missing Buffers
    // or Cached entry counts as 0.
    const auto reported = kib.find("MemAvailable");
    if (reported != kib.end())
        available = reported->second;
    else if (kib.count("MemFree") != 0)
        available = kib["MemFree"] + kib["Buffers"] + kib["Cached"];
    else
        return 0;
    // Keeps the unsigned subtraction below from wrapping.
    if (available >= total->second)
        return 0;
    // A total of 16000 with 4000 available gives 75; fractions are dropped.
    return int((total->second - available) * 100 / total->second);
}

namespace {

// The nearest existing folder of `folder` (itself when it exists), with its stat; false when no
// part of the path exists.
bool NearestExisting(const std::string& folder, std::string* existing, struct stat* info)
{
    if (folder.empty())
        return false;
    *existing = folder;
    while (stat(existing->c_str(), info) != 0) {
        if (*existing == "/" || *existing == ".")
            return false;
        // Drops the last path part: "/data/new" becomes "/data", then "/"; the relative "rec/new"
        // becomes "rec", then ".". Each path thus ends at a root where the loop stops.
        const size_t cut = existing->find_last_of('/');
        *existing = cut == std::string::npos ? std::string(".") : cut == 0 ? std::string("/") : existing->substr(0, cut);
    }
    return true;
}

} // namespace

uint64_t GetVolumeFreeBytes(const std::string& folder, bool* measured)
{
    // Cleared first, so a caller can tell a failed query from a full volume, since both return 0.
    if (measured)
        *measured = false;
    std::string existing;
    struct stat info;
    if (!NearestExisting(folder, &existing, &info))
        return 0;
    struct statvfs volume;
    if (statvfs(existing.c_str(), &volume) != 0)
        return 0;
    if (measured)
        *measured = true;
    return uint64_t(volume.f_bfree) * uint64_t(volume.f_frsize);
}

// Folders on the same mounted file system get equal ids; on failure *id is left untouched.
bool GetVolumeId(const std::string& folder, uint64_t* id)
{
    std::string existing;
    struct stat info;
    if (!NearestExisting(folder, &existing, &info))
        return false;
    *id = uint64_t(info.st_dev);
    return true;
}
