#pragma once
// ZvDeckLinkOutput: the playout side of one DeckLink card.
//
// Usage: EnableVideoOutput (with kZvDeckLinkVideoOutputVANC when frames carry
// ancillary data), EnableAudioOutput; then, picture by picture, CreateVideoFrame,
// fill its bytes, optionally CreateAncillaryData and attach it with
// SetAncillaryData, and DisplayVideoFrameSync; sound is written with
// WriteAudioSamplesSync. To end: DisableVideoOutput, DisableAudioOutput.
//
// Both synchronous calls pace the caller: DisplayVideoFrameSync returns once the
// card has taken the picture, WriteAudioSamplesSync writes what fits into the
// card's sound buffer and says how much that was (possibly less than asked).
// Frames and ancillary data made by an output belong to that output's card.
//
// Threads: the owner calls these operations from one thread at a time; frames may
// be filled on any thread while no call of the output uses them.
#include "platform/ZvDeckLinkTypes.h"

#include <cstdint>
#include <memory>

class ZvDeckLinkMutableVideoFrame;
class ZvDeckLinkVideoFrameAncillary;

class ZvDeckLinkOutput {
public:
    virtual ~ZvDeckLinkOutput() = default;

    virtual ZvDeckLinkResult EnableVideoOutput(ZvDeckLinkDisplayMode mode, uint32_t flags) = 0;
    virtual ZvDeckLinkResult DisableVideoOutput() = 0;
    // Sample rate in Hz, sample type in bits per integer sample, stream kind
    // (kZvDeckLinkAudioOutputStreamContinuous).
    virtual ZvDeckLinkResult EnableAudioOutput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels,
                                               uint32_t streamType) = 0;
    virtual ZvDeckLinkResult DisableAudioOutput() = 0;

    // A new frame for this card; `rowBytes` from one row's start to the next.
    virtual ZvDeckLinkResult CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes,
                                              ZvDeckLinkPixelFormat format, uint32_t flags,
                                              std::shared_ptr<ZvDeckLinkMutableVideoFrame>& frame) = 0;
    // New, empty ancillary data for frames of the enabled display mode, whose
    // vertical-blanking lines are buffers in `format`.
    virtual ZvDeckLinkResult CreateAncillaryData(ZvDeckLinkPixelFormat format,
                                                 std::shared_ptr<ZvDeckLinkVideoFrameAncillary>& ancillary) = 0;

    // Shows the frame now; returns when the card has taken it.
    virtual ZvDeckLinkResult DisplayVideoFrameSync(const std::shared_ptr<ZvDeckLinkMutableVideoFrame>& frame) = 0;
    // Writes up to `sampleFrameCount` interleaved sample frames (one sample per
    // channel) in the enabled sample type; `written` receives how many were taken.
    virtual ZvDeckLinkResult WriteAudioSamplesSync(const void* buffer, uint32_t sampleFrameCount,
                                                   uint32_t* written) = 0;
};
