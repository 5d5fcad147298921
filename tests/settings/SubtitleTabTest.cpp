// The subtitle page: subtitles typed, imported from files in the encodings operators meet
// (byte-order marks, GB18030 without one), edited, deleted and cleared; the records sent to the
// programme and preview buses, with the text placed by the page's position table in the
// project's picture; and the keys it handles itself.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "settings/ZVSubtitleTabChildWidget.h"
#include "tests/support/EventCatch.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <memory>

using InputEvents::CLoaclCGInfo;

namespace {

QByteArray Encode(const char* codec, const QString& text)
{
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

class SubtitleTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The instance in place before the test is kept so that TearDown can put it back. The
        // test's own model is filled first, then published, then the page is built, because the
        // page is expected to send with this style without being given one.
        m_previous = ZvProjectModel::Instance();
        {
            // The inner block frees the project mutex before the model is published and the page
            // is built, so code run from there can take it.
            QMutexLocker lock(&m_model.ProjectMutex());
            m_model.GetMedia().SetWidth(1920);
            m_model.GetMedia().SetHeight(1080);
            // The style is changed in a local copy, which reaches the project through SetSubtitle
            // at the end of the block.
            ZvSubtitleConfig style = m_model.GetSurface().GetSubtitle();
            style.SetFontName(QStringLiteral("宋体"));
            style.SetSize(24);
            style.SetColor(QStringLiteral("#ffff00"));
            style.SetBold(false);
            style.MoveSpeed = 12;
            m_model.GetSurface().SetSubtitle(style);
        }
        ZvProjectModel::SetInstance(&m_model);
        m_tab = std::make_unique<ZVSubtitleTabChildWidget>();
        m_tab->show();
    }
    void TearDown() override
    {
        // The page goes while its model is still the current instance. The old instance must be
        // back before the fixture dies, or the global pointer would be left pointing at the
        // destroyed m_model.
        m_tab.reset();
        ZvProjectModel::SetInstance(m_previous);
    }
    QStringList Entries() const
    {
        // Blank entries are kept as empty strings, so a lost blank line shows up as a shorter
        // list.
        QStringList texts;
        for (int i = 0; i < m_tab->subtitleListWidget->count(); ++i)
            texts << m_tab->subtitleListWidget->item(i)->text();
        return texts;
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.FilePath(name);
        QFile file(path);
        // An EXPECT and not an ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a QString. The file is closed when it leaves scope,
        // so the bytes are on disk before the caller uses the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    void Add(const QString& text)
    {
        // Goes through the field and the button as an operator would. An empty text brings up a
        // message box, so a test that adds one needs an answerer in place first.
        m_tab->subtitleInputLineEdit->setText(text);
        m_tab->addSubtitlePushButton->click();
    }
    void Select(int row) { m_tab->subtitleListWidget->setCurrentRow(row); }
    // The size the page measures the text with: the text and one space, in the style's font.
    static QSize Measured(const QString& text, const QString& family, int points, bool bold)
    {
        QFont font(family, points);
        // The numbers are the bold and the normal font weight; they have to agree with the page's,
        // as bold text is usually wider and the expected positions hang on the width.
        font.setWeight(bold ? 75 : 50);
        const QFontMetrics m(font);
        // The trailing space is part of the width, so right-aligned text ends one space short of
        // the picture's edge.
        return QSize(m.horizontalAdvance(text + QLatin1Char(' ')), m.height());
    }

    // Declared before m_tab, so the model would outlive the page even without the reset in
    // TearDown.
    ZvProjectModel m_model;
    ZvProjectModel* m_previous = nullptr;
    std::unique_ptr<ZVSubtitleTabChildWidget> m_tab;
    zvtest::TempFolder m_files{QStringLiteral("zv-subtitles")};
    // Starts catching when the fixture is constructed, before SetUp builds the page. The tests
    // count from 0 and so also rely on the page sending nothing while it is built.
    zvtest::EventCatch<CLoaclCGInfo> m_sent{&EventManager::InputLocalCGInfo};
};

TEST_F(SubtitleTabTest, FilesAreReadInTheirEncodingLineByLine)
{
    const QString chinese = QStringLiteral("今晚八点整\n欢迎收看\n");
    // The UTF-32LE mark begins with the same two bytes as the UTF-16LE one, so the longer mark has
    // to be recognised first. Its length of 4 is given because the zero bytes would otherwise end
    // the string. Without a mark, both UTF-8 and GB18030 must come out right. A line end closes a
    // line and does not open another: "a\n\n" gives "a" and an empty entry, "a\r\nb" gives two
    // entries, and an empty file gives none.
    const struct { const char* name; QByteArray bytes; QStringList lines; } files[] = {
        {"utf8-bom.txt", QByteArray("\xEF\xBB\xBF") + chinese.toUtf8(), {"今晚八点整", "欢迎收看"}},
        {"utf8.txt", chinese.toUtf8(), {"今晚八点整", "欢迎收看"}},
        {"utf16le-bom.txt", QByteArray("\xFF\xFE") + Encode("UTF-16LE", chinese), {"今晚八点整", "欢迎收看"}},
        {"utf16be-bom.txt", QByteArray("\xFE\xFF") + Encode("UTF-16BE", chinese), {"今晚八点整", "欢迎收看"}},
        {"utf32le-bom.txt", QByteArray("\xFF\xFE\x00\x00", 4) + Encode("UTF-32LE", chinese), {"今晚八点整", "欢迎收看"}},
        {"gb18030.txt", Encode("GB18030", QStringLiteral("中文字幕\r\n第二行\r\n")), {"中文字幕", "第二行"}},
        // Five lines, the last one ended, a blank one in the middle: five entries.
        {"five.txt", "one\ntwo\n\nfour\nfive\n", {"one", "two", "", "four", "five"}},
        {"unended.txt", "a\r\nb", {"a", "b"}},
        {"blank-last.txt", "a\n\n", {"a", ""}},
        {"spaces.txt", "   \n", {"   "}},
        {"empty.txt", "", {}},
    };
    for (const auto& f : files) {
        // Imports append, so the entries of the file before have to go first.
        m_tab->ClearList();
        ASSERT_TRUE(m_tab->ImportFile(WriteFile(QString::fromLatin1(f.name), f.bytes))) << f.name;
        EXPECT_EQ(Entries(), f.lines) << f.name;
    }
    // An import adds after what is there; imported entries can be edited in place.
    Add(QStringLiteral("typed"));
    m_tab->ImportFile(WriteFile(QStringLiteral("more.txt"), "x\ny\n"));
    EXPECT_EQ(Entries(), QStringList({"typed", "x", "y"}));
    // A typed entry becomes editable through the edit button, whereas an imported one is editable
    // from the start.
    EXPECT_FALSE(m_tab->subtitleListWidget->item(0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(m_tab->subtitleListWidget->item(2)->flags() & Qt::ItemIsEditable);
    // A file that cannot be read changes nothing.
    EXPECT_FALSE(m_tab->ImportFile(m_files.FilePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(Entries(), QStringList({"typed", "x", "y"}));
}

TEST_F(SubtitleTabTest, TheImportButtonOpensTheFileDialogForTextFiles)
{
    const QString path = WriteFile(QStringLiteral("list.txt"), Encode("GB18030", QStringLiteral("新闻联播\n")));
    // The answers are used in order, one for each dialog: the first picks the file and accepts,
    // the second cancels. They have to be set up before the clicks, because a modal dialog holds
    // up the click until it is closed.
    zvtest::ModalAnswerer<QFileDialog> files({[&path](QFileDialog* d) {
                                                  EXPECT_EQ(d->windowTitle(), QStringLiteral("打开字幕文件"));
                                                  EXPECT_EQ(d->nameFilters(), QStringList{"字幕文件(*.txt)"});
                                                  zvtest::ChooseInFileDialog(d, path);
                                                  // accept() is protected in QFileDialog but public in
                                                  // QDialog, hence the cast. The call is virtual, so
                                                  // the file dialog's own version still runs.
                                                  static_cast<QDialog*>(d)->accept();
                                              },
                                              [](QFileDialog* d) { d->reject(); }});
    m_tab->openSubtitleFilePushButton->click();
    m_tab->openSubtitleFilePushButton->click();
    EXPECT_EQ(files.Count(), 2);
    // One entry after two dialogs shows that the cancelled one added nothing.
    EXPECT_EQ(Entries(), QStringList{"新闻联播"});
}

TEST_F(SubtitleTabTest, TypingEditingDeletingAndClearing)
{
    // Answers in the order the boxes appear: adding an empty text, editing and deleting with
    // nothing selected, then the two clear questions. An extra or missing box would shift the
    // answers and show in the list of texts at the end.
    zvtest::MessageBoxAnswerer boxes({"Ok", "Ok", "Ok", "No", "Yes"});
    m_tab->addSubtitlePushButton->click();  // nothing typed
    Add(QStringLiteral("   "));
    Add(QStringLiteral("第二条"));
    EXPECT_EQ(Entries(), QStringList({"   ", "第二条"}));
    EXPECT_TRUE(m_tab->subtitleInputLineEdit->text().isEmpty());
    // Return in the input field adds too; the keypad's Enter does not.
    m_tab->subtitleInputLineEdit->setText(QStringLiteral("回车"));
    // The modifier is what marks the key as the keypad's. The text stays in the field, so the
    // Return that follows adds the same text.
    QTest::keyClick(m_tab->subtitleInputLineEdit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Entries().size(), 2);
    QTest::keyClick(m_tab->subtitleInputLineEdit, Qt::Key_Return);
    EXPECT_EQ(Entries(), QStringList({"   ", "第二条", "回车"}));

    // With no current row both buttons have nothing to work on, and each has to complain with its
    // own text.
    m_tab->subtitleListWidget->setCurrentRow(-1);
    m_tab->editSubtitlePushButton->click();
    m_tab->deleteSubtitlePushButton->click();
    Select(1);
    m_tab->editSubtitlePushButton->click();
    EXPECT_TRUE(m_tab->subtitleListWidget->item(1)->flags() & Qt::ItemIsEditable);
    // While an item is being edited, the list's viewport holds a line edit as its child; exactly
    // one means that just the chosen row was opened.
    const QList<QLineEdit*> editors = m_tab->subtitleListWidget->viewport()->findChildren<QLineEdit*>();
    ASSERT_EQ(editors.size(), 1) << "the in-place editor is open";
    EXPECT_EQ(editors.first()->text(), QStringLiteral("第二条"));
    // Deletes the row while its editor is still open, so the page has to cope with an item that
    // goes away in the middle of an edit.
    m_tab->deleteSubtitlePushButton->click();
    EXPECT_EQ(Entries(), QStringList({"   ", "回车"}));
    m_tab->cleanSubtitlePushButton->click();  // No
    EXPECT_EQ(Entries().size(), 2);
    m_tab->cleanSubtitlePushButton->click();  // Yes
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_EQ(boxes.Texts(), QStringList({"请输入字幕", "请选择要编辑的字幕", "请选择要删除的字幕",
                                          "将清空所有字幕，是否清空？", "将清空所有字幕，是否清空？"}));
    EXPECT_EQ(m_sent.count(), 0) << "none of this goes on air";
}

TEST_F(SubtitleTabTest, SendsCarryTheTextTheStyleAndTheBus)
{
    zvtest::MessageBoxAnswerer boxes;
    // Removal before anything was sent: the bus's subtitle goes, with an empty text.
    m_tab->m_pbPGMDel->click();
    // The counts are checked with ASSERT before a record is read by its index.
    ASSERT_EQ(m_sent.count(), 1);
    EXPECT_EQ(m_sent.at(0).nCGType, 1);
    EXPECT_TRUE(m_sent.at(0).bPGM);
    EXPECT_FALSE(m_sent.at(0).bShow);
    EXPECT_TRUE(m_sent.at(0).strText.isEmpty());

    // With no row selected, a send puts up a box and adds no record: the next record caught is
    // number 1, from the preview send.
    m_tab->m_pbPGMSend->click();  // nothing selected
    EXPECT_EQ(boxes.Texts(), QStringList{"没有选中字幕！"});
    Add(QStringLiteral("   "));
    Add(QStringLiteral("直播字幕"));
    Select(0);
    m_tab->m_pbPVMSend->click();
    ASSERT_EQ(m_sent.count(), 2);
    const CLoaclCGInfo spaces = m_sent.at(1);
    EXPECT_FALSE(spaces.bPGM);
    EXPECT_TRUE(spaces.bShow);
    EXPECT_EQ(spaces.strText, QStringLiteral("   "));
    // The project's style.
    EXPECT_EQ(spaces.strFontName, QStringLiteral("宋体"));
    // No style was applied to the page in this test, so these values can come just from the
    // project that SetUp filled.
    EXPECT_EQ(spaces.nFontSize, 24);
    EXPECT_EQ(spaces.strFontColor, QStringLiteral("#ffff00"));
    EXPECT_FALSE(spaces.bBold);

    Select(1);
    m_tab->m_pbPGMSend->click();
    ASSERT_EQ(m_sent.count(), 3);
    EXPECT_TRUE(m_sent.at(2).bPGM);
    EXPECT_EQ(m_sent.at(2).strText, QStringLiteral("直播字幕"));
    // The preview bus was last sent the three spaces, yet the removal carries the text sent to the
    // programme. The page keeps one last record for both buses and changes the bus and the show
    // flag in it.
    m_tab->m_pbPVMDel->click();
    ASSERT_EQ(m_sent.count(), 4);
    EXPECT_FALSE(m_sent.at(3).bPGM);
    EXPECT_FALSE(m_sent.at(3).bShow);
    EXPECT_EQ(m_sent.at(3).strText, QStringLiteral("直播字幕")) << "the last record goes out";

    // An entry edited to empty is not sent and not complained about.
    m_tab->subtitleListWidget->item(1)->setText(QString());
    // Row 1 is still selected but empty, so neither the record count nor the number of boxes may
    // move.
    m_tab->m_pbPGMSend->click();
    EXPECT_EQ(m_sent.count(), 4);
    EXPECT_EQ(boxes.Texts().size(), 1);

    // A list emptied by a new project sends nothing.
    m_tab->ClearList();
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_EQ(m_sent.count(), 4);
}

TEST_F(SubtitleTabTest, TheTextIsPlacedByThePositionTable)
{
    const QString text = QStringLiteral("直播字幕 Live");
    Add(text);
    Select(0);
    // The picture size SetUp gave the project; the expected positions are worked out from it.
    const int W = 1920;
    const int H = 1080;
    // Alignments 0 to 5 pick a fixed place and -1 a moving text, whose direction comes from the
    // sign of the speed. An alignment outside the table, here 9, is placed like 0.
    const struct { int alignment; double speed; bool bold; int size; const char* where; } cases[] = {
        {0, 0, true, 30, "bottom left"},  {1, 0, true, 30, "bottom centre"}, {2, 0, false, 18, "bottom right"},
        {3, 0, true, 30, "top left"},     {4, 0, true, 30, "top centre"},    {5, 0, true, 40, "top right"},
        {9, 0, true, 30, "unknown: bottom left"},
        {-1, 12.9, true, 30, "moving leftwards"}, {-1, -7.5, true, 30, "moving rightwards"},
        {-1, 0, true, 30, "moving, zero: rightwards"},
    };
    for (const auto& c : cases) {
        ZVSubtitleTabChildWidget::Style style;
        style.color = QStringLiteral("#00ff00");
        style.fontName = QStringLiteral("宋体");
        style.bold = c.bold;
        style.fontSize = c.size;
        style.loopIndex = 3;
        style.alignment = c.alignment;
        style.moveSpeed = c.speed;
        // The style goes in before the send and the record is read after it, so the record
        // compared is the one made with this case's style.
        m_tab->ApplyStyle(style);
        m_tab->m_pbPGMSend->click();
        const CLoaclCGInfo r = m_tab->Record();
        const QSize s = Measured(text, style.fontName, c.size, c.bold);
        const int w = s.width();
        const int h = s.height();
        EXPECT_EQ(QSize(r.nWidth, r.nHeight), s) << c.where;
        // Ten pixels are left free above or below. For a text 400 wide and 40 high in 1920 x 1080,
        // the bottom row lies at y = 1030 and x is 0, 760 or 1520 for left, centre and right.
        const QPoint expected[] = {{0, H - h - 10}, {(W - w) / 2, H - h - 10}, {W - w, H - h - 10},
                                   {0, 10},         {(W - w) / 2, 10},         {W - w, 10}};
        if (c.alignment == -1) {
            // A moving text starts and ends fully outside the picture. With a width of 400,
            // leftwards runs from x = 1920 to -400 and rightwards from -400 to 1920. A speed of 0
            // is not greater than 0 and so counts as rightwards.
            const bool leftwards = c.speed > 0;
            EXPECT_EQ(r.ptPos, QPoint(leftwards ? W : -w, H - h - 10)) << c.where;
            EXPECT_EQ(r.ptEndPos, QPoint(leftwards ? -w : W, H - h - 10)) << c.where;
        } else {
            const int row = c.alignment >= 0 && c.alignment <= 5 ? c.alignment : 0;
            EXPECT_EQ(r.ptPos, expected[row]) << c.where;
        }
        // The record keeps the alignment as it was given, so 9 stays 9 although the text is placed
        // as for 0.
        EXPECT_EQ(r.nAlignment, c.alignment) << c.where;
        // The cast cuts towards zero and keeps the sign; a page that rounded to the nearest number
        // would send 13 for 12.9 and fail here.
        EXPECT_EQ(r.nDuration, int(c.speed)) << c.where;  // 12.9 -> 12, -7.5 -> -7
        EXPECT_EQ(r.nRepeat, 3);
        EXPECT_EQ(r.strFontColor, QStringLiteral("#00ff00"));
    }
}

TEST_F(SubtitleTabTest, KeypadOneSendsToTheProgrammeOnlyWithShortcutsOn)
{
    // A configuration may already exist in the process and is then used; otherwise the test makes
    // one and holds it in own until the end.
    ZvMainConfiguration* config = main_configuration();
    std::unique_ptr<ZvMainConfiguration> own;
    if (!config) {
        own = std::make_unique<ZvMainConfiguration>();
        config = own.get();
    }
    Add(QStringLiteral("快捷键"));
    Select(0);
    // The setting changes after the page was built, so the page has to look it up when the key
    // arrives and not remember it from its construction.
    config->SetShortcutEnabled(false);
    QTest::keyClick(m_tab->subtitleListWidget, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(m_sent.count(), 0);
    config->SetShortcutEnabled(true);
    // Both keys carry the same key code, Key_1, and differ just in the keypad modifier, so the
    // page has to check the modifier too.
    QTest::keyClick(m_tab->subtitleListWidget, Qt::Key_1);  // the main keyboard's 1
    EXPECT_EQ(m_sent.count(), 0);
    QTest::keyClick(m_tab->subtitleListWidget, Qt::Key_1, Qt::KeypadModifier);
    ASSERT_EQ(m_sent.count(), 1);
    EXPECT_TRUE(m_sent.at(0).bPGM);
    EXPECT_EQ(m_sent.at(0).strText, QStringLiteral("快捷键"));
    // The configuration may be shared with other tests, so the shortcuts are switched off again.
    config->SetShortcutEnabled(false);
}

} // namespace
