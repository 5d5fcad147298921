// The subtitle page in the main window: the overlay area's subtitle page holds it, the console's
// subtitle key (keyboard and control keyboard) puts the current subtitle on the programme, and a
// new project empties the list.
#include "core/EventManager.h"
#include "mainwindow/ZVCorvantaClass.h"
#include "settings/ZVSubtitleTabChildWidget.h"
#include "tests/support/EventCatch.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/WindowFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

namespace {

class SubtitlePageTest : public zvtest::WindowFixture
{
protected:
    SubtitlePageTest() : zvtest::WindowFixture(QStringLiteral("ZvSubtitlePageTest")) {}
};

TEST_F(SubtitlePageTest, TheConsoleSendsAndANewProjectEmptiesTheList)
{
    ZvProjectData project;
    project.InitNewProject(4, 2, 1280, 720, 25);
    ZVCorvanta& w = OpenWindow(project, QStringLiteral("show.xml"), 1280, 720, 25);
    ZVSubtitleTabChildWidget* tab = w.m_pSubtitleTabChildWidget;
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->parentWidget(), w.ui.subtitlePage);
    EXPECT_EQ(w.ui.stackedWidget->indexOf(w.ui.subtitlePage), 4);
    // The operator reaches it with the overlay area's subtitle button.
    w.ui.subtitlePushButton->click();
    EXPECT_EQ(w.ui.stackedWidget->currentWidget(), w.ui.subtitlePage);

    tab->subtitleInputLineEdit->setText(QStringLiteral("欢迎收看"));
    tab->addSubtitlePushButton->click();
    tab->subtitleListWidget->setCurrentRow(0);
    zvtest::EventCatch<InputEvents::CLoaclCGInfo> sent(&EventManager::InputLocalCGInfo);
    emit w.signalSubtitles();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_TRUE(sent.at(0).bPGM);
    EXPECT_TRUE(sent.at(0).bShow);
    EXPECT_EQ(sent.at(0).strText, QStringLiteral("欢迎收看"));
    // Placed in this project's picture: 10 pixels above the bottom of 720.
    EXPECT_EQ(sent.at(0).ptPos.y() + sent.at(0).nHeight, 710);

    zvtest::MessageBoxAnswerer boxes({"No"});
    w.CreateProjectFromMenu(m_program.FilePath(QStringLiteral("next.xml")), 640, 360, 25);
    EXPECT_EQ(tab->subtitleListWidget->count(), 0);
    EXPECT_EQ(sent.count(), 1) << "emptying the list sends nothing";
}

} // namespace
