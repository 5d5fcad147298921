// The picture-in-picture settings window and its picture pages on real layouts of the switcher
// state: the tabs by template, forwarding of every change with the layout's index, the size lock,
// the resets, the validators, the channel choice written into the layout and announced, and the
// set-up preview following the window.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "tests/support/EventCatch.h"
#include "ui/layout/ZVPictureInPictureParamWidget.h"
#include "ui/layout/ZVPictureInPictureSetWidget.h"
#include "ui/layout/ZVSlider.h"
#include "ui/layout/ZVTabWidget.h"
#include "ui/layout/ZvPIPModelRules.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLineEdit.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QValidator>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Rules = ZvPIPModelRules;

// One update as text: "role x y xsize ysize left top right bottom", two decimals.
QString UpdateText(const QList<QVariant>& args, int first)
{
    // The argument at first is the role. The window's signal puts the layout index before it, so
    // its callers pass 1; a page's own signal starts with the role and takes 0.
    QStringList parts{args.at(first).toString()};
    for (int i = first + 1; i < args.size(); ++i)
        parts << QString::number(args.at(i).toDouble(), 'f', 2);
    return parts.join(' ');
}

// Windows and pages are given a layout index and a template number but not cfg, so the two numbers
// have to agree with the layouts set up here.
class PIPSettingsWindowTest : public ::testing::Test
{
protected:
    // One layout of each template, in template order: layout i has style i + 1.
    void SetUp() override
    {
        // Style 8 therefore lands at index 7, which is why the tests open template 8 as (8, 7) and
        // template 5 as (5, 4).
        for (int style = 1; style <= 8; ++style)
            Rules::AddModel(cfg, style);
    }
    ZvMainConfiguration cfg;
};

TEST_F(PIPSettingsWindowTest, TabsByTemplateWithTheirStyleHooks)
{
    struct Case {
        int style;
        QStringList tabs;
        QStringList types;
    };
    const QString p = QStringLiteral("ZVPictureInPictureSetWidget_ZVTabWidget_button_");
    // The full-frame picture gets no tab: template 8 has five pictures and four tabs, template 1
    // offers just B. Template 7 has no full-frame picture, so all four get one. A lone tab has its
    // own hook, and the centre hook does not carry the window's name.
    const std::vector<Case> cases = {
        {1, {"B"}, {p + "first_single"}},
        {3, {"B"}, {p + "first_single"}},
        {5, {"A", "B"}, {p + "first", p + "last"}},
        {6, {"A", "B", "C"}, {p + "first", "ZVTabWidget_button_center", p + "last"}},
        {7, {"A", "B", "C", "D"}, {p + "first", "ZVTabWidget_button_center", "ZVTabWidget_button_center", p + "last"}},
        {8, {"A", "B", "C", "D"}, {p + "first", "ZVTabWidget_button_center", "ZVTabWidget_button_center", p + "last"}},
        {0, {}, {}},
        {9, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Styles 0 and 9 give the indexes -1 and 8, both outside the eight layouts, so the window
        // also has to open without a layout behind it.
        ZVPictureInPictureSetWidget window(c.style, c.style - 1);
        ZVTabWidget* tabs = window.TabWidget();
        QStringList texts, types;
        for (int i = 0; i < tabs->count(); ++i) {
            texts << tabs->button(i)->text();
            types << tabs->button(i)->property("type").toString();
        }
        EXPECT_EQ(texts, c.tabs);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(tabs->buttonsFrame()->property("type").toString(),
                  QStringLiteral("ZVTabWidget_buttonsFrame_ZVPictureInPictureSetWidget"));
        // Without tabs the current index is -1, otherwise the first tab is open from the start.
        EXPECT_EQ(tabs->currentPageIndex(), c.tabs.isEmpty() ? -1 : 0);
        window.ResetButton()->click(); // without a page: nothing happens
    }

    // Choosing tab 2 of a four-page window: one signal, one checked button.
    ZVPictureInPictureSetWidget window(8, 7);
    // Attached after the window is built, so selecting the first tab does not count.
    QSignalSpy current(window.TabWidget(), &ZVTabWidget::currentIndex);
    window.TabWidget()->setCurrentIndex(2);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 2);
    int checked = 0;
    for (int i = 0; i < 4; ++i)
        checked += window.TabWidget()->button(i)->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(window.TabWidget()->button(2)->isChecked());
    EXPECT_EQ(window.TabWidget()->currentWidget(), window.Page(2));
    // A click on the tab button has to switch the page just as setCurrentIndex does.
    window.TabWidget()->button(3)->click();
    EXPECT_EQ(window.TabWidget()->currentWidget(), window.Page(3));
}

TEST_F(PIPSettingsWindowTest, PagesLoadTheLayoutForwardEveryChangeAndResetOnlyTheVisibleTab)
{
    // Layout 7 (template 8): C moved and given channel 3 beforehand.
    Rules::ValueChange(cfg, 7, "C", 0.2, 0.7, 0.25, 0.25, 0.1, 0.2, 0.9, 0.8);
    // The layout is changed before the window is built, because the pages take their starting
    // values from it.
    Rules::SetChannel(cfg, 7, 3, 3);
    ZVPictureInPictureSetWidget window(8, 7);
    ZVPictureInPictureParamWidget* c = window.Page(2);
    ASSERT_EQ(c->Role(), "C");
    EXPECT_EQ(c->ChannelCombo()->currentText(), QStringLiteral("通道3"));
    EXPECT_DOUBLE_EQ(c->XSlider()->value(), 0.2);
    EXPECT_DOUBLE_EQ(c->CropBottomSlider()->value(), 0.8);

    QSignalSpy sent(&window, &ZVPictureInPictureSetWidget::SignalSendUpdateData);
    c->YSlider()->setValue(0.5);
    // One change may send several updates, so the number is left open and the last one is checked.
    // It carries the layout index and all the values of the page: y is now 0.50 and the rest is as
    // loaded.
    ASSERT_GE(sent.count(), 1);
    EXPECT_EQ(sent.last().at(0).toInt(), 7);
    EXPECT_EQ(UpdateText(sent.last(), 1), "C 0.20 0.50 0.25 0.25 0.10 0.20 0.90 0.80");

    // "全部重置" on tab C: C's template values, crop 0 1 0 1; tab A untouched.
    ZVPictureInPictureParamWidget* a = window.Page(0);
    // Moves A off its template x of 0.1, so a reset that reached this page would show.
    a->XSlider()->setValue(0.33);
    window.TabWidget()->setCurrentIndex(2);
    // Drops the updates from moving A, leaving those of the reset for the loop below.
    sent.clear();
    window.ResetButton()->click();
    EXPECT_EQ(UpdateText(sent.last(), 1), "C 0.10 0.60 0.30 0.30 0.00 0.00 1.00 1.00");
    for (const QList<QVariant>& update : sent)
        EXPECT_EQ(update.at(1).toString(), "C");
    EXPECT_DOUBLE_EQ(a->XSlider()->value(), 0.33);

    // A page's own reset buttons: y of page A of template 5 goes back to 0.28.
    ZVPictureInPictureSetWidget five(5, 4);
    five.Page(0)->YSlider()->setValue(0.9);
    // The page's reset buttons go by position, and the fourth one belongs to y.
    five.Page(0)->ResetButtons().at(3)->click();
    EXPECT_NEAR(five.Page(0)->YSlider()->value(), 0.28, 1e-4);
}

TEST_F(PIPSettingsWindowTest, SizeLockKeepsBothSizesEqualOnlyWhileOn)
{
    // B of template 2 starts at x 1, y 0 with both sizes 0.3.
    ZVPictureInPictureParamWidget page("B", 1, 2);
    EXPECT_TRUE(page.LockButton()->isChecked());
    QSignalSpy updates(&page, &ZVPictureInPictureParamWidget::SignalUpdateData);
    // With the lock on, one slider has to move both sizes, and the update has to carry 0.50 twice.
    page.XSizeSlider()->setValue(0.5);
    EXPECT_DOUBLE_EQ(page.YSizeSlider()->value(), 0.5);
    EXPECT_EQ(UpdateText(updates.last(), 0), "B 1.00 0.00 0.50 0.50 0.00 0.00 1.00 1.00");

    page.LockButton()->click(); // off
    updates.clear();
    // With the lock off the y size stays at the 0.5 the lock gave it and does not fall back to the
    // template's 0.3.
    page.XSizeSlider()->setValue(0.2);
    EXPECT_DOUBLE_EQ(page.YSizeSlider()->value(), 0.5);
    ASSERT_GE(updates.count(), 1);
    // Argument 4 is the y size, after role, x, y and x size. Checking each update also catches a
    // passing one that still couples the sizes.
    for (const QList<QVariant>& u : updates)
        EXPECT_DOUBLE_EQ(u.at(4).toDouble(), 0.5);
    EXPECT_EQ(UpdateText(updates.last(), 0), "B 1.00 0.00 0.20 0.50 0.00 0.00 1.00 1.00");
}

TEST_F(PIPSettingsWindowTest, ChannelChoiceIsStoredAndAnnounced)
{
    // Layout 1 (template 2): B's channel as stored decides the entry shown.
    struct Load {
        int channel;
        int entry;
    };
    // Channel 3 selects entry 3. No channel (-1) and channel 7 both show entry 0.
    for (const Load& l : std::vector<Load>{{3, 3}, {-1, 0}, {7, 0}}) {
        {
            // Writes the picture directly and so takes the layout lock itself. The block ends
            // before the page is built, as std::mutex is not recursive and a page locking it on
            // this thread would deadlock.
            std::lock_guard<std::mutex> lock(cfg.m_pipLock);
            cfg.m_pipModels[1][1].channel = l.channel;
        }
        ZVPictureInPictureParamWidget page("B", 1, 2);
        EXPECT_EQ(page.ChannelCombo()->currentIndex(), l.entry) << l.channel;
    }

    // Attached after the loop above, so loading those pages adds nothing to the counts.
    zvtest::EventCatch<int> changes(&EventManager::NotifyPIPValueChange);
    QList<QString> texts;
    // The connection has no context object to end it, so it must be cut by hand before the
    // captured list goes out of scope.
    auto c = QObject::connect(EventManager::instance(), &EventManager::ChangeABCDText,
                              [&](int index, int role, const QString& text) {
                                  texts << QStringLiteral("%1/%2/%3").arg(index).arg(role).arg(text);
                              });
    ZVPictureInPictureParamWidget page("B", 1, 2);
    // The loop left channel 7 stored, so this page starts at entry 0 and choosing entry 2 is a
    // real change. A combo box does not signal when the same index is set again.
    page.ChannelCombo()->setCurrentIndex(2);
    ZvPIPModel model;
    cfg.PIPModelAt(1, model);
    EXPECT_EQ(model[1].channel, 2);
    page.ChannelCombo()->setCurrentIndex(0);
    cfg.PIPModelAt(1, model);
    EXPECT_EQ(model[1].channel, -1);
    // The full-frame A, first in the layout, must not pick up B's choice.
    EXPECT_EQ(model[0].channel, -1);
    QObject::disconnect(c);
    // Each text reads layout, role number, label: role 2 is B, and entry 0 is announced as "NULL".
    EXPECT_EQ(texts, (QList<QString>{"1/2/2", "1/2/NULL"}));
    ASSERT_EQ(changes.count(), 2);
    // A channel choice is announced with type 1, whereas an edit of position, size or crop uses
    // type 0.
    EXPECT_EQ(changes.at(0), 1);

    // A page of a layout that does not exist loads nothing and writes nothing.
    ZVPictureInPictureParamWidget lost("B", 42, 2);
    EXPECT_DOUBLE_EQ(lost.XSizeSlider()->value(), 0.0);
    lost.ChannelCombo()->setCurrentIndex(3);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(PIPSettingsWindowTest, ValidatorsTakeTwoDecimalsWithinTheRange)
{
    ZVPictureInPictureParamWidget page("A", 4, 5);
    struct Case {
        ZVSlider* slider;
        const char* text;
        bool accepted;
    };
    // Positions take -1 to 1, sizes and crops 0 to 1: "-0.5" passes for x and fails for the left
    // crop. The bounds themselves, "1.00" and "-1", are accepted, and "0.123" fails for its third
    // decimal.
    const std::vector<Case> cases = {
        {page.XSizeSlider(), "0.75", true},   {page.XSizeSlider(), "1.5", false},
        {page.XSizeSlider(), "1.00", true},   {page.XSizeSlider(), "0.123", false},
        {page.CropLeftSlider(), "0.5", true}, {page.CropLeftSlider(), "-0.5", false},
        {page.XSlider(), "-0.5", true},       {page.XSlider(), "-1.25", false},
        {page.XSlider(), "-1", true},         {page.YSlider(), "1.01", false},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        // validate takes the text and the cursor position by non-const reference, so both need
        // variables of their own.
        int pos = 0;
        const QValidator* v = c.slider->lineEdit()->validator();
        ASSERT_NE(v, nullptr);
        // A validator can also answer Intermediate for text that might still become valid. That
        // counts as not accepted here.
        EXPECT_EQ(v->validate(text, pos) == QValidator::Acceptable, c.accepted) << c.text;
    }
}

TEST_F(PIPSettingsWindowTest, PreviewFollowsTheWindowAndHidesWhenItCloses)
{
    QList<QString> shows;
    auto c = QObject::connect(EventManager::instance(), &EventManager::NotifyPIPSetUPDlgShow,
                              [&](int x, int y, bool show) { shows << QStringLiteral("%1,%2,%3").arg(x).arg(y).arg(show); });
    // Made with new because the window deletes itself on close; on the stack it would be destroyed
    // twice.
    auto* window = new ZVPictureInPictureSetWidget(2, 1);
    window->move(100, 50);
    window->show();
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the preview notice is already in the list when the next line
    // runs.
    QCoreApplication::sendEvent(window, &move);
    // The preview belongs directly under the window: same x, and y plus the height. It is worked
    // out now because the window is gone after the close.
    const QString below = QStringLiteral("%1,%2,1").arg(window->x()).arg(window->y() + window->height());
    QPointer<ZVPictureInPictureSetWidget> alive(window);
    window->close();
    // The deletion on close is posted as a deferred event and no event loop runs here, so it is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QObject::disconnect(c);
    // Exactly two notices: moving and showing the window send none, the mouse move places the
    // preview, and closing sends 0,0 with show off.
    EXPECT_EQ(shows, (QList<QString>{below, "0,0,0"}));
    EXPECT_TRUE(alive.isNull()); // deleted on close
}

} // namespace
