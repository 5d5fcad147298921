// The data-source ticker: rows one per tick in every order and loop setting,
// ranges over a data table of the CG store, the placeholder, scrolling, stop,
// and the rows its JSON writes.
#include "cg/ZVCG.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVXData.h"
#include "tests/support/CgTestEnvironment.h"
#include "ui/cg/ZVXDataWindow.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Steps a data-source ticker by calling timerEvent by hand and compares its text, alignment,
// picture or JSON after each step. Rows reach the ticker directly through SetContentList or from a
// table named in SetDataSource, which MakeTable must first register in the global CG store. The
// store is shared by the tests, so the fixture resets it beforehand and afterwards removes the
// table it added.
class TickerLayerTest : public ::testing::Test {
protected:
    void SetUp() override { zvtest::ResetCgStore(); }
    void TearDown() override
    {
        // Tests that never call MakeTable have no table, so the pointer is still null here.
        if (m_source)
            ZVCGGlobalSetting::GetInstance()->RemoveDataSource(m_source->id);
    }

    // A data table "scores" with the column "name" holding `values`.
    void MakeTable(const QStringList& values)
    {
        // The store hands back the registered table, which is then filled in place. Call this once
        // per test: a second call would overwrite the pointer, and TearDown would remove only the
        // later table.
        m_source = ZVCGGlobalSetting::GetInstance()->AddDataSource("scores", "scores.csv");
        m_source->columnNames = QStringList{"id", "name"};
        // Cells are keyed by column index, 0 for "id" and 1 for "name". The ids count from 0 while
        // range positions count from 1, so "r3" has id 2 and position 3.
        for (int i = 0; i < values.size(); ++i)
            m_source->rows.append(QMap<int, QString>{{0, QString::number(i)}, {1, values[i]}});
    }

    // The text after the start and after each of `periods` timer periods.
    static QStringList Run(ZVXData& ticker, int periods)
    {
        ticker.slotStartTimer(true, 1000);
        // Read before the first tick, so the list has periods + 1 entries and Run(ticker, 0)
        // returns just the starting text.
        QStringList texts{ticker.GetText()};
        for (int i = 0; i < periods; ++i) {
            ticker.timerEvent();
            texts << ticker.GetText();
        }
        // Stopping puts the format back as the text, so every text has to be collected before
        // this.
        ticker.slotStartTimer(false, 0);
        return texts;
    }

    ZVCGDataSource* m_source = nullptr;
};

} // namespace

TEST_F(TickerLayerTest, RowsOnePerTickInEveryOrder)
{
    struct Case {
        bool ascending;
        bool loop;
        QStringList expected;
    };
    // Two rows and three ticks go one step past the end: without a loop the last row shown stays,
    // with one the order starts over.
    const Case cases[] = {
        {true, false, {"<A>", "<B>", "<B>", "<B>"}},
        {true, true, {"<A>", "<B>", "<A>", "<B>"}},
        {false, false, {"<B>", "<A>", "<A>", "<A>"}},
        {false, true, {"<B>", "<A>", "<B>", "<A>"}},
    };
    for (const Case& c : cases) {
        ZVXData ticker(1);
        ticker.SetFormat("<##数据源##>");
        ticker.SetContentList({"A", "B"});
        ticker.SetAscending(c.ascending);
        ticker.SetLoop(c.loop);
        EXPECT_EQ(Run(ticker, 3), c.expected) << c.ascending << c.loop;
        EXPECT_EQ(ticker.GetText(), "<##数据源##>"); // stopped: the format again
    }
}

TEST_F(TickerLayerTest, RangeOverTheDataTable)
{
    MakeTable({"r1", "r2", "r3", "r4", "r5"});
    ZVXData ticker(1);
    ticker.SetDataSource("scores", "name");
    EXPECT_EQ(ticker.GetFormat(), "##name##");
    ticker.SetUseRange(true);
    // A begin above the end means descending: 3 to 1 shows r3, r2, r1 and then holds r1. The
    // content list itself stays in table order; only the direction flag changes.
    ticker.SetRangeBegin(3);
    ticker.SetRangeEnd(1);
    EXPECT_EQ(Run(ticker, 3), (QStringList{"r3", "r2", "r1", "r1"}));
    EXPECT_EQ(ticker.GetContentList(), (QStringList{"r1", "r2", "r3"}));
    EXPECT_FALSE(ticker.IsAscending());

    // The same ticker is reused, so this range also has to turn the direction back to ascending.
    ticker.SetRangeBegin(4);
    ticker.SetRangeEnd(9); // past the end: cut off
    EXPECT_EQ(Run(ticker, 2), (QStringList{"r4", "r5", "r5"}));
    EXPECT_TRUE(ticker.IsAscending());

    ticker.SetUseRange(false);
    EXPECT_EQ(Run(ticker, 0), QStringList{"r1"});
    // With the range switched off, the bounds 4 and 9 give way to the whole table, 1 to 5.
    EXPECT_EQ(ticker.GetRangeBegin(), 1);
    EXPECT_EQ(ticker.GetRangeEnd(), 5);
}

TEST_F(TickerLayerTest, Placeholders)
{
    EXPECT_EQ(ZVXData::FillPlaceholder("a ##x## and ##y## b", "R"), "a R b"); // greedy: one match
    EXPECT_EQ(ZVXData::FillPlaceholder("no placeholder", "R"), "no placeholder");
    // In a regular expression replacement \1 would be a back-reference, so the row text must not
    // be interpreted as one.
    EXPECT_EQ(ZVXData::FillPlaceholder("##x##", "\\1 $1 ##"), "\\1 $1 ##"); // taken literally

    ZVXData ticker(1);
    EXPECT_EQ(ticker.GetText(), "##数据源##");
    ticker.SetFormat("Score: ##old## pts");
    // An empty column name falls back to the default placeholder name; the text around the
    // placeholder is kept.
    ticker.SetDataSource("scores", "");
    EXPECT_EQ(ticker.GetColumnName(), "数据源");
    EXPECT_EQ(ticker.GetFormat(), "Score: ##数据源## pts");
    EXPECT_EQ(ticker.GetText(), "Score: ##数据源## pts");
}

TEST_F(TickerLayerTest, StartingWithoutRowsEmptiesTheText)
{
    ZVXData ticker(1);
    QSignalSpy ticks(&ticker, &ZVXData::signalOnTimer);
    EXPECT_EQ(Run(ticker, 2), (QStringList{"", "", ""}));
    // timerEvent ran twice, yet without rows it must not emit the signal.
    EXPECT_EQ(ticks.count(), 0);
}

TEST_F(TickerLayerTest, ScrollsInFromTheRightThenToTheLeft)
{
    ZVXData ticker(1);
    ticker.SetFormat("##数据源##");
    ticker.SetDisplayMode(1);
    ticker.SetContentList({"测试数据一", "第二\n行"});
    const QFontMetrics metrics(ticker.GetFont());
    const int wide = metrics.horizontalAdvance(QStringLiteral("测"));
    // The extra half character gives slack: at 17 pixels each, four characters take 68 of the 76
    // pixels and a fifth would need 85.
    ticker.SetSize(QSizeF(4 * wide + wide / 2, 40)); // room for four wide characters

    ticker.slotStartTimer(true, 200);
    QStringList texts{ticker.GetText()};
    QList<int> alignments{ticker.GetAlignment()};
    for (int i = 0; i < 30; ++i) {
        ticker.timerEvent();
        texts << ticker.GetText();
        alignments << ticker.GetAlignment();
    }
    // Grows from the right edge one character per tick ...
    EXPECT_EQ(texts.mid(0, 5), (QStringList{"", "测", "测试", "测试数", "测试数据"}));
    // 2 is Qt::AlignRight and 1, checked below, is Qt::AlignLeft. Index 0 is the state at the
    // start, before any tick.
    EXPECT_EQ(alignments.mid(0, 5), (QList<int>{2, 2, 2, 2, 2}));
    // ... then moves left, left-aligned, the next row behind it, its line
    // feed a space.
    EXPECT_EQ(alignments[6], 1);
    EXPECT_TRUE(texts[6].startsWith("试数据一")) << texts[6].toStdString();
    EXPECT_TRUE(texts.join('|').contains("第二 行"));
    EXPECT_FALSE(texts.join('|').contains('\n'));
    // Without a loop the last row runs out through the left edge.
    EXPECT_TRUE(texts.last().trimmed().isEmpty()) << texts.last().toStdString();

    ticker.slotStartTimer(false, 0);
    // The alignment used while scrolling is temporary; stopping brings back the centred one.
    EXPECT_EQ(ticker.GetAlignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(ticker.GetText(), "##数据源##");
}

TEST_F(TickerLayerTest, PictureKeepsTheLayerSize)
{
    ZVXData ticker(1);
    ticker.SetSize(QSizeF(300.7, 40));
    ticker.SetContentList({"A"});
    ticker.UpdateImage();
    // The fraction is cut off, not rounded, and the layer size follows the picture: 300.7 becomes
    // 300 in both.
    EXPECT_EQ(ticker.GetImage().size(), QSize(300, 40));
    EXPECT_EQ(ticker.GetSize(), QSizeF(300, 40));
}

TEST_F(TickerLayerTest, JsonWritesTheNewRowsOfItsSource)
{
    MakeTable({"x1", "x2"});
    ZVXData ticker(1);
    // These rows are there to be replaced; finding "old" in the JSON would mean the source's rows
    // were not taken over.
    ticker.SetContentList({"old"});
    ticker.SetDataSource("scores", "name");
    ticker.SetSpeed(250);
    ticker.SetLoop(true);
    const QJsonObject advanced = ticker.ToLayerJson().value("AdvancedSet").toObject();
    EXPECT_EQ(advanced.value("XDataContent").toArray(), (QJsonArray{"x1", "x2"}));
    EXPECT_EQ(advanced.value("XDataTableName").toString(), "scores");
    EXPECT_EQ(advanced.value("XDataClounName").toString(), "name");
    EXPECT_EQ(advanced.value("XDataSpeed").toInt(), 250);
    EXPECT_TRUE(advanced.value("XDataCheckLoop").toBool());
    // No range was set, so the end position is the table's row count.
    EXPECT_EQ(advanced.value("XDataEndPos").toInt(), 2);
    EXPECT_EQ(advanced.value("XDataFormat").toString(), "##name##");
    EXPECT_EQ(advanced.value("Word").toString(), "##name##"); // text keys side by side

    ZVXData read(2);
    read.FromLayerJson(QJsonObject{{"AdvancedSet", advanced}});
    EXPECT_EQ(read.GetContentList(), (QStringList{"x1", "x2"}));
    EXPECT_EQ(read.GetSpeed(), 250);
    EXPECT_EQ(read.GetFormat(), "##name##");
    EXPECT_EQ(read.GetTableName(), "scores");
}

TEST_F(TickerLayerTest, PreviewStartsAndStopsTheTickerAndTheWindowFollows)
{
    ZVCG page(1, "ticker");
    page.CreateCanvas();
    // The static_cast checks nothing, so type 8 must create a ZVXData; the assertion below only
    // catches null.
    auto* ticker = static_cast<ZVXData*>(page.AddLayer(8, ZVCGLayerParam()));
    ASSERT_TRUE(ticker);
    EXPECT_EQ(ticker->GetLayerName(), "数据源_1");
    auto* window = qobject_cast<ZVXDataWindow*>(ticker->GetWindow());
    ASSERT_TRUE(window);
    ticker->SetContentList({"A", "B"});
    // Taken after the rows are set, so a different picture later comes from starting the preview.
    const QImage idle = window->CopyImage();
    ticker->PreviewCartoon(true, -1);
    EXPECT_TRUE(ticker->IsRunning());
    EXPECT_EQ(ticker->GetText(), "A");
    EXPECT_NE(window->CopyImage(), idle);
    ticker->PreviewCartoon(false, -1);
    EXPECT_FALSE(ticker->IsRunning());
    EXPECT_EQ(ticker->GetText(), "##数据源##");
    page.DestroyCanvas();
}
