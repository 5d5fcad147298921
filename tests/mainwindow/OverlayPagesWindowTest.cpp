// The clock page and the corner-logo panels in the main window: the overlay area's buttons reach
// them, the console's clock and logo keys put them on the programme, a logo chosen in a panel is
// written into the project file when the project is saved, and opening or creating a project
// takes every overlay off and reloads the panels from it.
#include "core/EventManager.h"
#include "mainwindow/ZVCorvantaClass.h"
#include "tests/support/EventCatch.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/WindowFixture.h"
#include "ui/cg/ZVCkockTabChildWidget.h"
#include "ui/cg/ZVCornerMarkBaseWidget.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

using InputEvents::CLoaclCGInfo;

class OverlayPagesWindowTest : public zvtest::WindowFixture
{
protected:
    OverlayPagesWindowTest() : zvtest::WindowFixture(QStringLiteral("ZvOverlayPagesWindowTest")) {}

    QString Picture(const QString& name)
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = m_program.FilePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST_F(OverlayPagesWindowTest, PagesAreReachedSavedAndResetWithTheProject)
{
    const QString first = Picture(QStringLiteral("first.png"));
    const QString chosen = Picture(QStringLiteral("chosen.png"));
    ZvProjectData project;
    project.InitNewProject(4, 2, 1280, 720, 25);
    project.GetSurface().Subscript[0].Path = first;
    ZVCorvanta& w = OpenWindow(project, QStringLiteral("show.xml"), 1280, 720, 25);
    w.OpenProject(m_program.FilePath(QStringLiteral("show.xml")));

    ZVCkockTabChildWidget* clock = w.m_pClockTabChildWidget;
    ASSERT_NE(clock, nullptr);
    ASSERT_EQ(w.m_listCornerMarks.size(), 4);
    w.ui.clockPushButton->click();
    EXPECT_TRUE(w.ui.clockPage->isAncestorOf(clock));
    EXPECT_EQ(w.ui.stackedWidget->currentWidget(), w.ui.clockPage);
    w.ui.cornerMarkPushButton->click();
    EXPECT_EQ(w.ui.stackedWidget->currentWidget(), w.ui.cornerMaskPage);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(w.ui.cornerMaskPage->isAncestorOf(w.m_listCornerMarks[i]));
        EXPECT_EQ(w.m_listCornerMarks[i]->label->text(), QString::number(i + 1));
    }
    EXPECT_EQ(w.m_listCornerMarks[0]->m_lePicPath->text(), first);

    // The console's keys put the clock and logo 1 on the programme.
    zvtest::EventCatch<CLoaclCGInfo> sent(&EventManager::InputLocalCGInfo);
    emit w.signalClock();
    emit w.signalSuperScripit();
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.at(0).nCGType, 0);
    EXPECT_EQ(sent.at(1).nCGType, 2);
    EXPECT_EQ(sent.at(1).nWidth, 200);
    EXPECT_TRUE(sent.at(1).bPGM && sent.at(1).bShow);

    // A picture chosen in panel 2 goes into the project file on save.
    zvtest::ModalAnswerer<QFileDialog> chooser({[&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("打开角标文件"));
        zvtest::ChooseInFileDialog(d, chosen);
        QMetaObject::invokeMethod(d, "accept");
    }});
    w.m_listCornerMarks[1]->m_pbChosePic->click();
    ASSERT_EQ(chooser.Count(), 1);
    EXPECT_EQ(w.m_listCornerMarks[1]->m_lePicPath->text(), chosen);
    w.SlotSaveFile();
    ZvProjectData saved;
    ASSERT_TRUE(saved.LoadProject(m_program.FilePath(QStringLiteral("show.xml"))));
    EXPECT_EQ(saved.GetSurface().Subscript[1].Path, chosen);
    EXPECT_EQ(saved.GetSurface().Subscript[0].Path, first);

    // A new project takes the clock and the logo off and empties the panels.
    const int before = sent.count();
    zvtest::MessageBoxAnswerer boxes({"No"});
    w.CreateProjectFromMenu(m_program.FilePath(QStringLiteral("next.xml")), 640, 360, 25);
    EXPECT_FALSE(clock->PGMCheckBox->isChecked());
    EXPECT_FALSE(w.m_listCornerMarks[0]->PGMcheckBox->isChecked());
    EXPECT_TRUE(w.m_listCornerMarks[0]->m_lePicPath->text().isEmpty());
    EXPECT_TRUE(w.m_listCornerMarks[1]->m_lePicPath->text().isEmpty());
    int takenOff = 0;
    for (int i = before; i < sent.count(); ++i)
        takenOff += sent.at(i).bPGM && !sent.at(i).bShow;
    EXPECT_EQ(takenOff, 2) << "the clock and logo 1";

    // Opening the first project again brings its logos back.
    w.OpenProjectFromMenu(m_program.FilePath(QStringLiteral("show.xml")));
    EXPECT_EQ(w.m_listCornerMarks[0]->m_lePicPath->text(), first);
    EXPECT_EQ(w.m_listCornerMarks[1]->m_lePicPath->text(), chosen);
}

} // namespace
