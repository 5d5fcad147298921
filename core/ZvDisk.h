#pragma once
// Whether a folder lies on a solid-state disk (the delayed-live settings ask
// before they put a disk-backed queue there).
//
// A "volume" here is the sysfs folder of the block device that holds the file
// system of a path (/sys/dev/block/MAJOR:MINOR); a device without a rotating
// medium (queue/rotational = 0), or whose physical disk's model name contains
// "ssd", counts as solid state. Every failure (no block device, as for tmpfs
// or /proc; no answer; no model name) counts as not solid state. The three
// steps log warnings "strPath : %s", "strDisk : %s" and "bSSDDisk : %d".
//
// Thread safety: any thread; the probe set for tests is guarded by a mutex.
#include <functional>
#include <string>

// True when the file system of `path` (UTF-8; a path that does not exist yet
// is judged by its nearest existing parent) is on a solid-state disk.
bool checkoutSSDDisk(std::string path);

// Replaces the disk-kind judgement of checkoutSSDDisk (non-empty paths only) with `solid`, so
// tests can place a solid-state folder on machines without one; an empty function restores it.
void SetSolidStateProbeForTesting(std::function<bool(const std::string& path)> solid);

// The sysfs folder of the block device holding `path`'s file system, empty when
// there is none (virtual file systems, unreadable paths).
std::string VolumeDeviceOf(const std::string& path);

// Whether the device of sysfs folder `device` incurs a seek penalty (a rotating
// disk). Returns false when it cannot tell; `incursSeekPenalty` is then untouched.
bool QuerySeekPenalty(const std::string& device, bool& incursSeekPenalty);

// The product-name test: true when the model name of the physical disk under
// `device` (through partitions and device-mapper layers) contains "ssd".
bool checkoutSSDDiskEx(const std::string& device);
