#pragma once
// DetectFileFrames: the recorded test stream of the push-line speed test, read once from its
// file and kept in memory. The file is little-endian, without padding:
//
//   72 bytes   file header (kept, not used by the test)
//   32 bytes   frame header: int64 kind (2 = AAC, else H.264), int64 frame flag (0 = key frame),
//              int32 payload length n, 4 zero bytes, int64 time stamp in milliseconds
//   n bytes    the frame, then the next frame header ... to the end of the file
//
// A short header, a negative length or a payload cut short ends the reading: the frames read so
// far stay, the cut one is dropped. A missing or unreadable file gives no frames.
//
//   DetectFileFrames stream;
//   stream.Load(folder + "/detectfile.h264");
//   detect.start(url, stream.Packets());   // the records point into the stream
//
// Not thread-safe: load and release while no test reads the packets.
#include "output/RtmpPubDetect.h"

#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class DetectFileFrames {
public:
    static constexpr int kFileHeaderSize = 72;
    static constexpr int kFrameHeaderSize = 32;

    // Drops what was held and reads `path`. Returns the number of frames read.
    size_t Load(const QString& path);
    // Drops the frames (the header is kept).
    void Release();

    bool IsEmpty() const { return m_frames.empty(); }
    size_t Count() const { return m_frames.size(); }
    // The frames in file order, as the speed test takes them; valid until Load or Release.
    std::deque<const CdnTestPacket*> Packets() const;
    const std::array<uint8_t, kFileHeaderSize>& FileHeader() const { return m_fileHeader; }
    const std::array<uint8_t, kFrameHeaderSize>& FrameHeader(size_t index) const { return m_frames[index]->header; }
    const std::vector<uint8_t>& Payload(size_t index) const { return m_frames[index]->payload; }

private:
    struct Frame {
        std::array<uint8_t, kFrameHeaderSize> header{};
        std::vector<uint8_t> payload;
        CdnTestPacket record;
    };

    std::array<uint8_t, kFileHeaderSize> m_fileHeader{};
    std::vector<std::unique_ptr<Frame>> m_frames;   // owned one by one: the records keep their address
};
