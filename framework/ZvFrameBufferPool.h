#pragma once
// ZvFrameBufferPool: the data arrays of large frames (pictures) kept per size and handed out
// again. A picture of megabytes lives for a few frames and is freed on another thread than the
// one that made it; taken from the kernel each time it costs a page fault and a cleared page per
// 4 KiB, so the pool keeps a few freed pictures of each size for the steady flow to reuse.
//
// Pooled arrays are mapped from the kernel on their own, not carved from the heap: an array the
// pool does not keep (one past the steady count, after a burst such as a backlog at the encoder)
// goes back to the kernel at once and the process's resident memory falls with it. From the heap
// the same array would stay resident as free space between the long-lived allocations around it.
//
// The pool keeps no more than the flow needs: per size, every kTrimEveryTakes takes of that size
// end a window, and the arrays that lay unused in the pool through the whole window (its low
// water mark) go back to the kernel. A steady flow, whose pictures come and go, keeps what it
// reuses; the arrays left over from a burst, or after the flow of a size slowed down, do not
// stay resident.
//
// Arrays below kMinPooledBytes are not pooled: Take gives a plain new[] array and Give deletes
// it. The pool only decides whether a freed array is kept; arrays come back to it through Give
// with the size Take was asked for.
//
// Threads: any thread; a mutex guards the kept arrays, the counts are atomic.
#include <cstddef>
#include <cstdint>

class ZvFrameBufferPool {
public:
    static constexpr size_t kMinPooledBytes = 256 * 1024;
    static constexpr size_t kMaxKeptPerSize = 16;
    static constexpr size_t kMaxKeptBytes = size_t(128) << 20;
    static constexpr size_t kTrimEveryTakes = 128;

    // A new array of `bytes` bytes (not cleared), kept from an earlier frame where one is.
    // Throws std::bad_alloc when there is no memory, as new[] does.
    static uint8_t* Take(size_t bytes);
    // Hands back an array that Take gave for `bytes` bytes (null is ignored).
    static void Give(uint8_t* data, size_t bytes);
    // The bytes kept for reuse now.
    static size_t KeptBytes();
    // The bytes of pooled-size arrays handed out and not given back: the pictures alive now, and
    // the most there were at once since the process started.
    static size_t LiveBytes();
    static size_t PeakLiveBytes();
};
