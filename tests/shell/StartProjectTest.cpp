// The start-up project: without a setting the console takes the recent project (or the default
// one) and shows no page. With the start page asked for in the settings: a new project made in
// the new-project dialog is the project the main window builds (a confirmed overwrite included),
// a project file chosen in the file dialog or the recent one is opened, cancelled dialogs bring
// the page back, and leaving ends the start. Offscreen, answering the real dialogs.
#include "core/ZvIniConfig.h"
#include "core/ZvProjectData.h"
#include "core/ZvProjectModel.h"
#include "dialog/CCheckDialog.h"
#include "dialog/CFirstOpenDialog.h"
#include "dialog/MediaConfigDialog.h"
#include "mainwindow/ZVCorvanta.h"
#include "mainwindow/ZVCorvantaClass.h"
#include "platform/ZvInstanceMutex.h"
#include "shell/ZvStartProject.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using zvtest::ModalAnswerer;

namespace {

using Page = ModalAnswerer<CFirstOpenDialog>;

Page::Action Press(QPushButton* CFirstOpenDialog::*button)
{
    return [button](CFirstOpenDialog* page) { (page->*button)->click(); };
}

// Fills the new-project dialog and presses "保存" once this answer has returned (the save may
// ask a question of its own).
ModalAnswerer<MediaConfigDialog>::Action Fill(const QString& path, const QString& width, const QString& height,
                                              const QString& rate)
{
    return [=](MediaConfigDialog* d) {
        d->m_pstConfigDirectory->setText(path);
        d->m_pstVideoWidth->setText(width);
        d->m_pstVideoHeight->setText(height);
        d->m_pstComboFrameRate->setEditText(rate);
        QTimer::singleShot(0, d->m_pstSaveButton, &QPushButton::click);
    };
}

class StartProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        ZVCorvanta::SetProcessExitForTesting([](int) {});
        SetStartPage(QStringLiteral("1"));
    }
    void TearDown() override
    {
        m_window.reset();
        ZVCorvanta::SetProcessExitForTesting(nullptr);
        SetExeDirectoryForTesting("");
    }
    void SetStartPage(const QString& value)
    {
        WriteIniValue(m_program.FilePath(QStringLiteral("config.ini")), QStringLiteral("config"),
                      QStringLiteral("start_page"), value);
    }
    QString Recent() const { return m_program.FilePath(QStringLiteral("recent.xml")); }
    QString Default() const { return m_program.FilePath(QStringLiteral("default.xml")); }
    static ZvProjectMedia MediaOf(const QString& path)
    {
        ZvProjectData project;
        EXPECT_TRUE(project.LoadProject(path)) << qPrintable(path);
        return project.GetMedia();
    }
    ZVCorvanta& OpenWindow(const ZvStartProject& start)
    {
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, start.Width(), start.Height(), start.Fps(), start.Path());
        m_window->hide();
        return *m_window;
    }

    zvtest::TempFolder m_program{QStringLiteral("zv-start")};
    ZvInstanceMutex m_mutex{QStringLiteral("ZvStartProjectTest")};
    std::unique_ptr<ZVCorvanta> m_window;
};

TEST_F(StartProjectTest, NewProjectIsTheProjectTheMainWindowBuilds)
{
    const QString path = m_program.FilePath(QStringLiteral("晚会.xml"));
    Page page({Press(&CFirstOpenDialog::m_pNewButton)});
    ModalAnswerer<MediaConfigDialog> settings({Fill(path, "1920", "1080", "30")});
    ZvStartProject start(Recent(), Default());
    ASSERT_TRUE(start.Run());
    EXPECT_EQ(page.Count(), 1);
    EXPECT_EQ(settings.Count(), 1);
    EXPECT_EQ(start.Path(), path);
    const ZvProjectMedia written = MediaOf(path);
    EXPECT_EQ(written.GetWidth(), 1920);
    EXPECT_EQ(written.GetHeight(), 1080);
    EXPECT_EQ(written.GetFps(), 30);
    EXPECT_EQ(written.GetChannelCount(), 4);

    ZVCorvanta& window = OpenWindow(start);
    const ZvProjectMedia built = ZvProjectModel::Instance()->GetMedia();
    EXPECT_EQ(built.GetWidth(), 1920);
    EXPECT_EQ(built.GetHeight(), 1080);
    EXPECT_EQ(built.GetFps(), 30);
    EXPECT_EQ(window.ui.m_pbProject->toolTip(), QStringLiteral("晚会"));
}

TEST_F(StartProjectTest, OverwriteIsAskedAndOnlyAConfirmedOneReplacesTheFile)
{
    const QString path = m_program.FilePath(QStringLiteral("show.xml"));
    ZvProjectData old;
    old.InitNewProject(4, 2, 640, 360, 25);
    ASSERT_TRUE(old.SaveProject(path));

    // First round: the overwrite is refused and the dialog closed; the page comes back; leave.
    {
        Page page({Press(&CFirstOpenDialog::m_pNewButton), Press(&CFirstOpenDialog::m_pExitButton)});
        ModalAnswerer<MediaConfigDialog> settings({Fill(path, "1280", "720", "25")});
        ModalAnswerer<CCheckDialog> check({[](CCheckDialog* d) {
            d->m_pCancleButton->click();
            // Back in the new-project dialog with its values: the operator gives up.
            QTimer::singleShot(0, d->parentWidget(), &QWidget::close);
        }});
        ZvStartProject start(Recent(), Default());
        EXPECT_FALSE(start.Run());
        EXPECT_EQ(check.Count(), 1);
        EXPECT_EQ(page.Count(), 2);
        EXPECT_EQ(MediaOf(path).GetWidth(), 640) << "the old project is untouched";
    }
    // Second round: confirmed, the new settings replace the file and the window builds them.
    Page page({Press(&CFirstOpenDialog::m_pNewButton)});
    ModalAnswerer<MediaConfigDialog> settings({Fill(path, "1280", "720", "50")});
    ModalAnswerer<CCheckDialog> check({[](CCheckDialog* d) { d->m_pSureButton->click(); }});
    ZvStartProject start(Recent(), Default());
    ASSERT_TRUE(start.Run());
    EXPECT_EQ(check.Count(), 1);
    EXPECT_EQ(MediaOf(path).GetWidth(), 1280);
    EXPECT_EQ(MediaOf(path).GetFps(), 50);
    OpenWindow(start);
    EXPECT_EQ(ZvProjectModel::Instance()->GetMedia().GetWidth(), 1280);
    EXPECT_EQ(ZvProjectModel::Instance()->GetMedia().GetHeight(), 720);
    EXPECT_EQ(ZvProjectModel::Instance()->GetMedia().GetFps(), 50);
}

TEST_F(StartProjectTest, AProjectThatCannotBeWrittenBringsThePageBack)
{
    // A plain file stands where the project's folder should be: nothing can be written below it.
    QFile plain(m_program.FilePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    Page page({Press(&CFirstOpenDialog::m_pNewButton), Press(&CFirstOpenDialog::m_pExitButton)});
    ModalAnswerer<MediaConfigDialog> settings({Fill(m_program.FilePath(QStringLiteral("plain/p.xml")), "640",
                                                    "360", "25")});
    zvtest::MessageBoxAnswerer boxes;
    ZvStartProject start(Recent(), Default());
    EXPECT_FALSE(start.Run());
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("文件保存失败")});
    EXPECT_EQ(page.Count(), 2);
}

TEST_F(StartProjectTest, OpenAndRecentChoicesNameTheProjectToOpen)
{
    const QString other = m_program.FilePath(QStringLiteral("other.xml"));
    ZvProjectData project;
    project.InitNewProject(4, 2, 960, 540, 25);
    ASSERT_TRUE(project.SaveProject(other));
    {
        Page page({Press(&CFirstOpenDialog::m_pOpenButton)});
        ModalAnswerer<QFileDialog> files({[&other](QFileDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("打开xml工程文件"));
            zvtest::ChooseInFileDialog(d, other);
            static_cast<QDialog*>(d)->accept();
        }});
        ZvStartProject start(Recent(), Default());
        ASSERT_TRUE(start.Run());
        EXPECT_EQ(start.Path(), other);
    }
    {
        // A cancelled file dialog brings the page back, where the recent project is chosen.
        Page page({Press(&CFirstOpenDialog::m_pOpenButton), Press(&CFirstOpenDialog::m_pRecentButton)});
        ModalAnswerer<QFileDialog> files({[](QFileDialog* d) { d->reject(); }});
        ZvStartProject start(other, Default());
        ASSERT_TRUE(start.Run());
        EXPECT_EQ(page.Count(), 2);
        EXPECT_EQ(start.Path(), other);
        OpenWindow(start);
        EXPECT_EQ(ZvProjectModel::Instance()->GetMedia().GetWidth(), 960);
    }
}

TEST_F(StartProjectTest, ClosingThePageWithoutAChoiceStartsTheUsualProject)
{
    // Closed by the window system: the recent project, else the default one.
    Page page({[](CFirstOpenDialog* p) { p->reject(); }, [](CFirstOpenDialog* p) { p->reject(); }});
    ZvStartProject withRecent(Recent(), Default());
    ASSERT_TRUE(withRecent.Run());
    EXPECT_EQ(withRecent.Path(), Recent());
    ZvStartProject first(QString(), Default());
    ASSERT_TRUE(first.Run());
    EXPECT_EQ(first.Path(), Default());
    EXPECT_EQ(page.Count(), 2);
}

// The console's own start: no page unless the settings ask for it with "1".
TEST_F(StartProjectTest, WithoutTheSettingNoPageIsShownAndTheRecentProjectStarts)
{
    const struct { const char* setting; bool page; } cases[] = {
        {nullptr, false}, {"0", false}, {"yes", false}, {"1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "no setting");
        QFile::remove(m_program.FilePath(QStringLiteral("config.ini")));
        if (c.setting)
            SetStartPage(QString::fromLatin1(c.setting));
        EXPECT_EQ(ZvStartProject::PageWanted(), c.page);
        if (c.page)
            continue;
        // Any page shown would leave the start; none must be.
        Page page({Press(&CFirstOpenDialog::m_pExitButton), Press(&CFirstOpenDialog::m_pExitButton)});
        ModalAnswerer<MediaConfigDialog> settings({[](MediaConfigDialog* d) { d->reject(); }});
        ZvStartProject withRecent(Recent(), Default());
        ASSERT_TRUE(withRecent.Run());
        EXPECT_EQ(withRecent.Path(), Recent());
        ZvStartProject first(QString(), Default());
        ASSERT_TRUE(first.Run());
        EXPECT_EQ(first.Path(), Default());
        EXPECT_EQ(first.Width(), 1280);
        EXPECT_EQ(first.Height(), 720);
        EXPECT_EQ(first.Fps(), 25);
        EXPECT_EQ(page.Count(), 0);
        EXPECT_EQ(settings.Count(), 0);
    }
}

} // namespace
