#pragma once
// Memory load and free disk space for the status bar and the delayed-live page.
//
// Memory load is the share of physical memory in use, as a whole percentage:
// (MemTotal - MemAvailable) / MemTotal from /proc/meminfo (kernels without
// MemAvailable: MemFree + Buffers + Cached count as available).
// Free space is the total number of free bytes on the volume (not only those an
// unprivileged caller may use), from statvfs.
//
// Thread safety: no shared state; any thread.
#include <cstdint>
#include <string>

// 0..100; 0 when the figures cannot be read. The path is for tests.
int GetMemoryLoad(const std::string& meminfoPath = "/proc/meminfo");

// Free bytes of the volume that holds `folder` (UTF-8); a folder not made yet
// is measured on its nearest existing parent. 0 when it cannot be read; a full
// volume reads 0 too, so `measured` (when given) tells the two apart: true when
// the volume was read.
uint64_t GetVolumeFreeBytes(const std::string& folder, bool* measured = nullptr);

// The device number of the volume that holds `folder` (its nearest existing parent for a folder
// not made yet), so that folders on one drive can be told from folders on another; false when no
// part of the path can be read.
bool GetVolumeId(const std::string& folder, uint64_t* id);
