// The new-project dialog, its overwrite question and the start page, on the offscreen platform:
// the typical-size menu (every entry), the results read from the fields, the overwrite asked only
// for an existing file, the refusals of what no project can be built from, and the start page's
// choices announced on the event bus after the page is hidden.
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "dialog/CCheckDialog.h"
#include "dialog/CFirstOpenDialog.h"
#include "dialog/MediaConfigDialog.h"
#include "dialog/ZvTypicalResolutions.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using zvtest::ModalAnswerer;

namespace {

// Drives the new-project form, its typical-size menu, its overwrite question and the start page
// with clicks and keys, then reads back fields, results and signals. The fixture points the
// program folder at a temporary folder, because the form takes its default project path from
// there. Windows opened by a click block it until they close, so their answers are queued
// beforehand and run in order, and their count shows how often a window opened. The start page is
// checked through the event bus, where its choices arrive as signals.
class NewProjectDialogsTest : public ::testing::Test
{
protected:
    // Has to run before a form is built, since the form reads the program folder for its default
    // path. `m_program` is a member, so its folder already exists here.
    void SetUp() override { SetExeDirectoryForTesting(m_program.Path().toStdString()); }
    // The program folder is set for the whole process, so it is set again here to keep this test's
    // folder from reaching later tests.
    void TearDown() override { SetExeDirectoryForTesting(""); }

    // Picks menu entry `index` with the keyboard, as an operator would.
    static ModalAnswerer<ZvTypicalResolutions>::Action Pick(int index)
    {
        // `index` is captured by value because the action runs later, after Pick has returned. It
        // must be a valid position in the menu, whose actions are expected in the order of
        // Entries().
        return [index](ZvTypicalResolutions* menu) {
            menu->setActiveAction(menu->actions().at(index));
            QTest::keyClick(menu, Qt::Key_Return);
        };
    }

    zvtest::TempFolder m_program{QStringLiteral("zv-newproject")};
};

// Later tests lean on these starting values: saving a new file expects 4 channels without setting
// them, and the overwrite test changes only the path and the width.
TEST_F(NewProjectDialogsTest, FormStartsWithTheUsualProject)
{
    MediaConfigDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新建项目"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.size(), QSize(528, 389));
    EXPECT_EQ(dialog.m_pstChannleList->count(), 1);
    EXPECT_EQ(dialog.m_pstChannleList->currentText(), QStringLiteral("4"));
    QStringList rates;
    for (int i = 0; i < dialog.m_pstComboFrameRate->count(); ++i)
        rates << dialog.m_pstComboFrameRate->itemText(i);
    EXPECT_EQ(rates, QStringList({"1", "4", "5", "6", "8", "10", "12", "14", "15", "20", "24", "25", "30", "40", "50",
                                  "60"}));
    EXPECT_EQ(dialog.m_pstComboFrameRate->currentText(), QStringLiteral("25"));
    // As many visible rows as there are rates, so the list opens without scrolling.
    EXPECT_EQ(dialog.m_pstComboFrameRate->maxVisibleItems(), 16);
    EXPECT_EQ(dialog.m_pstVideoWidth->text(), QStringLiteral("640"));
    EXPECT_EQ(dialog.m_pstVideoHeight->text(), QStringLiteral("360"));
    EXPECT_EQ(dialog.m_pstConfigDirectory->text(), m_program.FilePath(QStringLiteral("untitled.xml")));
    // The rate field takes digits only.
    QLineEdit* rate = dialog.m_pstComboFrameRate->lineEdit();
    rate->clear();
    // Typed key by key, because a validator filters keystrokes but not text set by code. Of "7a-"
    // only the 7 gets through.
    QTest::keyClicks(rate, QStringLiteral("7a-"));
    EXPECT_EQ(rate->text(), QStringLiteral("7"));
}

TEST_F(NewProjectDialogsTest, EveryTypicalSizeFillsTheSizeFields)
{
    const QStringList entries = ZvTypicalResolutions::Entries();
    // The loop below runs over this list, so the fixed count keeps a shortened list from passing
    // unnoticed.
    ASSERT_EQ(entries.size(), 39);
    EXPECT_EQ(entries.first(), QStringLiteral("160 x 120 (4:3)"));
    EXPECT_EQ(entries.at(35), QStringLiteral("1920 x 1080 (16:9)"));
    EXPECT_EQ(entries.last(), QStringLiteral("1242 x 2208 (iPhone6p)"));
    MediaConfigDialog dialog;
    dialog.show();
    for (int i = 0; i < entries.size(); ++i) {
        // A new answerer for each entry, made before the click because the menu holds the click
        // until it closes. A count of 1 shows that the menu really opened for this entry.
        ModalAnswerer<ZvTypicalResolutions> menu({Pick(i)});
        dialog.m_pstTypicalResolutions->click();
        ASSERT_EQ(menu.Count(), 1) << i;
        // The numbers before "x" and before " (": written by hand from the entry's text.
        const QString entry = entries.at(i);
        // Split at blanks, "160 x 120 (4:3)" gives "160", "x", "120" and "(4:3)", so parts 0 and 2
        // are the size. Parse is left out on purpose: the expected values must not come from the
        // code under test.
        const QString width = entry.section(QLatin1Char(' '), 0, 0);
        const QString height = entry.section(QLatin1Char(' '), 2, 2);
        EXPECT_EQ(dialog.m_pstVideoWidth->text(), width) << qPrintable(entry);
        EXPECT_EQ(dialog.m_pstVideoHeight->text(), height) << qPrintable(entry);
    }
    // Dismissing the menu keeps the size.
    ModalAnswerer<ZvTypicalResolutions> dismiss({[](ZvTypicalResolutions* m) { QTest::keyClick(m, Qt::Key_Escape); }});
    // 1000 differs from the 1242 of the last entry, so a menu that applied an entry on Escape
    // would show. The height is still the 2208 left by the last pass of the loop.
    dialog.m_pstVideoWidth->setText(QStringLiteral("1000"));
    dialog.m_pstTypicalResolutions->click();
    EXPECT_EQ(dismiss.Count(), 1);
    EXPECT_EQ(dialog.m_pstVideoWidth->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog.m_pstVideoHeight->text(), QStringLiteral("2208"));
}

TEST_F(NewProjectDialogsTest, SizeEntriesAreReadAsTwoNonZeroNumbers)
{
    // A default QSize is invalid and stands for "no size". A zero on either side gives it too, as
    // does a missing first or second number, while leading blanks are skipped.
    const struct { const char* text; QSize size; } cases[] = {
        {"1242 x 2208 (iPhone6p)", QSize(1242, 2208)},
        {"  640 x 360", QSize(640, 360)},
        {"0 x 360 (none)", QSize()},
        {"640 x 0", QSize()},
        {"x 360", QSize()},
        {"640", QSize()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZvTypicalResolutions::Parse(QString::fromUtf8(c.text)), c.size) << c.text;
}

TEST_F(NewProjectDialogsTest, SavingANewFileAcceptsWithTheFields)
{
    MediaConfigDialog dialog;
    dialog.m_pstVideoWidth->setText(QStringLiteral("1242"));
    dialog.m_pstVideoHeight->setText(QStringLiteral("2208"));
    // 7 is not in the list of rates, which shows that the result is read from the edited text and
    // not from a list entry.
    dialog.m_pstComboFrameRate->setEditText(QStringLiteral("7"));
    const QString path = m_program.FilePath(QStringLiteral("演播室.xml"));
    dialog.m_pstConfigDirectory->setText(path);
    // If the question did appear, this would confirm it, so the test would fail on the count
    // instead of hanging in a modal window.
    ModalAnswerer<CCheckDialog> never({[](CCheckDialog* d) { d->m_pSureButton->click(); }});
    dialog.m_pstSaveButton->click();
    // A dialog's result starts as Rejected, so Accepted can only come from the save.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(never.Count(), 0) << "no question for a file that does not exist";
    EXPECT_EQ(dialog.m_nChannelCount, 4);
    EXPECT_EQ(dialog.m_nWidth, 1242);
    EXPECT_EQ(dialog.m_nHeight, 2208);
    EXPECT_EQ(dialog.m_nFrameRate, 7);
    EXPECT_EQ(dialog.m_strProjectPath, path);
    EXPECT_FALSE(QFile::exists(path)) << "the dialog writes nothing itself";
}

TEST_F(NewProjectDialogsTest, AnExistingFileIsOverwrittenOnlyWhenConfirmed)
{
    const QString path = m_program.FilePath(QStringLiteral("old.xml"));
    QFile old(path);
    // The file has to be on disk before the save, since the question depends on its existence.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("<old/>");
    old.close();

    MediaConfigDialog dialog;
    dialog.m_pstConfigDirectory->setText(path);
    dialog.m_pstVideoWidth->setText(QStringLiteral("1280"));
    dialog.show();
    QStringList seen;
    // Only the first answer calls this, so `seen` ends up with the six texts of one question.
    auto look = [&seen](CCheckDialog* d) {
        seen << d->windowTitle() << d->label->text() << d->label_2->text() << d->label_3->text()
             << d->m_pSureButton->text() << d->m_pCancleButton->text();
    };
    // Cancel, then the window's own close: the dialog stays open with its values.
    ModalAnswerer<CCheckDialog> answers({[&](CCheckDialog* d) { look(d); d->m_pCancleButton->click(); },
                                         [](CCheckDialog* d) { d->close(); },
                                         [](CCheckDialog* d) { d->m_pSureButton->click(); }});
    dialog.m_pstSaveButton->click();
    // The click returned after a single question: a cancelled overwrite goes back to the form and
    // does not ask again by itself.
    EXPECT_EQ(answers.Count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.m_pstVideoWidth->text(), QStringLiteral("1280"));
    EXPECT_EQ(seen, QStringList({"提示", "是否覆盖已经存在的xml文件", "单击确认覆盖，则覆盖以前的文件",
                                 "单击取消覆盖，请重新命名xml文件", "确认覆盖", "取消覆盖"}));
    dialog.m_pstSaveButton->click();
    EXPECT_EQ(answers.Count(), 2);
    EXPECT_TRUE(dialog.isVisible());
    // Confirmed: accepted with the existing path; the old file is still there until the opener writes.
    dialog.m_pstSaveButton->click();
    EXPECT_EQ(answers.Count(), 3);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_strProjectPath, path);
    // The width typed before the two refused attempts is still the one delivered.
    EXPECT_EQ(dialog.m_nWidth, 1280);
}

TEST_F(NewProjectDialogsTest, WhatNoProjectCanBeBuiltFromIsRefused)
{
    // Each row spoils one field and leaves the others valid, so the message names the check that
    // refused it. 8193 is one above the largest size, and "-360" is a number but below the
    // smallest. An empty rate, a word and 0 share one message.
    const struct { const char* width; const char* height; const char* rate; const char* path; const char* message; } cases[] = {
        {"640", "360", "25", "", "配置保存路径不能为空"},
        {"640", "360", "25", "   ", "配置保存路径不能为空"},
        {"", "360", "25", "p.xml", "分辨率无效，宽和高应在1到8192之间"},
        {"640", "abc", "25", "p.xml", "分辨率无效，宽和高应在1到8192之间"},
        {"8193", "360", "25", "p.xml", "分辨率无效，宽和高应在1到8192之间"},
        {"640", "-360", "25", "p.xml", "分辨率无效，宽和高应在1到8192之间"},
        {"640", "360", "", "p.xml", "帧率不能为空"},
        {"640", "360", "fast", "p.xml", "帧率不能为空"},
        {"640", "360", "0", "p.xml", "帧率不能为空"},
    };
    for (const auto& c : cases) {
        MediaConfigDialog dialog;
        // Shown first, because a dialog that was never shown would be invisible anyway and the
        // check after the refusal would say nothing.
        dialog.show();
        dialog.m_pstVideoWidth->setText(QString::fromUtf8(c.width));
        dialog.m_pstVideoHeight->setText(QString::fromUtf8(c.height));
        // Setting the text from code passes by the digits-only filter of the field, so "fast"
        // reaches the save and has to be refused there.
        dialog.m_pstComboFrameRate->setEditText(QString::fromUtf8(c.rate));
        const QString path = QString::fromUtf8(c.path);
        // Blank paths go in as they are; joined to the folder they would turn into a path that is
        // not blank. trimmed() only decides this, so the three blanks themselves reach the field.
        dialog.m_pstConfigDirectory->setText(path.trimmed().isEmpty() ? path : m_program.FilePath(path));
        zvtest::MessageBoxAnswerer boxes;
        dialog.m_pstSaveButton->click();
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.width << " " << c.rate << " " << c.path;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(NewProjectDialogsTest, BrowsingTakesTheChosenPathAndACancelEmptiesIt)
{
    MediaConfigDialog dialog;
    dialog.show();
    const QString chosen = m_program.FilePath(QStringLiteral("chosen.xml"));
    // Two answers for two openings: the first chooses a file, the second cancels.
    ModalAnswerer<QFileDialog> files({[&chosen](QFileDialog* d) {
                                          // The dialog offers the program folder and project files.
                                          EXPECT_EQ(d->windowTitle(), QStringLiteral("保存工程"));
                                          EXPECT_EQ(d->nameFilters(), QStringList{QStringLiteral("工程文件(*.xml)")});
                                          zvtest::ChooseInFileDialog(d, chosen);
                                          // QFileDialog declares accept() as protected while
                                          // QDialog has it public. The call is virtual, so the
                                          // file dialog's own version still runs.
                                          static_cast<QDialog*>(d)->accept();
                                      },
                                      [](QFileDialog* d) { d->reject(); }});
    dialog.m_pGetPathButton_2->click();
    EXPECT_EQ(files.Count(), 1);
    EXPECT_EQ(dialog.m_pstConfigDirectory->text(), chosen);
    dialog.m_pGetPathButton_2->click();
    EXPECT_EQ(files.Count(), 2);
    // The cancelled dialog's empty path replaces the earlier choice, which is not kept.
    EXPECT_EQ(dialog.m_pstConfigDirectory->text(), QString());
    // The emptied path is refused rather than accepted as a project without a file.
    zvtest::MessageBoxAnswerer boxes;
    dialog.m_pstSaveButton->click();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("配置保存路径不能为空")});
    EXPECT_TRUE(dialog.isVisible());
}

// The start page: its buttons, and each choice announced once, after the page is hidden.
TEST_F(NewProjectDialogsTest, StartPageAnnouncesEachChoiceAfterHidingItself)
{
    {
        CFirstOpenDialog page;
        // Called directly so that the widgets can be checked without entering the page's modal
        // loop.
        page.BuildPage();
        EXPECT_TRUE(page.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(page.m_pHeading->text(), QStringLiteral("最近打开的工程："));
        EXPECT_EQ(page.m_pRecentButton, nullptr) << "no recent project, no line for it";
        EXPECT_EQ(page.findChildren<QPushButton*>().size(), 3);
        const QStringList tips = {page.m_pOpenButton->toolTip(), page.m_pNewButton->toolTip(),
                                  page.m_pExitButton->toolTip()};
        EXPECT_EQ(tips, QStringList({"打开", "新建", "退出"}));
        // Each image button takes its picture's size.
        EXPECT_EQ(page.m_pOpenButton->size(), QPixmap(QStringLiteral(":/images/open_click.png")).size());
        // A picture that failed to load has an empty size, and two empty sizes would pass the
        // comparison above.
        EXPECT_FALSE(page.m_pOpenButton->size().isEmpty());
    }
    using Signal = void (EventManager::*)();
    // Pointers to members, because every pass builds its own page and the buttons do not exist
    // until that page is built.
    const struct { const char* name; QPushButton* CFirstOpenDialog::*button; Signal signal; } choices[] = {
        {"open", &CFirstOpenDialog::m_pOpenButton, &EventManager::inputOpenFile},
        {"new", &CFirstOpenDialog::m_pNewButton, &EventManager::inputNewFile},
        {"recent", &CFirstOpenDialog::m_pRecentButton, &EventManager::inputOpenLastRecentFile},
        {"exit", &CFirstOpenDialog::m_pExitButton, &EventManager::inputCloseProject},
    };
    // The position in this array is the number a signal is recorded under: open 0, new 1, recent
    // 2, exit 3.
    const Signal all[] = {&EventManager::inputOpenFile, &EventManager::inputNewFile,
                          &EventManager::inputOpenLastRecentFile, &EventManager::inputCloseProject};
    for (const auto& choice : choices) {
        CFirstOpenDialog page;
        // Needed before the page is shown: without a recent project there is no recent button, and
        // the "recent" row would click a null pointer.
        page.SetRecentFile(QStringLiteral("/srv/工程/晚会.xml"));
        QStringList heard;
        // Starts as true, so a signal that never arrives fails the check as well.
        bool visibleAtSignal = true;
        QList<QMetaObject::Connection> links;
        // All four signals are listened to, not just the expected one, so an extra or wrong
        // announcement shows up in `heard`. `s` is captured by value because it changes with each
        // pass.
        for (Signal s : all)
            links << QObject::connect(EventManager::instance(), s, [&, s] {
                heard << QString::number(int(std::find(std::begin(all), std::end(all), s) - std::begin(all)));
                visibleAtSignal = page.isVisible();
            });
        ModalAnswerer<CFirstOpenDialog> click({[&choice](CFirstOpenDialog* p) {
            if (choice.button == &CFirstOpenDialog::m_pRecentButton) {
                EXPECT_EQ(p->m_pRecentButton->text(), QStringLiteral("/srv/工程/晚会.xml"));
                EXPECT_EQ(p->m_pRecentButton->toolTip(), QStringLiteral("单击打开工程"));
            }
            (p->*choice.button)->click();
        }});
        // Returns once the page is closed. The signal must have arrived by then, as the links are
        // dropped right after.
        page.ShowStartPage();
        // The handlers refer to locals of this pass, while the event bus lives on. Left connected,
        // the next pass would write into variables that are gone.
        for (const auto& link : links)
            QObject::disconnect(link);
        EXPECT_EQ(click.Count(), 1) << choice.name;
        const int expected = int(std::find(std::begin(all), std::end(all), choice.signal) - std::begin(all));
        // Comparing the whole list checks the signal and its number at once: for "recent" it has
        // to be exactly one "2".
        EXPECT_EQ(heard, QStringList{QString::number(expected)}) << choice.name;
        EXPECT_FALSE(visibleAtSignal) << choice.name;
        EXPECT_FALSE(page.isVisible());
        // The choice travels by signal only; the page's result is Rejected for each button, so
        // callers cannot tell the choices apart by it.
        EXPECT_EQ(page.result(), QDialog::Rejected) << choice.name;
    }
}

} // namespace
