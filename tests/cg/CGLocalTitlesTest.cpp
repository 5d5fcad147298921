// Local titles on the overlay filters: which bus takes a record, building on
// the first record, hiding and showing, the placement of fixed and running
// titles, and their stacking on the programme picture (drawn by the filter
// into real frames).
#include "cg/ZVCG.h"
#include "cg/ZVCGClock.h"
#include "cg/ZVCGImageSerise.h"
#include "cg/ZVCGWord.h"
#include "cg/ZVCartoon.h"
#include "cg/CGEffectLoader.h"
#include "cg/ZvCGLocalTitles.h"
#include "cg/ZvCGProcessFilter.h"
#include "core/EventManager.h"
#include "tests/support/CgTestEnvironment.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/TempFolder.h"
#include "ui/cg/ZVCartoonSetWidget.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

using InputEvents::CLoaclCGInfo;

namespace {

// Sets up a programme and a preview filter that hear the same event bus. Tests send records
// through Emit() and then look at the page lists or at a drawn picture.
class LocalTitlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zvtest::ResetCgStore();
        m_pgm = std::make_unique<ZvCGProcessFilter>("PGM", 1920, 1080, 4, 25, true, false, 19999);
        m_pvw = std::make_unique<ZvCGProcessFilter>("PVM", 1920, 1080, 4, 25, false, false, 19999);
    }

    // Tests read the page lists straight after this returns, without running an event loop, so the
    // filters have to handle a record within the emit itself. Queued delivery would break them.
    static void Emit(const CLoaclCGInfo& record) { emit EventManager::instance()->InputLocalCGInfo(record); }

    static CLoaclCGInfo Clock(bool pgm, bool show = true)
    {
        CLoaclCGInfo r;
        r.nCGType = 0;
        r.bPGM = pgm;
        r.bShow = show;
        r.ptPos = QPoint(20, 20);
        r.nWidth = 400;
        r.nHeight = 60;
        r.nFontSize = 28;
        r.nClockType = 2;
        return r;
    }

    // Not static like the other builders, because it writes the logo into the fixture's folder.
    // The 20 x 20 picture is smaller than the 100 x 100 place, so the logo has to be scaled up to
    // fill it.
    CLoaclCGInfo Corner(int corner, QColor colour, bool show = true)
    {
        CLoaclCGInfo r;
        r.nCGType = 2;
        r.bPGM = true;
        r.bShow = show;
        r.nCGIndex = corner;
        r.ptPos = QPoint(100, 100);
        r.nWidth = 100;
        r.nHeight = 100;
        QImage logo(20, 20, QImage::Format_RGB32);
        logo.fill(colour);
        // Named after the colour without its #, as in ff0000.png, so logos of different colours
        // don't overwrite each other.
        r.strPicPath = m_folder.FilePath(colour.name().mid(1) + ".png");
        logo.save(r.strPicPath);
        return r;
    }

    // Runs from just outside the right edge (x = 1920) to just outside the left (x = -300, minus
    // its width). An nAlignment of -1 makes it a running title. bShow keeps the record's default,
    // which has to mean shown.
    static CLoaclCGInfo Subtitle()
    {
        CLoaclCGInfo r;
        r.nCGType = 1;
        r.bPGM = true;
        r.strText = "Breaking news";
        r.ptPos = QPoint(1920, 1000);
        r.ptEndPos = QPoint(-300, 1000);
        r.nWidth = 300;
        r.nHeight = 40;
        r.nDuration = 20;
        r.nRepeat = 0;
        r.nAlignment = -1;
        return r;
    }

    // A black 1920 x 1080 programme picture with the bus's titles drawn on it.
    static QImage Drawn(ZvCGProcessFilter& filter)
    {
        ZvFrameHolder frame = zvtest::BgraFrame(1920, 1080, 0);
        if (filter.HasPendingData())
            filter.ProcessFrame(frame);
        // The QImage merely wraps the frame's memory, which may go when the holder does at the end
        // of this function; copy() gives the caller pixels of its own.
        return QImage(frame->m_pData, 1920, 1080, QImage::Format_RGB32).copy();
    }

    // Gives null for a missing page or one without exactly one layer, so callers assert on the
    // result before using it.
    static ZVCartoon* OnlyCartoon(ZVCG* page)
    {
        return page && page->GetItems().size() == 1 ? page->GetItems().front()->GetCurrentCartoon() : nullptr;
    }

    // Declared before the filters and therefore destroyed after them, so the logo files outlast
    // the titles that use them.
    zvtest::TempFolder m_folder;
    std::unique_ptr<ZvCGProcessFilter> m_pgm;
    std::unique_ptr<ZvCGProcessFilter> m_pvw;
};

} // namespace

TEST_F(LocalTitlesTest, EachBusTakesOnlyItsOwnRecords)
{
    Emit(Clock(true));
    ASSERT_EQ(m_pgm->GetPageCount(), 1);
    EXPECT_EQ(m_pvw->GetPageCount(), 0);
    ZVCG* page = m_pgm->GetPages().front();
    EXPECT_EQ(page->GetIndex(), 20002);
    EXPECT_EQ(page->GetName(), "本地时钟");
    ASSERT_EQ(page->GetItems().size(), 1);
    auto* clock = qobject_cast<ZVCGClock*>(page->GetItems().front());
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->GetClockType(), 2);
    EXPECT_EQ(clock->GetFont().pointSize(), 28);
    EXPECT_TRUE(clock->GetFont().bold());
    // The animation's panel is cut off: no editor changes a local title.
    ZVCartoon* cartoon = OnlyCartoon(page);
    ASSERT_TRUE(cartoon);
    EXPECT_TRUE(cartoon->IsDetach());

    // The clock stands on the programme picture, not on the preview.
    const QImage programme = Drawn(*m_pgm);
    // Counts bright pixels inside the clock's 400 x 60 rectangle at (20, 20). The low limit of 100
    // shows that text is there without depending on the font or the time displayed.
    int lit = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 420; ++x)
            lit += qGray(programme.pixel(x, y)) > 128 ? 1 : 0;
    EXPECT_GT(lit, 100);
    EXPECT_FALSE(m_pvw->HasPendingData()); // nothing listed there

    Emit(Clock(false));
    EXPECT_EQ(m_pvw->GetPageCount(), 1);
}

TEST_F(LocalTitlesTest, AFirstHiddenRecordBuildsWithoutShowing)
{
    Emit(Clock(true, false));
    EXPECT_EQ(m_pgm->GetPageCount(), 0);
    Emit(Clock(true, true));
    ASSERT_EQ(m_pgm->GetPageCount(), 1);
    // Kept so that the pointer can be compared after hiding and showing again: hiding takes the
    // page off the list but must not destroy it.
    ZVCG* shown = m_pgm->GetPages().front();
    Emit(Clock(true, false));
    EXPECT_EQ(m_pgm->GetPageCount(), 0);
    Emit(Clock(true, true));
    ASSERT_EQ(m_pgm->GetPageCount(), 1);
    EXPECT_EQ(m_pgm->GetPages().front(), shown); // kept, not built again
}

TEST_F(LocalTitlesTest, RunningSubtitleCrossesThePicture)
{
    // The centre is the mean of the first and last pixel, with integer division: (1920 + 2219) / 2
    // = 2069 and (1000 + 1039) / 2 = 1019. For the end point, (-300 - 1) / 2 = -150.5 is cut to
    // -150.
    EXPECT_EQ(ZvCGLocalTitles::Centre(QPoint(1920, 1000), 300, 40), QPoint(2069, 1019));
    EXPECT_EQ(ZvCGLocalTitles::Centre(QPoint(-300, 1000), 300, 40), QPoint(-150, 1019));
    EXPECT_EQ(ZvCGLocalTitles::Centre(QPoint(-5, -5), 2, 2), QPoint(-4, -4)); // toward zero

    Emit(Subtitle());
    ASSERT_EQ(m_pgm->GetPageCount(), 1);
    ZVCG* page = m_pgm->GetPages().front();
    EXPECT_EQ(page->GetIndex(), 20001);
    EXPECT_EQ(page->GetName(), "本地字幕");
    auto* word = qobject_cast<ZVCGWord*>(page->GetItems().front());
    ASSERT_TRUE(word);
    EXPECT_EQ(word->GetText(), "Breaking news");
    ZVCartoon* cartoon = OnlyCartoon(page);
    ASSERT_TRUE(cartoon);
    EXPECT_FLOAT_EQ(cartoon->GetDuration(), 20.0f);
    EXPECT_EQ(cartoon->GetRepeat(), 0);
    const QJsonArray moves = cartoon->GetEffectArgs().value("move").toArray();
    ASSERT_EQ(moves.size(), 1);
    CGEffectMoveDirectLoader segment(moves.at(0).toObject());
    EXPECT_EQ(segment.GetBeginPos(), QPointF(2069, 1019));
    EXPECT_EQ(segment.GetEndPos(), QPointF(-150, 1019));

    // The centre over the 20 s, and round again.
    auto centreAt = [&](qint64 ms) { return word->GetFrameAt(ms).curRect.center(); };
    EXPECT_NEAR(centreAt(1).x(), 2069, 2);
    // Halfway through the 20 s the centre is halfway between its ends: (2069 - 150) / 2 = 959.5.
    EXPECT_NEAR(centreAt(10000).x(), 959.5, 2);
    EXPECT_NEAR(centreAt(10000).y(), 1019, 1);
    EXPECT_NEAR(centreAt(19999).x(), -150, 2);
    // Falls in the second pass, since a repeat of 0 keeps the title running. The extra millisecond
    // moves it by about 0.1 pixel, well within the tolerance.
    EXPECT_NEAR(centreAt(20001 + 10000).x(), 959.5, 2);

    // A fixed subtitle stands still; a negative duration counts by its size.
    CLoaclCGInfo fixed = Subtitle();
    fixed.nAlignment = 2;
    fixed.nDuration = -15;
    Emit(fixed);
    // Read through the pointer fetched before the second record, so the record has to update the
    // existing animation and not replace it.
    EXPECT_FLOAT_EQ(cartoon->GetDuration(), 15.0f);
    EXPECT_NEAR(centreAt(1).x(), 2069, 1);
    // The record still carries an end position, but a fixed title ignores it and keeps the centre
    // of its start position.
    EXPECT_NEAR(centreAt(9000).x(), 2069, 1);
}

TEST_F(LocalTitlesTest, TheTitleChangedLastIsOnTop)
{
    Emit(Subtitle());
    Emit(Clock(true));
    ASSERT_EQ(m_pgm->GetPages().last()->GetIndex(), 20002);
    // An identical record is enough to raise a title; its content doesn't have to differ. The last
    // page in the list is the one on top.
    Emit(Subtitle());
    EXPECT_EQ(m_pgm->GetPages().last()->GetIndex(), 20001);
    CLoaclCGInfo recoloured = Clock(true);
    recoloured.strFontColor = "#ff0000";
    Emit(recoloured);
    EXPECT_EQ(m_pgm->GetPages().last()->GetIndex(), 20002);
    // Four records but two titles: a repeated record moves its page within the list and doesn't
    // add another.
    EXPECT_EQ(m_pgm->GetPageCount(), 2);
}

TEST_F(LocalTitlesTest, CornerLogosStackOnTheProgrammePicture)
{
    // Lies inside both logos, which share one place, so the colour at this point tells which of
    // them is on top.
    const QPoint inside(150, 150);
    Emit(Corner(1, Qt::red));
    Emit(Corner(3, Qt::blue));
    ASSERT_EQ(m_pgm->GetPageCount(), 2);
    EXPECT_EQ(m_pgm->GetPages().front()->GetIndex(), 20000);
    EXPECT_EQ(m_pgm->GetPages().front()->GetName(), "本地角标");
    auto* logo = qobject_cast<ZVCGImageSerise*>(m_pgm->GetPages().front()->GetItems().front());
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->GetSize(), QSizeF(100, 100));
    EXPECT_EQ(Drawn(*m_pgm).pixel(inside), qRgb(0, 0, 255));
    // The centre of pixels 100 to 199 is cut to 149, and 100 pixels around it begin at 99. So 98
    // is the first column that must stay black.
    EXPECT_EQ(Drawn(*m_pgm).pixel(98, 150), qRgb(0, 0, 0)); // the logo covers 99..198

    Emit(Corner(1, Qt::red)); // changed last: on top
    EXPECT_EQ(Drawn(*m_pgm).pixel(inside), qRgb(255, 0, 0));
    Emit(Corner(1, Qt::red, false)); // hiding logo 1 leaves logo 3 on air
    EXPECT_EQ(Drawn(*m_pgm).pixel(inside), qRgb(0, 0, 255));
    Emit(Corner(3, Qt::blue, false));
    EXPECT_FALSE(m_pgm->HasPendingData());

    // Both logos are hidden by now, so the list is empty and any page that these bad corner
    // numbers or the unknown type 7 produced would show in the count.
    Emit(Corner(0, Qt::green)); // no such corner
    Emit(Corner(5, Qt::green));
    CLoaclCGInfo unknown = Clock(true);
    unknown.nCGType = 7;
    Emit(unknown);
    EXPECT_EQ(m_pgm->GetPageCount(), 0);
}

TEST_F(LocalTitlesTest, ClearAllDestroysThemAndTheNextRecordBuildsAnew)
{
    Emit(Clock(true));
    // A hidden record leaves the count at 1, so the clear has to deal with a title that the page
    // list doesn't show as well as the clock that it does.
    Emit(Corner(2, Qt::red, false)); // built, not listed
    EXPECT_EQ(m_pgm->GetPageCount(), 1);
    emit EventManager::instance()->SignalClearAllCG();
    EXPECT_EQ(m_pgm->GetPageCount(), 0);
    Emit(Clock(true));
    ASSERT_EQ(m_pgm->GetPageCount(), 1);
    // Drawn() fixes the size itself; what matters is that drawing the rebuilt clock runs through
    // after the old titles have been destroyed.
    EXPECT_EQ(Drawn(*m_pgm).size(), QSize(1920, 1080));
}
