// The global project model: keyboard settings and recent files in "config.ini", display views,
// encoder configurations and the new/open/save uses of the main window.
#include "tests/core/ProjectFixtures.h"
#include "tests/support/TempFolder.h"

#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <gtest/gtest.h>

namespace {

// Points the program folder (and so "config.ini") at a fresh temporary folder.
class ProjectModel : public ::testing::Test {
protected:
    // The folder is set through a free function and so outlives the fixture object. It has to be
    // in place before a test builds a model, and TearDown sets it again so that later tests do not
    // inherit this temporary path.
    void SetUp() override { SetExeDirectoryForTesting(m_dir.Path().toStdString()); }
    void TearDown() override { SetExeDirectoryForTesting(std::string()); }

    QString Ini() const { return m_dir.FilePath("config.ini"); }
    // Makes a real file, because the recent list drops paths that do not exist. The content "x" is
    // no project; the recent-file tests need the file to exist, not to load.
    QString Existing(const QString& name) const
    {
        const QString path = m_dir.FilePath(name);
        zvtest::WriteTextFile(path, "x");
        return path;
    }

    zvtest::TempFolder m_dir;
};

}  // namespace

TEST_F(ProjectModel, KeyboardLightingComesFromConfigIni)
{
    {
        // The scope destroys this model before the file is checked, so the next model has to find
        // the values in config.ini.
        ZvProjectModel fresh;
        EXPECT_FALSE(fresh.GetKeyboardBackground());
        EXPECT_EQ(fresh.GetKeyboardLuminosity(), 0);
        fresh.SetKeyboardBackground(true);
        fresh.SetKeyboardLuminosity(70);
        EXPECT_TRUE(fresh.GetKeyboardBackground());
    }
    EXPECT_EQ(ZvProjectModel::ConfigIniPath(), Ini());
    EXPECT_EQ(ReadIniValue(Ini(), "config", "Keyboard_Background"), QStringLiteral("1"));
    EXPECT_EQ(ReadIniValue(Ini(), "config", "Keyboard_Luminosity"), QStringLiteral("70"));

    ZvProjectModel next;
    EXPECT_TRUE(next.GetKeyboardBackground());
    EXPECT_EQ(next.GetKeyboardLuminosity(), 70);
    next.SetKeyboardBackground(false);
    // `next` is still alive here, so the setter itself has written the value, not the destructor.
    EXPECT_EQ(ReadIniValue(Ini(), "config", "Keyboard_Background"), QStringLiteral("0"));

    // These edits bypass the model and are read by a newly built one. "7" reads as on although the
    // setter writes "1", and text that is no number reads as luminosity 0.
    WriteIniValue(Ini(), "config", "Keyboard_Background", "7");
    WriteIniValue(Ini(), "config", "Keyboard_Luminosity", "bright");
    ZvProjectModel odd;
    EXPECT_TRUE(odd.GetKeyboardBackground());
    EXPECT_EQ(odd.GetKeyboardLuminosity(), 0);
}

TEST_F(ProjectModel, RecentFilesDropMissingEntriesAndRewriteTheKeys)
{
    const QString first = Existing("first.xml");
    const QString third = Existing("第三.xml");
    // The keys count from 1. file2 names a file that is never created, so it is the entry to be
    // dropped.
    WriteIniValue(Ini(), "RecentFile", "RecentOpenCount", "3");
    WriteIniValue(Ini(), "RecentFile", "file1", first);
    WriteIniValue(Ini(), "RecentFile", "file2", m_dir.FilePath("gone.xml"));
    WriteIniValue(Ini(), "RecentFile", "file3", third);

    ZvProjectModel model;
    // The return value is the stored count, missing entries included: 3 here, while the list holds
    // 2.
    EXPECT_EQ(model.LoadRecentFiles(Ini()), 3);
    EXPECT_EQ(model.GetRecentFiles(Ini()), (QStringList{first, third}));
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "RecentOpenCount"), QStringLiteral("2"));
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "file1"), first);
    // The remaining entries close the gap: the path from file3 moves to file2, and file3 then
    // reads as empty. A null and an empty QString compare equal, so this does not tell an emptied
    // key from a removed one.
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "file2"), third);
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "file3"), QString());

    // An empty entry counts as missing.
    WriteIniValue(Ini(), "RecentFile", "RecentOpenCount", "3");
    // Raising the count to 3 again brings the now empty file3 back into range. It is dropped like
    // a missing file and the count returns to 2.
    EXPECT_EQ(model.LoadRecentFiles(Ini()), 3);
    EXPECT_EQ(model.GetRecentFiles(Ini()), (QStringList{first, third}));
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "RecentOpenCount"), QStringLiteral("2"));
}

TEST_F(ProjectModel, RecentFilesWithoutACountStayEmptyAndWriteNothing)
{
    ZvProjectModel model;
    EXPECT_EQ(model.LoadRecentFiles(Ini()), 0);
    EXPECT_TRUE(model.GetRecentFiles(Ini()).isEmpty());
    EXPECT_FALSE(QFile::exists(Ini()));

    // A count that is no number is taken as 0, so file1 is ignored although its file exists.
    // Nothing is rewritten either: the text "many" stays in the file.
    WriteIniValue(Ini(), "RecentFile", "RecentOpenCount", "many");
    WriteIniValue(Ini(), "RecentFile", "file1", Existing("a.xml"));
    EXPECT_EQ(model.LoadRecentFiles(Ini()), 0);
    EXPECT_TRUE(model.GetRecentFiles(Ini()).isEmpty());
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "RecentOpenCount"), QStringLiteral("many"));
}

TEST_F(ProjectModel, RecentListEditedInPlaceIsSaved)
{
    const QString a = Existing("a.xml");
    const QString b = Existing("b.xml");
    ZvProjectModel model;
    // This has to be a reference: the edits go into the model's own list, which SaveRecentFiles
    // then writes. A plain QStringList would be a copy and its changes would not be saved.
    QStringList& recent = model.GetRecentFiles(Ini());
    recent.prepend(a);
    recent.prepend(b);
    model.SaveRecentFiles(Ini());

    ZvProjectModel other;
    EXPECT_EQ(other.GetRecentFiles(Ini()), (QStringList{b, a}));

    // Shortening keeps the keys beyond the new length.
    recent.removeLast();
    // Saving writes the new count but leaves file2 as it was, unlike the removal of missing
    // entries, which empties the key left over. The count therefore decides how many keys are
    // valid.
    model.SaveRecentFiles(Ini());
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "RecentOpenCount"), QStringLiteral("1"));
    EXPECT_EQ(ReadIniValue(Ini(), "RecentFile", "file2"), a);
    // `other` had already returned two entries, so getting one now shows that the call reads the
    // file again instead of reusing its earlier list.
    EXPECT_EQ(other.GetRecentFiles(Ini()), QStringList{b});
}

TEST_F(ProjectModel, DisplayViewsAreCopiedInOrder)
{
    ZvProjectModel model;
    // Starts with three elements to show that the output is replaced, not appended to, even when
    // the model has no views.
    std::deque<ZvDisplayView> out(3);
    model.GetDisplayViews(out);
    EXPECT_TRUE(out.empty());

    ZvDisplayView pgm{QStringLiteral("PGM"), 0, 960, 540, 0, 0, 0, 1920, 1080};
    ZvDisplayView ch2{QStringLiteral("2"), 2, 960, 540, 960, 0, 0, 1920, 1080};
    // A null pointer is skipped and leaves no gap: three pointers give two views, and ch2 lands at
    // index 1.
    model.SetDisplayViews({&pgm, nullptr, &ch2});
    pgm.Channel = 9;  // the model holds copies
    out.resize(5);
    model.GetDisplayViews(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Text, QStringLiteral("PGM"));
    EXPECT_EQ(out[0].Channel, 0);
    EXPECT_EQ(out[1].Channel, 2);
    EXPECT_EQ(out[1].X, 960);
    EXPECT_EQ(out[1].ScreenHeight, 1080);

    model.SetDisplayViews({});
    model.GetDisplayViews(out);
    EXPECT_TRUE(out.empty());
}

TEST_F(ProjectModel, EncoderConfigurationsAreCopiedWhole)
{
    ZvProjectModel model;
    std::vector<ZvEncoderConfig> configs(2);
    configs[0].recordSetting.codername = QStringLiteral("1");
    configs[0].recordSetting.target = QStringLiteral("/mp4/main");
    configs[1].pushSetting.target = QStringLiteral("rtmp://127.0.0.1/live/stream");
    configs[1].bSettingChosen = true;

    // The caller takes this mutex around the accessors; here one lock covers both the set and the
    // get.
    QMutexLocker lock(&model.EncoderConfigMutex());
    model.SetEncoderConfigs(configs);
    std::vector<ZvEncoderConfig> out(5);
    // A leftover target in a list that is too long: the copy must overwrite element 0 and drop the
    // three surplus elements.
    out[0].recordSetting.target = QStringLiteral("/stale");
    model.GetEncoderConfigs(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].recordSetting.codername, QStringLiteral("1"));
    EXPECT_EQ(out[0].recordSetting.target, QStringLiteral("/mp4/main"));
    EXPECT_EQ(out[1].pushSetting.target, QStringLiteral("rtmp://127.0.0.1/live/stream"));
    EXPECT_TRUE(out[1].bSettingChosen);
}

// The main window's new-project road: set up, copy in, save, load the model back from the file.
TEST_F(ProjectModel, NewProjectIsSavedAndLoadedBack)
{
    ZvProjectModel model;
    ZvProjectModel::SetInstance(&model);
    const QString path = m_dir.FilePath("project/untitled.xml");
    // The folder is made first because SaveProject fails when it is missing, as the last test
    // shows. 0 means success.
    ASSERT_EQ(EnsureDirectory(QFileInfo(path).path().toUtf8().constData()), 0);

    ZvProjectData fresh;
    fresh.InitNewProject(4, 2, 1280, 720, 25);
    {
        QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
        // The cast assigns the base part alone, so the model's own members, outside ZvProjectData,
        // keep their values.
        static_cast<ZvProjectData&>(model) = fresh;
    }
    ZvProjectData copy;
    {
        QMutexLocker lock(&model.ProjectMutex());
        // Copies the project part out under the lock, so that the slower file write below runs on
        // a private copy without holding the mutex.
        copy = model;
    }
    ASSERT_TRUE(copy.SaveProject(path));
    {
        QMutexLocker lock(&model.ProjectMutex());
        // Loading changes the shared model in place, so the lock is held for the whole call.
        ASSERT_TRUE(model.LoadProject(path));
    }
    EXPECT_EQ(model.GetProjectPath(), path);
    EXPECT_EQ(model.GetChannels().size(), 4);
    EXPECT_EQ(model.GetEncoderSettings().size(), 2);
    EXPECT_EQ(model.GetEncoderSettings()[0].showname, QStringLiteral("编码器1"));
    EXPECT_EQ(model.GetEncoderSettings()[1].showname, QStringLiteral("编码器2"));
    EXPECT_EQ(model.GetWorkingEncoderConfigs().size(), 2u);
    // The defaults are in the working list only: the project asks to be saved.
    EXPECT_EQ(model.ModifiedGroups(), ZvGroupEncoders);

    // Saved again and reopened, the encoders are part of the file.
    ZvProjectData again = model;
    ASSERT_TRUE(again.SaveProject(path));
    ZvProjectData reopened;
    ASSERT_TRUE(reopened.LoadProject(path));
    // The loaded list, unlike the working list, reflects the file. With both encoders stored
    // there, no defaults have to be added, and the project opens unmodified.
    EXPECT_EQ(reopened.GetLoadedEncoderSettings().size(), 2);
    EXPECT_FALSE(reopened.IsModified());
    // The registered model is a local variable, so it is unregistered before it is destroyed.
    ZvProjectModel::SetInstance(nullptr);
}

TEST_F(ProjectModel, NewProjectWhoseSaveFailsStaysAsSetUp)
{
    ZvProjectModel model;
    ZvProjectData fresh;
    fresh.InitNewProject(4, 2, 1280, 720, 25);
    static_cast<ZvProjectData&>(model) = fresh;

    const QString path = m_dir.FilePath("missing-folder/new.xml");
    ZvProjectData copy = model;
    EXPECT_FALSE(copy.SaveProject(path));
    // The failed save left no file, so this load fails too. It must not disturb the model: the
    // four channels stay and no path is recorded.
    EXPECT_FALSE(model.LoadProject(path));
    EXPECT_TRUE(model.IsValid());
    EXPECT_EQ(model.GetChannels().size(), 4);
    EXPECT_TRUE(model.GetProjectPath().isEmpty());
    // InitNewProject was asked for two encoders, yet the working list is still empty. In the test
    // above the two defaults are there after a successful load.
    EXPECT_TRUE(model.GetEncoderSettings().isEmpty());
}
