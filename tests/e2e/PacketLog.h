#pragma once
// PacketLog: the time stamps of the encoder's video packets, in the order they leave it, from its
// first key packet on (the outputs start at a key packet, so a file's pictures are these).
//
// Add is called on the encoder's thread (hooked up with a FrameTap); Count and Video on the
// test's thread.
#include "framework/CFrameHolder.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zve2e {

class PacketLog {
public:
    void Add(const ZvFrameHolder& packet);
    size_t Count();
    std::vector<uint32_t> Video();

private:
    std::mutex m_mutex;
    std::vector<uint32_t> m_video;
};

} // namespace zve2e
