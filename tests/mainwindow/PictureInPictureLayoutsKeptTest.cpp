// The five picture-in-picture layouts every start of the console offers come back as the operator
// left them: the channels and places set in their settings windows, in the console started next
// from the same program folder. A layout removed from the list is back at the next start, and the
// layout edited in its place is kept as itself; a layout added to the list is neither kept nor
// taken for the built-in one of its template.
#include "config/ZvMainConfiguration.h"
#include "core/ZvIniConfig.h"
#include "mainwindow/ZVCorvanta.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"
#include "ui/layout/ZVPictureAndChannelSelectWidget.h"
#include "ui/layout/ZVPictureInPictureParamWidget.h"
#include "ui/layout/ZVPictureInPictureSetWidget.h"
#include "ui/layout/ZVPictureInPictureWidget.h"
#include "ui/layout/ZVSlider.h"
#include "ui/layout/ZvPIPModelRules.h"
#include "ui/widgets/ZVButton.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The text of the cell of `role` ("A".."E") in a thumbnail: the channel, or the letter for none.
QString CellText(const ZVPictureWidget* thumbnail, const QString& role)
{
    for (const QLabel* cell : thumbnail->findChildren<QLabel*>())
        if (cell->objectName().endsWith(QStringLiteral("_m_label") + role))
            return cell->text();
    return QStringLiteral("(no cell)");
}

// The picture of `role` of layout `index`.
ZvPIPPicture PictureOf(int index, const QString& role)
{
    ZvPIPModel model;
    main_configuration()->PIPModelAt(index, model);
    for (const ZvPIPPicture& p : model)
        if (p.role == ZvPIPModelRules::RoleOfText(role))
            return p;
    return ZvPIPPicture();
}

class PictureInPictureLayoutsKeptTest : public zvtest::WindowFixture
{
protected:
    PictureInPictureLayoutsKeptTest() : WindowFixture(QStringLiteral("ZvPictureInPictureLayoutsKeptTest")) {}

    // A console started from the program folder, as the next start of the program is.
    ZVPictureAndChannelSelectWidget& Start()
    {
        m_window.reset();
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, 1280, 720, 25, m_program.FilePath("default.xml"));
        m_window->hide();
        m_window->InitChannels();
        return *m_window->m_pPIPPanel;
    }
    // Sets a picture of layout `index` in the layout's settings window, opened from its thumbnail.
    void Set(ZVPictureAndChannelSelectWidget& panel, int index, int page, int channel, double x)
    {
        ZVPictureInPictureWidget& list = *panel.ModelList();
        QTest::mouseClick(list.Thumbnail(index), Qt::LeftButton);
        zvtest::ModalAnswerer<ZVPictureInPictureSetWidget> editor({[&](ZVPictureInPictureSetWidget* w) {
            w->Page(page)->ChannelCombo()->setCurrentIndex(channel);
            w->Page(page)->XSlider()->setValue(x);
            w->close();
        }});
        list.Thumbnail(index)->SetupButton()->click();
        ASSERT_EQ(editor.Count(), 1);
    }

};

TEST_F(PictureInPictureLayoutsKeptTest, TheBuiltInLayoutsComeBackAsTheyWereLeft)
{
    ZVPictureAndChannelSelectWidget& first = Start();
    ASSERT_EQ(first.ModelList()->Count(), 5);
    struct Edit {
        int index;    // the layout's place in the list when it is edited
        int page;     // the settings window's tab of the picture
        int channel;  // 1..4
        double x;
    };
    // Layout 4 is removed first: layout 5 is edited in its place, and a layout of template 1 is
    // added behind it and edited too.
    const Edit edits[] = {{0, 0, 2, 0.4}, {1, 0, 3, 0.1}, {2, 0, 4, 0.6}, {3, 0, 1, 0.02}, {3, 1, 3, 0.5}, {4, 0, 4, 0.9}};
    QTest::mouseClick(first.ModelList()->Thumbnail(3), Qt::LeftButton);
    first.ToolButton(QStringLiteral("subtractButton"))->click();
    first.addWidget(1);
    ASSERT_EQ(first.ModelList()->Count(), 5);
    for (const Edit& e : edits)
        Set(first, e.index, e.page, e.channel, e.x);

    ZVPictureAndChannelSelectWidget& next = Start();
    ZVPictureInPictureWidget& list = *next.ModelList();
    ASSERT_EQ(list.Count(), 5) << "the added layout is not kept";
    struct Expected {
        const char* what;
        int index;
        QString role;
        int channel;
        float x;
        QString cell;  // what its thumbnail shows
    };
    const Expected expected[] = {
        {"layout 1, B", 0, "B", 2, 0.4f, "2"},
        {"layout 2, B", 1, "B", 3, 0.1f, "3"},
        {"layout 3, B", 2, "B", 4, 0.6f, "4"},
        {"layout 4, removed: its template", 3, "B", -1, 1.0f, "B"},
        {"layout 5, A", 4, "A", 1, 0.02f, "1"},
        {"layout 5, B", 4, "B", 3, 0.5f, "3"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(list.Thumbnail(e.index)->GetStyle(), e.index + 1);
        const ZvPIPPicture p = PictureOf(e.index, e.role);
        EXPECT_EQ(p.channel, e.channel);
        EXPECT_FLOAT_EQ(p.x, e.x);
        EXPECT_EQ(CellText(list.Thumbnail(e.index), e.role), e.cell);
    }
    // The rest of each picture is its template's.
    const ZvPIPPicture b = PictureOf(0, "B");
    EXPECT_FLOAT_EQ(b.y, 0.0f);
    EXPECT_FLOAT_EQ(b.xsize, 0.3f);
    EXPECT_FLOAT_EQ(b.x2, 1.0f);
}

// What is kept is read back only when it is a picture a layout can hold: a "config.ini" edited by
// hand or cut short leaves the layout as its template, picture by picture.
TEST_F(PictureInPictureLayoutsKeptTest, AKeptPictureThatIsNotOneLeavesTheTemplate)
{
    struct Case {
        const char* what;
        QString kept;
        int channel;  // the picture read back
        float x;
    };
    const Case cases[] = {
        {"a whole picture", "2,0.4,0,0.3,0.3,0,0,1,1", 2, 0.4f},
        {"no channel", "-1,0.4,0,0.3,0.3,0,0,1,1", -1, 0.4f},
        {"cut short", "2,0.4,0", -1, 0.0f},
        {"no such channel", "7,0.4,0,0.3,0.3,0,0,1,1", -1, 0.0f},
        {"not a number", "2,x,0,0.3,0.3,0,0,1,1", -1, 0.0f},
        {"not a finite number", "2,nan,0,0.3,0.3,0,0,1,1", -1, 0.0f},
        {"outside the frame", "2,40,0,0.3,0.3,0,0,1,1", -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIniValue(m_program.FilePath("config.ini"), QStringLiteral("PictureInPicture"), QStringLiteral("layout1_B"),
                      c.kept);
        Start();
        const ZvPIPPicture b = PictureOf(0, "B");
        EXPECT_EQ(b.channel, c.channel);
        EXPECT_FLOAT_EQ(b.x, c.x);
        EXPECT_FLOAT_EQ(b.xsize, 0.3f);
    }
}

} // namespace
