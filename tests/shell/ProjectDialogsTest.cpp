// The project chooser's recent list and new-project form, and the new-project dialog: checks,
// file-name clean-up and the overwrite question, against real files in a temporary program folder.
#include "core/ZvIniConfig.h"
#include "shell/ZVAddNewProjectDlg.h"
#include "shell/ZVNewProjectDlg.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Gives each test its own program folder, where the dialogs look for config.ini and offer their
// default project folder. The directory set in SetUp outlives the fixture object, so TearDown
// resets it while m_program still exists.
class ProjectDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetExeDirectoryForTesting(m_program.Path().toStdString()); }
    void TearDown() override { SetExeDirectoryForTesting(""); }

    QString Ini() const { return m_program.FilePath("config.ini"); }
    // Makes an empty file, emptying one that is already there, and returns its full path.
    QString Touch(const QString& name) const
    {
        QFile f(m_program.FilePath(name));
        f.open(QIODevice::WriteOnly);
        return f.fileName();
    }
    // Writes the group as the chooser reads it, with keys counted from 1: two paths give
    // RecentOpenCount=2, file1 and file2. Passing `count` lets a test store one that disagrees
    // with the paths.
    void WriteRecent(const QStringList& paths, const QString& count = QString()) const
    {
        // The settings reach the disk when this object is destroyed, so the file is complete once
        // the method returns.
        QSettings s(Ini(), QSettings::IniFormat);
        s.setValue("RecentFile/RecentOpenCount", count.isNull() ? QString::number(paths.size()) : count);
        for (int i = 0; i < paths.size(); ++i)
            s.setValue(QStringLiteral("RecentFile/file%1").arg(i + 1), paths[i]);
    }
    // A missing key reads as an empty string, which is how a removed entry is recognised.
    QString Recent(const QString& key) const { return ReadIniValue(Ini(), "RecentFile", key); }

    zvtest::TempFolder m_program;
};

TEST_F(ProjectDialogsTest, RecentListDropsMissingFilesAndRewritesTheGroup)
{
    const QString a = Touch("a.xml"), c = Touch("c.xml");
    // The missing file stands in the middle, so the entries after it have to move up: c goes from
    // file3 to file2, file3 disappears and the count falls from 3 to 2.
    WriteRecent({a, m_program.FilePath("gone.xml"), c});
    // The constructor already loads and rewrites the list; no further call is needed before the
    // checks.
    ZVNewProjectDlg chooser;
    EXPECT_EQ(chooser.RecentFiles(), (QStringList{a, c}));
    // The first file that still exists is preselected.
    EXPECT_EQ(chooser.GetSelectedProject(), a);
    EXPECT_EQ(chooser.m_pRecentListWidget->count(), 2);
    EXPECT_EQ(Recent("RecentOpenCount"), "2");
    EXPECT_EQ(Recent("file1"), a);
    EXPECT_EQ(Recent("file2"), c);
    EXPECT_EQ(Recent("file3"), "");
    EXPECT_EQ(chooser.LoadRecentList(), 2); // the count the file now holds
}

TEST_F(ProjectDialogsTest, RecentListEdgeCases)
{
    struct Case {
        const char* name;
        QStringList paths;
        QString count;
        QString selected;
        QString countAfter; // null: the file is not written at all
    };
    const QString a = Touch("a.xml");
    // A count of zero or one that is no number gives an empty list even though file1 exists, and
    // the ini file stays as it was. Only dropped entries cause a rewrite.
    const std::vector<Case> cases = {
        {"all gone", {m_program.FilePath("x.xml"), m_program.FilePath("y.xml")}, QString(), QString(), "0"},
        {"count zero", {a}, "0", QString(), QString()},
        {"count not a number", {a}, "abc", QString(), QString()},
        {"all present", {a}, QString(), a, QString()},
    };
    for (const Case& c : cases) {
        // QSettings adds to an existing file, so keys of the previous case, such as file2, would
        // survive without this.
        QFile::remove(Ini());
        WriteRecent(c.paths, c.count);
        // The raw bytes are compared later, so even a rewrite with equal values but another layout
        // would show.
        const QByteArray before = [&] { QFile f(Ini()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        ZVNewProjectDlg chooser;
        EXPECT_EQ(chooser.GetSelectedProject(), c.selected) << c.name;
        QFile f(Ini());
        f.open(QIODevice::ReadOnly);
        if (c.countAfter.isNull())
            EXPECT_EQ(f.readAll(), before) << c.name;
        else
            EXPECT_EQ(Recent("RecentOpenCount"), c.countAfter) << c.name;
    }
    // No group at all: nothing is written, not even a file.
    QFile::remove(Ini());
    ZVNewProjectDlg chooser;
    EXPECT_TRUE(chooser.GetSelectedProject().isEmpty());
    EXPECT_FALSE(QFile::exists(Ini()));
}

TEST_F(ProjectDialogsTest, ChooserNewProjectChecks)
{
    struct Case {
        QString name;
        int resolution;
        int rate;
        QString message; // empty: accepted
        QSize size;
        int fps;
    };
    // Index 0 of either combo box means nothing chosen. With both at 0 the chooser asks for the
    // resolution first. Index 10 gives 1242 x 2208, and rate index 13 gives 30.
    const std::vector<Case> cases = {
        {"", 1, 1, "文件名或文件路径不能为空", {}, 0},
        {"show", 0, 13, "请选择分辨率", {}, 0},
        {"show", 1, 0, "请选择帧率", {}, 0},
        {"show", 0, 0, "请选择分辨率", {}, 0},
        {"show", 10, 13, "", {1242, 2208}, 30},
        {"show", 1, 1, "", {1280, 720}, 25},
    };
    for (const Case& c : cases) {
        ZVNewProjectDlg chooser;
        chooser.m_pProjectNameLineEdit->setText(c.name);
        // This folder is never created; the chooser accepts it all the same and only joins folder,
        // name and ".xml" into the path.
        chooser.m_pProjectDirLineEdit->setText(m_program.FilePath("proj"));
        chooser.m_pResolutionRateComboBox->setCurrentIndex(c.resolution);
        chooser.m_pFrameRateComboBox->setCurrentIndex(c.rate);
        // Must exist before SlotNewFile, which may open a message box that needs an answer before
        // it can return.
        zvtest::MessageBoxAnswerer boxes;
        chooser.SlotNewFile();
        if (c.message.isEmpty()) {
            EXPECT_EQ(chooser.result(), QDialog::Accepted);
            EXPECT_EQ(chooser.GetProjectPath(), m_program.FilePath("proj/show.xml"));
            EXPECT_EQ(QSize(chooser.GetWidth(), chooser.GetHeight()), c.size);
            EXPECT_EQ(chooser.GetFrameRate(), c.fps);
            EXPECT_FALSE(QFile::exists(chooser.GetProjectPath())); // the chooser makes no file
        } else {
            // Comparing the whole list also proves that one message came up, not several.
            EXPECT_EQ(boxes.Texts(), QStringList{c.message}) << c.name.toStdString() << c.resolution << c.rate;
        }
    }
}

TEST_F(ProjectDialogsTest, NewProjectNameLosesForbiddenCharacters)
{
    ZVAddNewProjectDlg dialog;
    const std::vector<std::pair<QString, QString>> cases = {
        {"a:b*c", "abc"}, {"back\\slash", "backslash"}, {"x/y?z\"<>|", "xyz"}, {"节目 1", "节目 1"}};
    for (const auto& c : cases) {
        // The clean-up happens as the text is set, so the field can be read back at once. Spaces
        // and Chinese characters stay: "节目 1" is unchanged.
        dialog.m_pProjectNameLineEdit->setText(c.first);
        EXPECT_EQ(dialog.m_pProjectNameLineEdit->text(), c.second);
    }
    // The folder offered at first is "project" below the program folder.
    EXPECT_EQ(dialog.m_pProjectDirLineEdit->text(), m_program.FilePath("project"));
}

TEST_F(ProjectDialogsTest, NewProjectChecksInOrderAndMakesTheFile)
{
    struct Case {
        QString name;
        QString folder;
        int resolution;
        int rate;
        QString message;
    };
    const QString proj = m_program.SubFolder("proj");
    // With nothing chosen in either combo box this dialog asks for the frame rate first, while the
    // chooser asks for the resolution. The folder is checked last, with all other fields valid.
    const std::vector<Case> cases = {
        {"", proj, 1, 1, "文件名或文件路径没有选择"},
        {"show", proj, 0, 0, "帧率不能为空"},
        {"show", proj, 0, 16, "分辨率不能为空"},
        {"show", m_program.FilePath("no/such/folder"), 1, 1, "文件路径为无效路径"},
    };
    for (const Case& c : cases) {
        ZVAddNewProjectDlg dialog;
        dialog.m_pProjectNameLineEdit->setText(c.name);
        dialog.m_pProjectDirLineEdit->setText(c.folder);
        dialog.m_pResolutionRateComboBox->setCurrentIndex(c.resolution);
        dialog.m_pFrameRateComboBox->setCurrentIndex(c.rate);
        zvtest::MessageBoxAnswerer boxes;
        dialog.SlotNewFile();
        EXPECT_EQ(boxes.Texts(), QStringList{c.message});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // An invalid folder is refused, not created on the way.
    EXPECT_FALSE(QFile::exists(m_program.FilePath("no/such/folder")));

    ZVAddNewProjectDlg dialog;
    dialog.m_pProjectNameLineEdit->setText("show");
    dialog.m_pProjectDirLineEdit->setText(proj);
    dialog.m_pResolutionRateComboBox->setCurrentIndex(10);
    // Rate index 16 gives 60 here. Unlike the chooser, this dialog also makes the project file
    // when it accepts.
    dialog.m_pFrameRateComboBox->setCurrentIndex(16);
    dialog.SlotNewFile();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetProjectPath(), proj + "/show.xml");
    EXPECT_EQ(QSize(dialog.GetWidth(), dialog.GetHeight()), QSize(1242, 2208));
    EXPECT_EQ(dialog.GetFrameRate(), 60);
    EXPECT_TRUE(QFile::exists(proj + "/show.xml"));
}

TEST_F(ProjectDialogsTest, OnlyYesOverwritesAnExistingFile)
{
    const QString proj = m_program.SubFolder("proj");
    {
        // The inner block closes the file, so its content is on disk before the first dialog looks
        // for it.
        QFile f(proj + "/show.xml");
        f.open(QIODevice::WriteOnly);
        f.write("keep");
    }
    // Each answer meets the same existing file, and a new dialog each time keeps an earlier result
    // from leaking into the next check.
    for (const char* answer : {"No", "Escape", "Close", "Yes"}) {
        ZVAddNewProjectDlg dialog;
        dialog.m_pProjectNameLineEdit->setText("show");
        dialog.m_pProjectDirLineEdit->setText(proj);
        dialog.m_pResolutionRateComboBox->setCurrentIndex(1);
        dialog.m_pFrameRateComboBox->setCurrentIndex(1);
        zvtest::MessageBoxAnswerer boxes({answer});
        dialog.SlotNewFile();
        EXPECT_EQ(boxes.Texts(), QStringList{"文件已存在，是否覆盖？"}) << answer;
        // Holds in both directions: Yes must accept, and the other three answers must not.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, QString(answer) == "Yes") << answer;
        EXPECT_EQ(dialog.m_pProjectNameLineEdit->text(), "show");
    }
    QFile f(proj + "/show.xml");
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("keep")); // the dialog itself never writes over it
}

} // namespace
