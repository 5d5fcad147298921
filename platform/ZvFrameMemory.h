#pragma once
// How the process's heap treats picture buffers.
//
// Every raw picture is a buffer of megabytes that lives for a few frames and is freed on another
// thread than the one that made it. With the C library's defaults such buffers are mapped fresh
// from the kernel and handed back again over and over, and each new mapping costs a page fault
// per 4 KiB page and the kernel's zeroing of it: at 25 pictures a second on four channels that is
// more CPU than composing the programme. KeepFrameMemory makes the heap keep and reuse freed
// buffers instead (no mapping per buffer below 32 MiB, no returning of free memory below
// 256 MiB) and holds the number of heap arenas to a few, so that what is kept stays shared
// between the media threads rather than multiplying per thread.
//
// Thread safety: call once at the start of main, before any other thread exists.
namespace platform {

void KeepFrameMemory();

} // namespace platform
