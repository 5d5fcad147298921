// Each picture of a channel once on the programme, whatever the phase between the channel's
// release and the programme's tick: a channel player (its own pacing thread) released on its own
// clock, feeding a programme mixer on its real clock and send threads. The source delivers
// numbered pictures (the number in the picture's bytes) with a network source's jitter (0 to 6 ms
// late), its first picture placed at a chosen phase against the programme's ticks; what the
// programme mixer hands on (the programme bus player passes every one of them to the encoders) is
// counted: pictures shown twice, and pictures never shown. Runs of every case go at once.
#include "config/ZvMainConfiguration.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPlayerFilter.h"
#include "platform/ZvClock.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

constexpr int W = 64;
constexpr int H = 36;
constexpr int kProgrammeFps = 25;
constexpr int kSeconds = 6;
constexpr int kSettlePictures = 5;
constexpr int kHeldUpMs = 10;

// The numbers of the pictures the programme mixer handed on (-1: one not of the source).
class NumberSink : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        // The programme picture carries the channel's picture it shows unchanged (nothing drawn).
        const auto& shown = frame ? frame->m_i420Picture : nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The number's low byte is the picture's Y, its high byte above 100 its U.
        m_numbers.push_back(shown && shown->m_pData ? int(shown->m_pData[0]) + 256 * (int(shown->m_pData[W * H]) - 100)
                                                     : -1);
        m_stamps.push_back(frame ? frame->m_uiTimestamp : 0);
        return 0;
    }
    std::vector<int> Numbers()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_numbers;
    }
    bool HasOne()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_stamps.empty();
    }
    uint32_t FirstStamp()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stamps.front();
    }

private:
    std::mutex m_mutex;
    std::vector<int> m_numbers;
    std::vector<uint32_t> m_stamps;
};

struct Case {
    int sourceFps;
    int phaseMs;  // of the source's first picture after a programme tick
};

// One programme with one channel and its numbered source.
class Run {
public:
    explicit Run(Case c) : m_case(c), m_pgm("PGM", 0, W, H, kProgrammeFps, 4, ZVPGMFilter::Threads::Own),
                           m_player(1, nullptr, ZVPlayerFilter::kSystemClockMode)
    {
        m_pgm.AddNext(&m_sink);
        m_player.AddNext(&m_pgm);
        m_pgm.Start();
        m_thread = std::thread([this] { Deliver(); });
    }
    ~Run()
    {
        if (m_thread.joinable())
            m_thread.join();
        m_pgm.Stop();
        m_player.ClearNext();
    }
    void Join() { m_thread.join(); }
    // Pictures the machine delivered more than kHeldUpMs after their time.
    int HeldUp() const { return m_heldUp; }

    // Steps between the numbers of consecutive programme pictures while the source delivered,
    // counted: step -> pictures.
    std::map<int, int> Steps()
    {
        const std::vector<int> numbers = m_sink.Numbers();
        std::map<int, int> steps;
        int last = -1;
        const int final = Pictures() - 1;
        int seen = 0;
        for (int n : numbers) {
            if (n < 0)
                continue;
            if (last == final)
                break;
            if (last >= 0 && ++seen > kSettlePictures)
                ++steps[n - last];
            last = n;
        }
        return steps;
    }
    std::string Describe() const
    {
        std::ostringstream s;
        s << m_case.sourceFps << " pictures a second, phase " << m_case.phaseMs << " ms";
        return s.str();
    }

private:
    int Pictures() const { return kSeconds * m_case.sourceFps; }

    void Deliver()
    {
        if (!zvtest::WaitFor([this] { return m_sink.HasOne(); }, 20000))
            return;
        // The programme's ticks are due at its first picture's stamp and every 40 ms after.
        const uint32_t first = m_sink.FirstStamp();
        const uint32_t now = platform::timeGetTime();
        uint32_t start = first;
        while (int32_t(start - now) < 100)
            start += 1000 / kProgrammeFps;
        start += uint32_t(m_case.phaseMs);
        std::mt19937 random(unsigned(m_case.phaseMs * 31 + m_case.sourceFps));
        std::uniform_int_distribution<int> late(0, 6);
        const double period = 1000.0 / m_case.sourceFps;
        for (int k = 0; k < Pictures(); ++k) {
            const uint32_t at = start + uint32_t(k * period) + uint32_t(late(random));
            while (int32_t(platform::timeGetTime() - at) < 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            // Held up well beyond the jitter it was given: the machine made this picture late.
            if (int32_t(platform::timeGetTime() - at) > kHeldUpMs)
                ++m_heldUp;
            ZvFrameHolder picture = mixtest::SolidI420(W, H, uint8_t(k & 0xff), uint8_t(100 + (k >> 8)), 128);
            picture->m_llChannel = 1;
            picture->m_uiTimestamp = uint32_t(k * period);
            m_player.InputData(picture);
        }
        // The last picture's tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    const Case m_case;
    NumberSink m_sink;  // before the filters that deliver to it
    ZVPGMFilter m_pgm;
    ZVPlayerFilter m_player;
    std::thread m_thread;
    std::atomic<int> m_heldUp{0};
};

// Counts the moments the machine held a thread up long enough to make a picture miss its tick
// (a sleep of 2 ms that took over 20): on a busy machine each may cost a run one repeat and one
// skip, which the checks then allow; on a quiet one there are none and the checks are strict.
class Hiccups {
public:
    Hiccups()
    {
        m_thread = std::thread([this] {
            auto last = std::chrono::steady_clock::now();
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                const auto now = std::chrono::steady_clock::now();
                if (now - last > std::chrono::milliseconds(20))
                    ++m_count;
                last = now;
            }
        });
    }
    ~Hiccups() { Stop(); }
    int Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_count;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_count{0};
    std::thread m_thread;
};

struct Result {
    std::string what;
    std::map<int, int> steps;
    int heldUp;  // pictures the machine made late
};

// Runs every case at once and hands back their steps.
std::vector<Result> RunAll(const std::vector<Case>& cases, int& hiccups)
{
    Hiccups watch;
    ZvMainConfiguration cfg;
    cfg.m_iPGMIndex = 1;
    cfg.m_iPVMIndex = 2;
    cfg.m_pipOnProgramme = false;
    std::vector<std::unique_ptr<Run>> runs;
    for (const Case& c : cases)
        runs.push_back(std::make_unique<Run>(c));
    std::vector<Result> results;
    for (auto& run : runs) {
        run->Join();
        results.push_back({run->Describe(), run->Steps(), run->HeldUp()});
    }
    hiccups = watch.Stop();
    return results;
}

std::string Print(const std::map<int, int>& steps)
{
    std::ostringstream s;
    for (const auto& [step, count] : steps)
        s << " step " << step << ": " << count;
    return s.str();
}

} // namespace

TEST(ProgrammeCadence, EachPictureOnceAtEveryPhaseAndAnEvenCadenceAtOtherRates)
{
    std::vector<Case> cases;
    for (int phase = 0; phase < 40; phase += 4)
        cases.push_back({25, phase});
    cases.push_back({25, 38});
    cases.push_back({50, 18});
    cases.push_back({30, 18});
    int hiccups = 0;
    const auto results = RunAll(cases, hiccups);
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& [what, steps, heldUp] = results[i];
        // Each moment the machine held a thread up may cost one repeat and one skip.
        const int allowed = 2 + 2 * (hiccups + heldUp);
        std::cout << what << ":" << Print(steps) << ", held up " << heldUp << std::endl;
        int pictures = 0;
        for (const auto& [step, count] : steps)
            pictures += count;
        ASSERT_GT(pictures, kSeconds * kProgrammeFps / 2) << what << ":" << Print(steps);
        if (cases[i].sourceFps == 25) {
            // Each picture once: a step of 1 from one programme picture to the next. Jitter of the
            // release against the ticks (the old fault) gave one picture in four to ten twice.
            const int repeats = steps.count(0) ? steps.at(0) : 0;
            const int skipped = pictures - repeats - (steps.count(1) ? steps.at(1) : 0);
            EXPECT_LE(repeats, allowed) << what << ":" << Print(steps) << ", hiccups " << hiccups << ", held up " << heldUp;
            EXPECT_LE(skipped, allowed) << what << ":" << Print(steps) << ", hiccups " << hiccups << ", held up " << heldUp;
        } else if (cases[i].sourceFps == 50) {
            // Every second picture.
            EXPECT_GE(steps.count(2) ? steps.at(2) : 0, pictures - allowed) << what << ":" << Print(steps);
        } else {
            // 30 a second into 25: a step of 2 every fifth picture, steps of 1 between, never 0 or 3.
            const int twos = steps.count(2) ? steps.at(2) : 0;
            EXPECT_NEAR(double(twos) / pictures, 0.2, 0.04) << what << ":" << Print(steps);
            EXPECT_LE(pictures - twos - (steps.count(1) ? steps.at(1) : 0), allowed) << what << ":" << Print(steps);
        }
    }
}
