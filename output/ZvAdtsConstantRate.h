#pragma once
// ZvAdtsConstantRate: pads the ADTS frames of a sound recording (ZvAACFilter) with fill elements,
// so that the file runs at one constant bit rate.
//
// An ADTS file has no header that says how long it is: players and ffprobe take its length from
// its size and the bit rate of its first second or so (about fifty frames). The encoder's frames
// follow the sound: a frame of silence is a twentieth of one of a tone, and the first frames of
// dense sound after a quiet moment spend what the quiet ones saved, several times the average. So
// a recording that begins with sound and goes on in silence (a source away, a reload) read as a
// third of its length, and one whose start is quiet as many times its length.
//
// Padded, every frame of the file's head (its first kHeadFrames, more than a reader looks at)
// has exactly the file's rate, and so has the file as a whole:
//  - The rate is set once the head has come: kHeadroomPercent of the encoder's bit rate (the
//    encoder keeps to its bit rate only on average), or the largest frame of the head when that
//    is larger. The head is held back until then (or until the end, when the file is shorter).
//  - After the head, each frame is padded up to what the rate gives the frames so far; a frame
//    above it is made up by the padding of the frames after it. The file's end can so lie past
//    the rate by what the last frames took beyond it, some hundredths of a second.
// A frame is padded with fill elements (fill_element, EXT_FILL) put in before its closing end
// element; every decoder skips them, and the sound is unchanged. Frames this cannot read (with a
// CRC, or without the end element last) stay as they are.
//
// Thread safety: none; one writer uses it.
#include <cstdint>
#include <vector>

class ZvAdtsConstantRate {
public:
    static constexpr int kHeadFrames = 64;
    static constexpr int kHeadroomPercent = 125;
    static constexpr int kSamplesPerFrame = 1024;

    using Frames = std::vector<std::vector<uint8_t>>;

    ZvAdtsConstantRate(int sampleRate, int bitRate);

    // The next frame of the file (one whole ADTS frame as the encoder made it): the frames ready
    // to be written, padded (none while the head is held back).
    Frames Add(const uint8_t* frame, int length);
    // The end of the file: the frames still held back, padded.
    Frames Flush();

    // `frame` padded to `target` bytes; as it is when it is that long already, cannot be read, or
    // has too little room before its end element for the smallest fill element.
    static std::vector<uint8_t> PadTo(const uint8_t* frame, int length, int target);

private:
    // Sets the rate from the head and pads it.
    Frames PadHead();
    // Pads the next frame of the file up to what the rate gives the frames so far.
    std::vector<uint8_t> PadNext(const std::vector<uint8_t>& frame);

    const int64_t m_llNominal1000;  // thousandths of a byte per frame the headroom gives
    int64_t m_llRate1000 = 0;       // the file's rate, thousandths of a byte per frame; 0 until set
    Frames m_head;                  // held back until the rate is set
    int64_t m_llFrames = 0;         // written
    int64_t m_llBytes = 0;          // written
};
