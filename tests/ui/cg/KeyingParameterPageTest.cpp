// The keying parameter page: what each slider and edit sends on the event bus, how the edits
// and sliders follow each other, what the validators refuse, and the reset.
#include "ui/cg/ZVAdvancedConfig.h"

#include "core/EventManager.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using Sent = std::vector<std::pair<int, double>>;

// Holds one page and a spy on the bus signal that carries a parameter number and its value. Tests
// drive the page through its child widgets, then call Take() to get what was sent since the last
// call. GoogleTest builds a new fixture for each test, so slider values and recorded signals do
// not carry over from one test to another.
class KeyingParameterPageTest : public ::testing::Test {
public:
    // Children are found by object name, and an unknown name gives null.
    QSlider* Slider(const char* name) { return page.findChild<QSlider*>(QString::fromLatin1(name)); }
    QLineEdit* Edit(const char* name) { return page.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Types into an edit (through its validator) and presses Enter.
    void Commit(const char* edit, const QString& text)
    {
        // Real key events are used because setText() would bypass the validator. A character the
        // validator refuses is dropped, so the edit may end up holding less than the text passed
        // in.
        QLineEdit* e = Edit(edit);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
        // QLineEdit reports Return only when the validator finds the text acceptable, so an
        // intermediate text such as a lone minus stays in the edit without being committed.
        QTest::keyClick(e, Qt::Key_Return);
    }
    Sent Take()
    {
        Sent out;
        for (const QList<QVariant>& args : spy)
            out.emplace_back(args.at(0).toInt(), args.at(1).toDouble());
        // Clearing the spy makes the next call return just the signals that follow.
        spy.clear();
        return out;
    }

    ZVAdvancedConfig page;
    QSignalSpy spy{EventManager::instance(), &EventManager::NotifyKeyMattingParam};
};

TEST_F(KeyingParameterPageTest, StartValuesAndForm)
{
    struct Row {
        const char* slider;
        const char* edit;
        int minimum, maximum, value;
        const char* text;
    } rows[] = {
        {"m_pSimilaritySlider", "m_pSimilarityLineEdit", 1, 1000, 400, "400"},
        {"m_pSmoothnessSlider", "m_pSmoothnessLineEdit", 1, 1000, 80, "80"},
        {"m_pKeyColorReduceSlider", "m_pKeyColorReduceLineEdit", 1, 1000, 100, "100"},
        {"m_pTransparencySlider", "m_pTransparencyLineEdit", 1, 100, 100, "100"},
        {"m_pContrastSlider", "m_pContrastLineEdit", -100, 100, 0, "0.0"},
        {"m_pLuminanceSlider", "m_pLuminanceLineEdit", -100, 100, 0, "0.0"},
        {"m_pGammaSlider", "m_pGammaLineEdit", -100, 100, 0, "0.0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slider);
        QSlider* s = Slider(r.slider);
        // Fatal check, since the lines below dereference the slider.
        ASSERT_TRUE(s);
        EXPECT_EQ(s->minimum(), r.minimum);
        EXPECT_EQ(s->maximum(), r.maximum);
        EXPECT_EQ(s->value(), r.value);
        EXPECT_EQ(s->width(), 150);
        ASSERT_TRUE(Edit(r.edit));
        EXPECT_EQ(Edit(r.edit)->text(), QString::fromLatin1(r.text));
    }
    EXPECT_EQ(page.windowTitle(), QStringLiteral("ZVAdvancedConfig"));
    EXPECT_EQ(page.size(), QSize(395, 327));
    EXPECT_TRUE(spy.isEmpty()) << "building the page sends nothing";
}

TEST_F(KeyingParameterPageTest, SlidersAndEditsSendWhatTheRowMeans)
{
    // Gamma, contrast and luminance sliders count hundredths: position 12 sends 0.12. Typing 0.121
    // lands on 12 again, so nothing is sent although the edit keeps its text. In binary, 0.29
    // times 100 falls just below 29, so cutting off the fraction would give 28; the row expects
    // 0.29 to be sent.
    struct Case {
        const char* what;
        // The action gets the fixture as an argument, so the table can hold lambdas without
        // captures.
        std::function<void(KeyingParameterPageTest&)> act;
        Sent sent;
        const char* edit; // the edit to read afterwards
        const char* text;
    } cases[] = {
        {"three right-arrow presses on similarity",
         [](KeyingParameterPageTest& t) {
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(t.Slider("m_pSimilaritySlider"), Qt::Key_Right);
         },
         {{2, 401.0}, {2, 402.0}, {2, 403.0}}, "m_pSimilarityLineEdit", "403"},
        {"luminance typed -0.5", [](KeyingParameterPageTest& t) { t.Commit("m_pLuminanceLineEdit", "-0.5"); },
         {{0, -0.5}}, "m_pLuminanceLineEdit", "-0.5"},
        {"gamma slider to 12", [](KeyingParameterPageTest& t) { t.Slider("m_pGammaSlider")->setValue(12); },
         {{5, 0.12}}, "m_pGammaLineEdit", "0.12"},
        {"gamma typed 0.121 while at 12: nothing",
         [](KeyingParameterPageTest& t) { t.Commit("m_pGammaLineEdit", "0.121"); }, {}, "m_pGammaLineEdit", "0.121"},
        {"gamma typed 0.29 gives 29, not 28", [](KeyingParameterPageTest& t) { t.Commit("m_pGammaLineEdit", "0.29"); },
         {{5, 0.29}}, "m_pGammaLineEdit", "0.29"},
        {"contrast typed 1", [](KeyingParameterPageTest& t) { t.Commit("m_pContrastLineEdit", "1"); }, {{7, 1.0}},
         "m_pContrastLineEdit", "1"},
        {"contrast: 1.0 cannot be typed", [](KeyingParameterPageTest& t) { t.Commit("m_pContrastLineEdit", "1.0"); },
         {}, "m_pContrastLineEdit", "1"},
        {"smoothness typed 200", [](KeyingParameterPageTest& t) { t.Commit("m_pSmoothnessLineEdit", "200"); },
         {{1, 200.0}}, "m_pSmoothnessLineEdit", "200"},
        {"opacity 0 is not committed", [](KeyingParameterPageTest& t) { t.Commit("m_pTransparencyLineEdit", "0"); },
         {}, "m_pTransparencyLineEdit", "0"},
        {"spill typed 1000", [](KeyingParameterPageTest& t) { t.Commit("m_pKeyColorReduceLineEdit", "1000"); },
         {{4, 1000.0}}, "m_pKeyColorReduceLineEdit", "1000"},
        {"a lone minus sign is not committed", [](KeyingParameterPageTest& t) { t.Commit("m_pLuminanceLineEdit", "-"); },
         {}, "m_pLuminanceLineEdit", "-"},
        {"reset after changes: each changed row, then 8",
         [](KeyingParameterPageTest& t) { t.page.ResetParams(); },
         {{0, 0.0}, {1, 80.0}, {2, 400.0}, {4, 100.0}, {5, 0.0}, {7, 0.0}, {8, 0.0}}, "m_pLuminanceLineEdit", "0"},
        {"reset at the start values: only 8", [](KeyingParameterPageTest& t) { t.page.ResetParams(); }, {{8, 0.0}},
         "m_pSmoothnessLineEdit", "80"},
    };
    // The cases run in order on one page: each starts where the last left it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(*this);
        const Sent got = Take();
        // The sizes must match before the loop, which uses one index for both lists. In the first
        // reset row transparency is absent from the sent list, because the refused 0 left its
        // slider at 100.
        ASSERT_EQ(got.size(), c.sent.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.sent[i].first);
            EXPECT_DOUBLE_EQ(got[i].second, c.sent[i].second);
        }
        // The text is checked apart from the signals because they can differ: after a reset
        // luminance reads "0", while a new page shows "0.0".
        EXPECT_EQ(Edit(c.edit)->text(), QString::fromLatin1(c.text));
    }
}

} // namespace
