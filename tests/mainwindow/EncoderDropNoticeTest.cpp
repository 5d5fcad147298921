// Pictures the encoders drop reach the operator on the notice line: once as an episode of drops
// begins and once, with how many were lost, when it is over; read on the status tick from the
// count the encoders keep.
#include "encoder/ZvEncoderFilter.h"
#include "mainwindow/ZvEncoderDropWatch.h"
#include "tests/mainwindow/OutputsFixture.h"
#include "tests/support/HeldEncoderFilter.h"

#include <QSignalSpy>

namespace outputstest {
namespace {

const QString kBegins = QStringLiteral("编码器负载过高，直播和录像正在丢帧");

QString Ends(int pictures)
{
    return QStringLiteral("编码器丢帧已停止，本次共丢弃%1帧").arg(pictures);
}

TEST(EncoderDropWatchTest, ToldOnceAsAnEpisodeBeginsAndOnceWithItsCountWhenItIsOver)
{
    constexpr int64_t q = ZvEncoderDropWatch::kQuietMs;
    struct Reading {
        uint64_t dropped;
        int64_t atMs;
        QStringList notices;
    };
    const struct Case {
        const char* what;
        std::vector<Reading> readings;
    } cases[] = {
        {"drops before the first reading are not told", {{40, 0, {}}, {40, 500, {}}, {40, 2 * q, {}}}},
        {"one episode over several readings",
         {{0, 0, {}}, {3, 500, {kBegins}}, {7, 1000, {}}, {8, 1500, {}}, {8, 1500 + q - 1, {}},
          {8, 1500 + q, {Ends(8)}}, {8, 1500 + 3 * q, {}}}},
        {"a drop within the quiet time keeps the episode open",
         {{5, 0, {}}, {6, 500, {kBegins}}, {6, 500 + q - 100, {}}, {9, 500 + q, {}}, {9, 500 + 2 * q - 1, {}},
          {9, 500 + 2 * q, {Ends(4)}}}},
        {"two episodes, each counted alone",
         {{0, 0, {}}, {2, 500, {kBegins}}, {2, 500 + q, {Ends(2)}}, {12, 600 + q, {kBegins}},
          {12, 600 + 2 * q, {Ends(10)}}}},
        {"a count that falls starts again from it",
         {{50, 0, {}}, {2, 500, {}}, {4, 1000, {kBegins}}, {4, 1000 + q, {Ends(2)}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZvEncoderDropWatch watch;
        for (const Reading& r : c.readings)
            EXPECT_EQ(watch.Update(r.dropped, r.atMs), r.notices) << "at " << r.atMs << " ms, " << r.dropped;
    }
}

using zvtest::HeldEncoderFilter;

TEST_F(OutputsTest, PicturesTheEncoderDropsAreToldOnTheNoticeLineOnceAnEpisode)
{
    ZVCorvanta& w = Start();
    w.UpdateSysteminfo();  // the count as the window starts watching
    QSignalSpy notices(EventManager::instance(), &EventManager::NotifyMsg);
    const auto toldOfDrops = [&] {
        QStringList texts;
        for (const QList<QVariant>& n : notices)
            if (n.at(0).toString().contains(QStringLiteral("丢")))
                texts << n.at(0).toString();
        return texts;
    };

    HeldEncoderFilter encoder;
    ASSERT_EQ(encoder.Start(), 0);
    encoder.FeedUntilRefused(3);
    w.UpdateSysteminfo();
    EXPECT_EQ(w.ui.m_pbNotifyMsg->text(), kBegins);
    // More pictures lost in the same episode are not told again meanwhile.
    encoder.FeedUntilRefused(2);
    w.UpdateSysteminfo();
    EXPECT_EQ(toldOfDrops(), QStringList{kBegins});

    // The encoder catches up: after the quiet time the episode is over, with its count.
    encoder.Release();
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            w.UpdateSysteminfo();
            return w.ui.m_pbNotifyMsg->text() != kBegins;
        },
        30000));
    EXPECT_EQ(w.ui.m_pbNotifyMsg->text(), Ends(5));
    EXPECT_EQ(toldOfDrops(), (QStringList{kBegins, Ends(5)}));
}

} // namespace
} // namespace outputstest
