#pragma once
// An NVIDIA driver for the NVENC tests: CUDA calls that answer as a card of a given compute
// capability would, and an NVENC function list whose encoder "encodes" each picture into the
// bytes the test scripts for it (by default a start code, an IDR slice byte for the first picture
// or a non-IDR one, and the picture's number), keeping a copy of every NV12 picture it was given.
// Input buffers have a pitch wider than the picture, as the card's do.
//
// One state is installed at a time (FakeNvidiaDriver installs it; the CUDA entry points have no
// context argument). Threads: the encoder calls in from the filter's threads; the test reads the
// state under its mutex.
#include "platform/NvidiaDriver.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace enctest {

struct FakeNvencState {
    FakeNvencState();
    ~FakeNvencState();

    std::mutex mutex;

    // Answers.
    int major = 8;
    int minor = 6;
    int failingCall = -1;  // 0 cuInit, 1 cuDeviceGetCount, 2 cuDeviceGet, 3 capability, 4 cuCtxCreate, 5 pop
    NVENCSTATUS openStatus = NV_ENC_SUCCESS;
    std::function<std::vector<uint8_t>(int)> bitstream;  // bytes of picture n

    // What happened.
    int contextsCreated = 0;
    int contextsDestroyed = 0;
    NV_ENC_INITIALIZE_PARAMS init{};
    NV_ENC_CONFIG config{};
    int inputsAlive = 0;
    int bitstreamsAlive = 0;
    int encodersDestroyed = 0;
    int pictures = 0;
    int endsOfStream = 0;
    std::vector<std::vector<uint8_t>> nv12;  // Y rows then UV rows, without the pitch's padding

    int Pictures()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures;
    }

    struct Input {
        uint32_t width = 0, height = 0, pitch = 0;
        std::vector<uint8_t> memory;
    };
    std::map<void*, Input> inputs;
    std::map<void*, std::vector<uint8_t>> outputs;
    uintptr_t nextHandle = 0x1000;
};

// Installs `state` and returns the entry points that answer from it.
platform::NvidiaDriverCalls FakeNvidiaDriver(FakeNvencState& state);

// Annex B NAL units of the given types, each with a four-byte start code and two payload bytes.
std::vector<uint8_t> NalUnits(std::initializer_list<int> types, uint8_t payload = 0x11);

} // namespace enctest
