#pragma once
// ZvFrameBufferPool: the data arrays of large frames (pictures) kept per size and handed out
// again. A picture of megabytes lives for a few frames and is freed on another thread than the
// one that made it; taken from the kernel each time it costs a page fault and a cleared page per
// 4 KiB, and kept by the heap instead it leaves the heap fragmented around the long-lived
// allocations between the pictures, which the process's resident memory then carries. The pool
// keeps a few freed pictures of each size apart: enough for the steady flow of pictures to
// reuse them, few enough that a burst (a backlog at the encoder) goes back to the heap, where
// pictures of another size can use the memory.
//
// Arrays below kMinPooledBytes are not pooled: Take gives a plain new[] array and Give deletes it.
// Every array is a new[] array; the pool only decides whether a freed one is kept.
//
// Threads: any thread; a mutex guards the kept arrays.
#include <cstddef>
#include <cstdint>

class ZvFrameBufferPool {
public:
    static constexpr size_t kMinPooledBytes = 256 * 1024;
    static constexpr size_t kMaxKeptPerSize = 4;
    static constexpr size_t kMaxKeptBytes = size_t(128) << 20;

    // A new array of `bytes` bytes (not cleared), kept from an earlier frame where one is.
    static uint8_t* Take(size_t bytes);
    // Hands back an array that Take gave for `bytes` bytes (null is ignored).
    static void Give(uint8_t* data, size_t bytes);
    // The bytes kept for reuse now.
    static size_t KeptBytes();
};
