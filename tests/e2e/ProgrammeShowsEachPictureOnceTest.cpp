// Each picture of a channel once on air, through the whole graph: a clip whose pictures carry
// their numbers (made at test time by ffmpeg) plays on the programme from a file source through
// player-1, the programme mixer on its real clock and the programme bus player, and what that
// player hands the encoder is read back. A clip at the programme's rate (25) shows every number
// once; one at 50 every second number; one at 30 a step of two in every five, never a number twice
// or three left out.
#include "tests/e2e/FrameCodeTap.h"
#include "tests/e2e/ProductionGraph.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kProgrammeFps = 25;
constexpr size_t kPictures = 8 * kProgrammeFps;
// The first pictures are left out: the programme starts on whatever the channel has at its start.
constexpr size_t kSettle = 10;

// Steps between the numbers of consecutive pictures, counted: step -> pictures.
std::map<int, int> Steps(const std::vector<int>& codes)
{
    std::map<int, int> steps;
    int last = -1;
    size_t seen = 0;
    for (int code : codes) {
        if (code < 0)
            continue;
        if (last >= 0 && ++seen > kSettle)
            ++steps[code - last];
        last = code;
    }
    return steps;
}

std::string Print(const std::map<int, int>& steps)
{
    std::ostringstream s;
    for (const auto& [step, count] : steps)
        s << " step " << step << ": " << count;
    return s.str();
}

int Count(const std::map<int, int>& steps, int step)
{
    const auto it = steps.find(step);
    return it == steps.end() ? 0 : it->second;
}

} // namespace

TEST(ProgrammeShowsEachPictureOnce, AClipAtTheProgrammesRateOrAnotherReachesTheEncoderInAnEvenCadence)
{
    struct Row {
        double fps;
        int step;        // the usual step between the numbers of consecutive programme pictures
        double longer;   // the share of steps one longer
    };
    const Row rows[] = {{25, 1, 0.0}, {50, 2, 0.0}, {30, 1, 0.2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(int(row.fps)) + " pictures a second");
        zvtest::MediaFixtures media;
        zvtest::MediaFixtures::VideoParams params;
        params.width = kWidth;
        params.height = kHeight;
        params.fps = row.fps;
        params.seconds = 14;
        const QString clip = media.Video(QStringLiteral("numbered.mp4"), params);

        zve2e::GraphSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.fps = kProgrammeFps;
        zve2e::ProductionGraph graph(settings);
        graph.AddFileChannels(1, {clip});
        zve2e::FrameCodeTap encoderInput;
        graph.ProgrammePlayer()->AddNext(&encoderInput);
        graph.StartSources();
        ASSERT_TRUE(zvtest::WaitFor([&] { return encoderInput.Codes().size() >= kPictures + kSettle; }, 60000))
            << encoderInput.Codes().size() << " pictures";
        graph.ProgrammePlayer()->RemoveNext(&encoderInput);
        const std::map<int, int> steps = Steps(encoderInput.Codes());
        graph.Shutdown();

        int pictures = 0;
        for (const auto& [step, count] : steps)
            pictures += count;
        ASSERT_GE(pictures, int(kPictures) - 5) << Print(steps);
        // A busy machine may hold a thread up long enough for one picture twice and one left out.
        const int usual = Count(steps, row.step);
        const int longer = row.longer > 0 ? Count(steps, row.step + 1) : 0;
        EXPECT_LE(pictures - usual - longer, 2) << Print(steps);
        if (row.longer > 0)
            EXPECT_NEAR(double(longer) / pictures, row.longer, 0.04) << Print(steps);
    }
}
