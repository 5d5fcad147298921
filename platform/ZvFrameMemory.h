#pragma once
// How the process's heap treats large media buffers.
//
// Codecs and converters allocate buffers of megabytes per frame or per stream and free them on
// other threads than the ones that made them. With the C library's defaults such buffers are
// mapped fresh from the kernel and handed back again over and over, and each new mapping costs a
// page fault per 4 KiB page and the kernel's zeroing of it; and every thread that allocates gets
// an arena of its own, whose free memory stays resident apart from the others'. KeepFrameMemory
// makes the heap keep and reuse freed buffers instead (no mapping per buffer below 32 MiB, no
// returning of free memory below 256 MiB) and holds the number of heap arenas to a few, so that
// what is kept stays shared between the media threads rather than multiplying per thread
// (measured: with the defaults the four-channel programme pipeline is about 5 % larger and
// takes more CPU). It also turns transparent huge pages off for the process: x264 asks for them
// on its frame buffers, and the 2 MiB pages make the untouched ends of those buffers resident
// (measured: 720p programme pipeline 272-275 MB with them, 246 MB without; at 1080p the same
// within the noise, and no CPU measurably added). Child processes inherit this setting.
// Raw pictures do not come from the heap: ZvFrameBufferPool maps and keeps
// them itself, and returns what the flow no longer uses.
//
// Thread safety: call once at the start of main, before any other thread exists.
namespace platform {

void KeepFrameMemory();

} // namespace platform
