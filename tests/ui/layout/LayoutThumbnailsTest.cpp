// The layout thumbnails and the template chooser: which cell each template writes a channel text
// into (and the role letter back for "NULL"), the look states with the published mark winning,
// the set-up button (never in the chooser, only while checked in a list) and the chooser's
// report of the checked template.
#include "ui/layout/ZVAddPictureWidget.h"
#include "ui/layout/ZVPictureWidget.h"
#include "ui/layout/ZvLayoutThumbnails.h"
#include "ui/widgets/ZVButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Every text the thumbnail shows: its own, then its labels' by object name.
QStringList Texts(const ZVPictureWidget& t)
{
    // Each entry has the form name=text. The order is the same from call to call while the
    // children stay the same, so two results can be compared index by index.
    QStringList texts{QStringLiteral("own=") + t.text()};
    for (const QLabel* label : t.findChildren<QLabel*>())
        texts << label->objectName() + "=" + label->text();
    return texts;
}

QString Type(const QWidget* w)
{
    // A missing property reads as an empty string, which matches none of the expected states.
    return w->property("type").toString();
}

TEST(LayoutThumbnailsTest, EachTemplateWritesChannelTextsIntoItsOwnCells)
{
    struct Case {
        int style;
        const char* className;
        // Per role 1..5: the label (object name, "own" for the thumbnail's own text) that shows
        // its channel, and the letter it shows for "NULL"; empty for a role the template lacks.
        std::vector<std::pair<QString, QString>> cells;
    };
    // The label with this name shows A in templates 1 to 4 but C in template 5, so the role it
    // serves depends on the template.
    const QString inl = QStringLiteral("ZVPictureWidget_m_InlineLabel");
    const std::vector<Case> cases = {
        {1, "ZVLeftTopBAndA", {{inl, "A"}, {"ZVLeftTopBAndA_m_labelB", "B"}, {}, {}, {}}},
        {2, "ZVRightTopBAndA", {{inl, "A"}, {"ZVRightTopBAndA_m_labelB", "B"}, {}, {}, {}}},
        {3, "ZVLeftDownBAndA", {{inl, "A"}, {"ZVLeftDownBAndA_m_labelB", "B"}, {}, {}, {}}},
        {4, "ZVRightDownBAndA", {{inl, "A"}, {"ZVRightDownBAndA_m_labelB", "B"}, {}, {}, {}}},
        {5, "ZVLeftARightBAndC",
         {{"ZVLeftARightBAndC_m_labelA", "A"}, {"ZVLeftARightBAndC_m_labelB", "B"}, {inl, "C"}, {}, {}}},
        {6, "ZVLeftACenterBRightCAndD",
         {{"ZVLeftACenterBRightCAndD_m_labelA", "A"}, {"ZVLeftACenterBRightCAndD_m_labelB", "B"},
          {"ZVLeftACenterBRightCAndD_m_labelC", "C"}, {"own", "D"}, {}}},
        {7, "ZVLeftTopARIghtTopBLeftDownCRightDownD",
         {{"ZVLeftTopARIghtTopBLeftDownCRightDownD_m_labelA", "A"},
          {"ZVLeftTopARIghtTopBLeftDownCRightDownD_m_labelB", "B"},
          {"ZVLeftTopARIghtTopBLeftDownCRightDownD_m_labelC", "C"},
          {"ZVLeftTopARIghtTopBLeftDownCRightDownD_m_labelD", "D"}, {}}},
        {8, "ZVABCDE",
         {{"ZVABCDE_m_labelA", "A"}, {"ZVABCDE_m_labelB", "B"}, {"ZVABCDE_m_labelC", "C"}, {"ZVABCDE_m_labelD", "D"},
          {"own", "E"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The test owns the thumbnail that Create returns, and each case deletes its own.
        std::unique_ptr<ZVPictureWidget> t(ZvLayoutThumbnails::Create(c.style, 1));
        ASSERT_TRUE(t);
        EXPECT_STREQ(t->metaObject()->className(), c.className);
        EXPECT_EQ(t->GetStyle(), c.style);
        for (int role = 1; role <= 5; ++role) {
            // Roles count from 1 and cells from 0, so every case needs exactly five entries, with
            // {} for an absent role.
            const auto& [name, letter] = c.cells[size_t(role - 1)];
            const QStringList before = Texts(*t);
            t->SetPictureText(role, QStringLiteral("4"));
            const QStringList after = Texts(*t);
            if (name.isEmpty()) {
                // Writing to a role the template lacks must change no text at all, neither a
                // label's nor the thumbnail's own.
                EXPECT_EQ(after, before) << "role " << role;
                continue;
            }
            // Collects every text that changed, so a channel written into a second cell fails too.
            // For template 5, role 3, the only entry is "ZVPictureWidget_m_InlineLabel=4".
            QStringList changed;
            for (int i = 0; i < after.size(); ++i)
                if (after[i] != before[i])
                    changed << after[i];
            EXPECT_EQ(changed, QStringList{(name == "own" ? QStringLiteral("own") : name) + "=4"}) << "role " << role;
            // Puts the letter back before the next role is tried, so no cell already shows "4"
            // when the next comparison starts.
            t->SetPictureText(role, QStringLiteral("NULL"));
            EXPECT_TRUE(Texts(*t).contains((name == "own" ? QStringLiteral("own") : name) + "=" + letter));
        }
    }
    // One below and one above the valid styles 1 to 8.
    EXPECT_EQ(ZvLayoutThumbnails::Create(0, 1), nullptr);
    EXPECT_EQ(ZvLayoutThumbnails::Create(9, 1), nullptr);
}

TEST(LayoutThumbnailsTest, LookStatesFollowThePointerTheCheckAndThePublishedMark)
{
    std::unique_ptr<ZVPictureWidget> t(ZvLayoutThumbnails::Create(1, 1));
    // Needed for the set-up button checks: isVisible() is false for a child while its parent is
    // hidden.
    t->show();
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* type;
        bool setupShown;
    };
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    // The steps form one sequence, each starting from the state the last one left, so they cannot
    // be reordered or run alone. In "uncheck published" the look stays "releated" while the button
    // disappears: the look follows the mark first, the button only the check.
    const std::vector<Step> steps = {
        {"start", [] {}, "normal", false},
        {"enter", [&] { QCoreApplication::sendEvent(t.get(), &enter); }, "hover", false},
        {"leave", [&] { QCoreApplication::sendEvent(t.get(), &leave); }, "normal", false},
        {"press", [&] { QTest::mousePress(t.get(), Qt::LeftButton); }, "checked", true},
        {"leave checked", [&] { QCoreApplication::sendEvent(t.get(), &leave); }, "checked", true},
        {"published", [&] { t->SetReleated(true); }, "releated", true},
        {"press published", [&] { QTest::mousePress(t.get(), Qt::LeftButton); }, "releated", true},
        {"enter published", [&] { QCoreApplication::sendEvent(t.get(), &enter); }, "releated", true},
        {"uncheck published", [&] { t->SetChecked(false); }, "releated", false},
        {"mark off", [&] { t->SetReleated(false); }, "normal", false},
        {"check", [&] { t->SetChecked(true); }, "checked", true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Type(t.get()), s.type) << s.what;
        // The inline label must carry the same state as the thumbnail around it.
        EXPECT_EQ(Type(t->InlineLabel()), s.type) << s.what;
        EXPECT_EQ(t->SetupButton()->isVisible(), s.setupShown) << s.what;
    }
    // The set-up button asks the owner to open the settings window for this thumbnail.
    QSignalSpy open(t.get(), &ZVPictureWidget::removeWidget_s);
    // The last step left the thumbnail checked, so the button is visible here. The signal has to
    // carry this very thumbnail as its argument.
    t->SetupButton()->click();
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).value<ZVPictureWidget*>(), t.get());
}

TEST(LayoutThumbnailsTest, ChooserReportsTheCheckedTemplateAndStaysOpen)
{
    ZVAddPictureWidget chooser;
    chooser.show();
    ASSERT_EQ(chooser.Templates().size(), 8);
    // Index i holds style i + 1, so Templates()[5] below is style 6 and Templates()[1] is style 2.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(chooser.Templates()[i]->GetStyle(), i + 1);
    QSignalSpy added(&chooser, &ZVAddPictureWidget::addItem);

    // Four presses give four reports: 0 with nothing checked, then 6, then 2 twice. The repeated 2
    // shows that reporting leaves the check in place.
    chooser.AddButton()->click(); // nothing checked yet
    QTest::mouseClick(chooser.Templates()[5], Qt::LeftButton);
    chooser.AddButton()->click();
    // Checking this template has to uncheck the earlier one, or the chooser would have two
    // candidates to report.
    QTest::mouseClick(chooser.Templates()[1], Qt::LeftButton);
    chooser.AddButton()->click();
    chooser.AddButton()->click();
    QList<int> styles;
    for (const QList<QVariant>& a : added)
        styles << a.at(0).toInt();
    EXPECT_EQ(styles, (QList<int>{0, 6, 2, 2}));
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_FALSE(chooser.Templates()[5]->IsChecked());
    EXPECT_TRUE(chooser.Templates()[1]->IsChecked());
    // Includes the checked template, whose set-up button would show in a list. The chooser is
    // still open here, so a hidden button is not merely the effect of a hidden parent.
    for (ZVPictureWidget* t : chooser.Templates())
        EXPECT_FALSE(t->SetupButton()->isVisible());

    chooser.CancelButton()->click();
    EXPECT_FALSE(chooser.isVisible());
    // The result is Rejected even though templates were reported earlier; adding does not accept
    // the dialog.
    EXPECT_EQ(chooser.result(), QDialog::Rejected);
}

} // namespace
