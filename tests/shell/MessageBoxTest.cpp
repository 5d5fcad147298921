// The message boxes as their callers see them: what ShowMessage returns for each button, the
// close button, Escape, Return and a close request; the buttons' order, texts, names, default
// and icons whatever the desktop style says; outside text shown as plain text; and the CG
// pages' yes/no/cancel box.
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZVMsgDlg.h"

#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

using Buttons = QDialogButtonBox::StandardButtons;
using Button = QDialogButtonBox::StandardButton;

// Runs `act` on the box once ShowMessage has it on screen, and returns what ShowMessage returns.
int ShowAndAct(Buttons buttons, Button defaultButton, const std::function<void(ZVMessageBoxDlg*)>& act)
{
    // The timer is queued before ShowMessage starts waiting, so it fires inside the box's own
    // event loop. Capturing by reference holds because this function stays on the stack until
    // ShowMessage returns.
    QTimer::singleShot(0, [&] {
        // ShowMessage hands out only a code, not the box, so the box is reached as the
        // application's active modal widget.
        auto* box = qobject_cast<ZVMessageBoxDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        // The action may already have closed the box, so the pointer is only compared with the
        // active modal widget before it is used again.
        act(box);
        // Whatever the action did, never leave the test waiting on a box.
        if (QApplication::activeModalWidget() == box)
            QTimer::singleShot(0, box, [box] { box->done(-2); });
    });
    return ZVMessageBoxDlg::ShowMessage(nullptr, QStringLiteral("提示"), QStringLiteral("内容"), buttons,
                                        defaultButton);
}

// Looks a button up by object name ("Yes", "m_pClosePushButton"), not by its shown text, which is
// Chinese and changes with the language. Gives null when no child has that name.
QPushButton* BoxButton(ZVMessageBoxDlg* box, const char* name)
{
    return box->findChild<QPushButton*>(QLatin1String(name));
}

// The closure keeps the pointer, not the characters, so `name` must outlive it; the string
// literals passed here do.
std::function<void(ZVMessageBoxDlg*)> Click(const char* name)
{
    return [name](ZVMessageBoxDlg* box) {
        QPushButton* b = BoxButton(box, name);
        // A failed ASSERT leaves only this closure. ShowAndAct then goes on to close the box, so a
        // missing button fails the case instead of hanging it.
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    };
}

// The key goes to the dialog itself and not to the child that has the focus, so the dialog's own
// handling of Return and Escape is what gets tested.
std::function<void(ZVMessageBoxDlg*)> Key(Qt::Key key)
{
    return [key](ZVMessageBoxDlg* box) { QTest::keyClick(box, key); };
}

// The box's buttons from left to right.
QList<QPushButton*> ButtonsInOrder(QWidget* box)
{
    QList<QPushButton*> buttons;
    // findChildren goes through all levels and returns the buttons in object order, which says
    // nothing about where they stand on screen. The title bar's close button is no answer button
    // and is left out by name.
    for (QPushButton* b : box->findChildren<QPushButton*>()) {
        if (b->objectName() != QLatin1String("m_pClosePushButton"))
            buttons << b;
    }
    // Positions are mapped to the box because buttons may have different parents, whose own x
    // values can't be compared. The layout must be done by then, so callers show the box first.
    std::sort(buttons.begin(), buttons.end(), [box](QPushButton* a, QPushButton* b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    return buttons;
}

// A desktop style that orders dialog buttons the Mac way and gives them icons.
class ForeignStyle : public QProxyStyle
{
public:
    // Changes two hints only and leaves the rest to the base style. A button box that followed the
    // Mac layout would put Cancel to the left of Ok, the reverse of what the tests expect.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::MacLayout;
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

// The codes are the numeric values of QDialogButtonBox::StandardButton, written out so that a
// change in them shows: Ok 0x400, Yes 0x4000, No 0x10000, Cancel 0x400000. The title bar's close
// button gives No's code even in a box with only Ok, while Escape and a close request give 0, so a
// caller can tell a refusal from a dismissal.
TEST(MessageBoxTest, ShowMessageReturnsTheCallersCodes)
{
    const Buttons yesNo = QDialogButtonBox::Yes | QDialogButtonBox::No;
    const Buttons okCancel = QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    // A `def` that is not among `buttons`, such as Ok for a yes/no box, stands for a box without a
    // default button.
    const struct { const char* what; Buttons buttons; Button def; std::function<void(ZVMessageBoxDlg*)> act; int expected; } cases[] = {
        {"Ok", QDialogButtonBox::Ok, QDialogButtonBox::Ok, Click("Ok"), 0x400},
        {"close button refuses", QDialogButtonBox::Ok, QDialogButtonBox::Ok, Click("m_pClosePushButton"), 0x10000},
        {"Escape is no click", QDialogButtonBox::Ok, QDialogButtonBox::Ok, Key(Qt::Key_Escape), 0},
        {"close request is no click", QDialogButtonBox::Ok, QDialogButtonBox::Ok,
         [](ZVMessageBoxDlg* box) { box->close(); }, 0},
        {"Return takes the default", yesNo, QDialogButtonBox::Yes, Key(Qt::Key_Return), 0x4000},
        {"Yes", yesNo, QDialogButtonBox::Yes, Click("Yes"), 0x4000},
        {"No", yesNo, QDialogButtonBox::Yes, Click("No"), 0x10000},
        {"Escape on a question", yesNo, QDialogButtonBox::Yes, Key(Qt::Key_Escape), 0},
        {"close button on a question", yesNo, QDialogButtonBox::Yes, Click("m_pClosePushButton"), 0x10000},
        {"one confirming button", QDialogButtonBox::Yes, QDialogButtonBox::Yes, Click("Yes"), 0x4000},
        {"notice without default", QDialogButtonBox::Yes, QDialogButtonBox::Ok, Click("Yes"), 0x4000},
        {"question without default", yesNo, QDialogButtonBox::Ok, Click("No"), 0x10000},
        {"Cancel", okCancel, QDialogButtonBox::Ok, Click("Cancel"), 0x400000},
        {"Return without a default answers nothing", yesNo, QDialogButtonBox::Ok,
         [](ZVMessageBoxDlg* box) {
             // Return must leave the box open, so Escape has to end it and the result is 0. Had
             // Return clicked a button, the code would be 0x4000 or 0x10000.
             QTest::keyClick(box, Qt::Key_Return);
             EXPECT_TRUE(box->isVisible());
             QTest::keyClick(box, Qt::Key_Escape);
         },
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowAndAct(c.buttons, c.def, c.act), c.expected) << c.what;
}

// A notice shown without an event loop of its own: the call returns with the box open, modal over
// the console, with one "确定"; each way of answering it closes and deletes it.
TEST(MessageBoxTest, ANoticeIsOpenWhenTheCallReturnsAndGoesWhenAnswered)
{
    QWidget console;
    const struct {
        const char* what;
        std::function<void(ZVMessageBoxDlg*)> act;
    } cases[] = {{"Ok", Click("Ok")}, {"close button", Click("m_pClosePushButton")}, {"Escape", Key(Qt::Key_Escape)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // QPointer turns null by itself when the box is deleted, which is how the last check of
        // the loop can see the deletion.
        QPointer<ZVMessageBoxDlg> box = ZVMessageBoxDlg::ShowNotice(&console, QStringLiteral("提示"), QStringLiteral("内容"));
        ASSERT_FALSE(box.isNull());
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), box.data());
        EXPECT_EQ(box->m_pTextLabel->text(), QStringLiteral("内容"));
        const QList<QPushButton*> buttons = ButtonsInOrder(box);
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("确定"));
        c.act(box);
        // A box that is already deleted counts as closed too, so the pointer is tested before it
        // is used.
        EXPECT_FALSE(!box.isNull() && box->isVisible());
        // deleteLater only posts an event, and no event loop runs in this test to deliver it, so
        // deferred deletions are carried out here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull()) << "an answered notice stays in memory";
    }
}

TEST(MessageBoxTest, ButtonsKeepTheirOrderTextsAndDefaultOnAnyDesktopStyle)
{
    QStyle* previous = QApplication::style();
    // Only the name is kept, because setStyle deletes the style it replaces. The old style is made
    // again from this name at the end.
    const QString previousName = previous->objectName();
    QApplication::setStyle(new ForeignStyle());

    // `defaultName` is null where `def` names a button the box doesn't have; no button may be the
    // default then.
    const struct { Buttons buttons; Button def; QStringList names; QStringList texts; const char* defaultName; } cases[] = {
        {QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes, {"Yes", "No"}, {"确定", "取消"}, "Yes"},
        {QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Cancel, {"Ok", "Cancel"}, {"确定", "取消"}, "Cancel"},
        {QDialogButtonBox::Ok, QDialogButtonBox::Ok, {"Ok"}, {"确定"}, "Ok"},
        {QDialogButtonBox::Yes, QDialogButtonBox::Ok, {"Yes"}, {"确定"}, nullptr},
        {QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Ok, {"Yes", "No"}, {"确定", "取消"}, nullptr},
        {QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Yes, {"Ok", "Cancel"}, {"确定", "取消"}, nullptr},
    };
    for (const auto& c : cases) {
        ZVMessageBoxDlg box(nullptr, QStringLiteral("提示"), QStringLiteral("内容"), c.buttons, c.def);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const QList<QPushButton*> buttons = ButtonsInOrder(&box);
        QStringList names, texts;
        QPushButton* isDefault = nullptr;
        for (QPushButton* b : buttons) {
            names << b->objectName();
            texts << b->text();
            EXPECT_TRUE(b->icon().isNull()) << b->objectName().toStdString();
            // The left edge of each button counts. In a box 381 wide, 381 / 2 is 190, so a button
            // must start at 191 or further right.
            EXPECT_GT(b->mapTo(&box, QPoint()).x(), box.width() / 2) << "buttons stand at the right";
            if (b->isDefault()) {
                EXPECT_EQ(isDefault, nullptr) << "one default at most";
                isDefault = b;
            }
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(texts, c.texts);
        if (c.defaultName) {
            ASSERT_NE(isDefault, nullptr);
            EXPECT_EQ(isDefault->objectName(), QLatin1String(c.defaultName));
            // The focus goes with the default, so Space answers the same as Return.
            EXPECT_TRUE(isDefault->hasFocus());
        } else {
            // A QDialogButtonBox left to itself makes its first accepting button the default when
            // shown. This check catches that, since Return would then confirm a question that was
            // asked without a default.
            EXPECT_EQ(isDefault, nullptr) << names.join(',').toStdString();
        }
        // Were the close button the default, Return would refuse.
        EXPECT_FALSE(BoxButton(&box, "m_pClosePushButton")->isDefault());
    }
    // The application style is shared by the whole test process, so later tests would otherwise
    // run under ForeignStyle.
    QApplication::setStyle(previousName);
}

// A QLabel left on automatic format guesses rich text from tags like these and would hide them, so
// the format is checked as well as the stored text.
TEST(MessageBoxTest, OutsideTextIsShownAsPlainText)
{
    const QString markup = QStringLiteral("<b>账号</b><a href=\"http://x\">链接</a>");
    ZVMessageBoxDlg box(nullptr, markup, markup, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    // The box is never shown here, so its fonts must be settled by hand before the label widths
    // are measured.
    box.ensurePolished();
    for (QLabel* label : {box.m_pTitleLabel, box.m_pTextLabel}) {
        EXPECT_EQ(label->text(), markup);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // Shown as written: about as wide as the literal text, far wider than its four words.
        const QFontMetrics fm = label->fontMetrics();
        // The tenth allows for small differences in measuring: a literal text 300 wide needs a
        // size hint of at least 270.
        EXPECT_GE(label->sizeHint().width(), fm.horizontalAdvance(markup) * 9 / 10);
        // Guards the check above: only if the markup is over twice as wide as its bare words can a
        // width near the full text prove that the tags are shown.
        EXPECT_GT(fm.horizontalAdvance(markup), 2 * fm.horizontalAdvance(QStringLiteral("账号链接")));
    }

    ZVMsgDlg cg(markup, 2);
    EXPECT_EQ(cg.m_uiMsg->text(), markup);
    EXPECT_EQ(cg.m_uiMsg->textFormat(), Qt::PlainText);
}

TEST(MessageBoxTest, FormTextsAndLanguageChange)
{
    ZVMessageBoxDlg box(nullptr, QStringLiteral("警告"), QStringLiteral("文件保存失败"),
                        QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
    EXPECT_EQ(box.objectName(), QLatin1String("ZVMessageBoxDlg"));
    EXPECT_EQ(box.windowTitle(), QLatin1String("ZVMessageBoxDlg"));
    EXPECT_EQ(box.size(), QSize(381, 170));
    EXPECT_EQ(box.m_pTitleLabel->text(), QStringLiteral("警告"));
    EXPECT_EQ(box.m_pTextLabel->text(), QStringLiteral("文件保存失败"));
    EXPECT_FALSE(box.m_pIconLabel->pixmap(Qt::ReturnByValue).isNull());
    // No click has happened yet, so there is no clicked button.
    EXPECT_EQ(box.ClickedButton(), nullptr);

    // The texts are spoilt first; otherwise the checks below would pass even if the language
    // change did nothing.
    BoxButton(&box, "Yes")->setText(QStringLiteral("Yes"));
    BoxButton(&box, "No")->setText(QStringLiteral("No"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&box, &change);
    EXPECT_EQ(BoxButton(&box, "Yes")->text(), QStringLiteral("确定"));
    EXPECT_EQ(BoxButton(&box, "No")->text(), QStringLiteral("取消"));

    box.SetTitle(QStringLiteral("新标题"));
    box.SetText(QStringLiteral("新内容"));
    // A null path takes the icon away, leaving the label without a pixmap.
    box.SetIcon(QString());
    EXPECT_EQ(box.m_pTitleLabel->text(), QStringLiteral("新标题"));
    EXPECT_EQ(box.m_pTextLabel->text(), QStringLiteral("新内容"));
    EXPECT_TRUE(box.m_pIconLabel->pixmap(Qt::ReturnByValue).isNull());
    // Moving the default must also clear it on the old button, so both are checked.
    box.SetDefaultButton(QDialogButtonBox::No);
    EXPECT_TRUE(BoxButton(&box, "No")->isDefault());
    EXPECT_FALSE(BoxButton(&box, "Yes")->isDefault());
    EXPECT_EQ(box.StandardButtonOf(BoxButton(&box, "No")), QDialogButtonBox::No);
    // The close button is no standard button here, although ShowMessage reports No's code for it.
    EXPECT_EQ(box.StandardButtonOf(box.m_pClosePushButton), QDialogButtonBox::NoButton);
}

TEST(MessageBoxTest, CgBoxShowsItsButtonsAndTellsTheAnswersApart)
{
    // Counts of 2 and 3 show all three buttons, 1 drops "取消", and 0 or less leaves only "是". The
    // box still keeps the count as passed, even -4.
    const struct { int count; QStringList visible; } shown[] = {
        {3, {"取消", "否", "是"}}, {2, {"取消", "否", "是"}}, {1, {"否", "是"}}, {0, {"是"}}, {-4, {"是"}},
    };
    for (const auto& s : shown) {
        ZVMsgDlg box(QStringLiteral("素材"), s.count);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        QStringList visible;
        for (QPushButton* b : ButtonsInOrder(&box)) {
            // ButtonsInOrder leaves out only "m_pClosePushButton", and this box's close button is
            // named "m_pClose", so buttons without text are skipped here.
            if (b->isVisible() && !b->text().isEmpty())
                visible << b->text();
        }
        EXPECT_EQ(visible, s.visible) << s.count;
        EXPECT_EQ(box.m_nButtonCount, s.count);
    }

    // exec() gives Rejected for both "否" and cancel, so callers need m_nResult to tell them apart:
    // 0 yes, 1 no, 2 cancelled or closed.
    const struct { const char* button; int exec; int result; } answers[] = {
        {"m_pYes", QDialog::Accepted, 0}, {"m_pNo", QDialog::Rejected, 1},
        {"m_pCancle", QDialog::Rejected, 2}, {"m_pClose", QDialog::Rejected, 2},
    };
    for (const auto& a : answers) {
        ZVMsgDlg box(QStringLiteral("素材"), 2);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("提示"));
        EXPECT_EQ(box.m_uiMsg->text(), QStringLiteral("素材"));
        // Queued before exec() so that the click arrives inside its event loop.
        QTimer::singleShot(0, &box, [&box, &a] {
            QTest::mouseClick(box.findChild<QPushButton*>(QLatin1String(a.button)), Qt::LeftButton);
        });
        EXPECT_EQ(box.exec(), a.exec) << a.button;
        EXPECT_EQ(box.m_nResult, a.result) << a.button;
    }
}

TEST(MessageBoxTest, CgBoxIsDraggedByItsTitleBar)
{
    ZVMsgDlg box(QStringLiteral("素材"), 1);
    box.move(100, 100);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Read back after showing, because a window manager may place the box somewhere other than
    // where it was asked to go.
    const QPoint start = box.pos();
    // Press on the title label: the press reaches the dialog and its helper.
    const QPoint onTitle = box.label->mapToGlobal(box.label->rect().center());
    QTest::mousePress(box.label, Qt::LeftButton, Qt::NoModifier, box.label->rect().center());
    // Built by hand to carry both the global position and the held left button, without which it
    // would be no drag. The box must follow by the same distance: from (100, 100) to (140, 125).
    QMouseEvent move(QEvent::MouseMove, box.mapFromGlobal(onTitle + QPoint(40, 25)), onTitle + QPoint(40, 25),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    // The box has moved by now, so the release point is mapped afresh and falls on the middle of
    // the title again.
    QTest::mouseRelease(&box, Qt::LeftButton, Qt::NoModifier, box.mapFromGlobal(onTitle + QPoint(40, 25)));
    EXPECT_EQ(box.pos(), start + QPoint(40, 25));
}
