// The channel strips of the real main window, end to end: two channels of a project play
// ffmpeg-made files (red, blue, green) through the strips' own sources and players; the operator
// clicks a strip's picture to preview it and double clicks it to take it to programme. The test
// looks at the buses' links and at what the preview mixer PVM-5 and the programme mixer PGM-0
// compose.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "core/events/CutControlEvents.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPVMChannel.h"
#include "mixing/ZVPVMFilter.h"
#include "tests/e2e/ColourTap.h"
#include "tests/e2e/WindowOnAir.h"
#include "tests/support/FilterLinks.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowFixture.h"
#include "ui/channel/ZVChannel.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using zve2e::ColourTap;
using zve2e::SolidColourFiles;
using zvtest::FeedersOf;
using zvtest::MediaFixtures;
using zvtest::WaitFor;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kWaitMs = 20000;

class ChannelStripFromTheWindowTest : public zvtest::WindowFixture
{
protected:
    ChannelStripFromTheWindowTest() : WindowFixture(QStringLiteral("ZvChannelStripE2eTest")) {}

    void TearDown() override
    {
        if (m_window) {
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_programme);
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_preview);
        }
        WindowFixture::TearDown();
    }
    // The window over a project whose channel 1 plays red on programme, channels 2 and 3 blue
    // and green on no bus; channel 4 is empty.
    ZVCorvanta& Start()
    {
        OpenWindow(zve2e::SolidChannelsProject(SolidColourFiles(m_media, kWidth, kHeight), kWidth, kHeight, 25),
                   QStringLiteral("strips.xml"), kWidth, kHeight, 25);
        m_window->m_pPGMChannel->Mixer()->AddNext(&m_programme);
        m_window->m_pPVMChannel->Mixer()->AddNext(&m_preview);
        main_configuration()->m_audioFollowVideo = true;
        return *m_window;
    }
    static QString Border(ZVChannel* strip)
    {
        const QString sheet = strip->PlayWidget()->styleSheet();
        return sheet.mid(sheet.indexOf(QLatin1String("solid ")) + 6).section(QLatin1Char(';'), 0, 0);
    }

    MediaFixtures m_media;
    ColourTap m_programme{kWaitMs}; // what PGM-0 composes
    ColourTap m_preview{kWaitMs};   // what PVM-5 composes
};

TEST_F(ChannelStripFromTheWindowTest, ClickPreviewsAndDoubleClickTakesAStripToProgramme)
{
    ZVCorvanta& w = Start();
    ZvMainConfiguration* cfg = main_configuration();
    ASSERT_EQ(w.m_listChannels.size(), 4);
    ZVChannel* red = w.m_listChannels.at(0);
    ZVChannel* blue = w.m_listChannels.at(1);
    ZVChannel* green = w.m_listChannels.at(2);

    // The project's two file channels play from the start; red is on programme.
    EXPECT_FALSE(red->IsSourceEmpty());
    EXPECT_FALSE(blue->IsSourceEmpty());
    EXPECT_FALSE(green->IsSourceEmpty());
    EXPECT_TRUE(w.m_listChannels.at(3)->IsSourceEmpty());
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 1);
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("1"));
    ASSERT_TRUE(m_programme.Until('R'));
    EXPECT_EQ(m_programme.Next(10), QStringLiteral("RRRRRRRRRR"));
    EXPECT_EQ(Border(red), QStringLiteral("red"));

    // A click on blue's picture puts it on preview once the double-click time has passed.
    QTest::mouseClick(blue->PlayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_NE(cfg->m_iPVMIndex.load(), 2) << "a single click waits for a possible second one";
    ASSERT_TRUE(WaitFor([&] { return cfg->m_iPVMIndex.load() == 2; }, kWaitMs));
    EXPECT_EQ(FeedersOf(QStringLiteral("PVM-5")), QStringLiteral("2"));
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("1,2"));
    EXPECT_EQ(Border(blue), QStringLiteral("green"));
    ASSERT_TRUE(m_preview.Until('B'));
    EXPECT_EQ(m_preview.Next(10), QStringLiteral("BBBBBBBBBB"));
    EXPECT_EQ(m_programme.Next(10), QStringLiteral("RRRRRRRRRR")) << "the programme stays red";

    // Every cut from here on, as "<bus> ch<channel>": a press that comes before a double click
    // must never add a cut of its own once the double-click time has passed.
    QStringList cuts;
    QObject receiver;
    QObject::connect(EventManager::instance(), &EventManager::inputSetHardCut, &receiver,
                     [&](const CutControlEvents::HardCut& cut) {
                         cuts << QStringLiteral("%1 ch%2").arg(cut.strBusName).arg(cut.nChannel);
                     });

    // A double click on red's picture (on programme already) changes nothing.
    QTest::mouseDClick(red->PlayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 1);
    EXPECT_EQ(cfg->m_iPVMIndex.load(), 2);

    // A double click on blue, the preview channel, takes it: blue is composed on programme and
    // red goes to preview.
    QTest::mouseDClick(blue->PlayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    ASSERT_TRUE(WaitFor([&] { return cfg->m_iPGMIndex.load() == 2; }, kWaitMs));
    EXPECT_EQ(cfg->m_iPVMIndex.load(), 1);
    ASSERT_TRUE(m_programme.Until('B'));
    EXPECT_EQ(m_programme.Next(10), QStringLiteral("BBBBBBBBBB"));
    EXPECT_EQ(FeedersOf(QStringLiteral("PVM-5")), QStringLiteral("1"));
    EXPECT_EQ(Border(blue), QStringLiteral("red"));
    EXPECT_EQ(Border(red), QStringLiteral("green"));

    // A double click on green, on neither bus, cuts it straight to programme; preview stays red.
    QTest::mouseDClick(green->PlayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 3);
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("1,3"));
    ASSERT_TRUE(m_programme.Until('G'));
    EXPECT_EQ(m_programme.Next(10), QStringLiteral("GGGGGGGGGG"));
    EXPECT_EQ(Border(green), QStringLiteral("red"));
    EXPECT_EQ(Border(blue), QStringLiteral("#000000"));

    // A click on blue, now on neither bus, previews it once the double-click time has passed. Its
    // press came after every press above, so by then any click left over from them has been made.
    QTest::mouseClick(blue->PlayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    ASSERT_TRUE(WaitFor([&] { return cfg->m_iPVMIndex.load() == 2; }, kWaitMs));
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 3) << "the press before the double click does not cut afterwards";
    // The take exchanged the buses without a hard cut; green's double click and blue's click
    // are the only ones.
    EXPECT_EQ(cuts, (QStringList{QStringLiteral("PGM ch3"), QStringLiteral("PVM ch2")}))
        << cuts.join(',').toStdString();
}

} // namespace
