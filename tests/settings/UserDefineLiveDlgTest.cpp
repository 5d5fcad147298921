// The user-defined push dialog: what Apply stores (the address without its surrounding spaces,
// the rest as typed, nothing checked), what cancel and close leave, the fixed name of an existing
// push and the masked password.
#include "settings/ZVUserDefineLiveDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the dialog modally and lets `act` work on it once it shows; the exec() result.
int RunDialog(ZVUserDefineLiveDlg& dialog, const std::function<void()>& act)
{
    // A zero timer only queues `act`; it runs once exec() below has started its event loop, so the
    // callback finds the dialog already open. It must be armed before exec(), which doesn't return
    // until the dialog is closed, so every `act` has to end by clicking a button that closes it.
    QTimer::singleShot(0, &dialog, act);
    return dialog.exec();
}

TEST(UserDefineLiveDlgTest, AddressLosesOnlyTheSpacesAroundIt)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"  rtmp://127.0.0.1/live/a   ", "rtmp://127.0.0.1/live/a"},
        {"     ", ""},
        {"\trtmp://h/live/a\t", "\trtmp://h/live/a\t"},
        {" \t rtmp://h/live/a \t ", "\t rtmp://h/live/a \t"},
        {"rtmp://h/live/a b", "rtmp://h/live/a b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // A new dialog for each row, so that an address stored by the previous row can't satisfy
        // this one.
        ZVUserDefineLiveDlg dialog("", "", "", "");
        const int result = RunDialog(dialog, [&] {
            dialog.m_LineRtmpPushAddr->setText(QString::fromUtf8(c.typed));
            dialog.m_pbApply->click();
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.typed;
        EXPECT_EQ(dialog.m_strRtmpPushAddr, QString::fromUtf8(c.stored)) << '"' << c.typed << '"';
    }
}

TEST(UserDefineLiveDlgTest, NewPushTakesEveryFieldAsTypedAndAcceptsEmptyOnes)
{
    ZVUserDefineLiveDlg dialog("", "", "", "");
    EXPECT_TRUE(dialog.m_LineRtmpPushName->isEnabled());
    EXPECT_EQ(dialog.m_LineRtmpPwd->echoMode(), QLineEdit::Password);
    const int result = RunDialog(dialog, [&] {
        // The spaces around these three values must survive: only the address is stripped.
        dialog.m_LineRtmpPushName->setText(QStringLiteral(" 发布会 "));
        dialog.m_LineRtmpUser->setText(QStringLiteral(" pub "));
        dialog.m_LineRtmpPwd->setText(QStringLiteral(" s3cret "));
        dialog.m_pbApply->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.m_strRtmpPushName, QStringLiteral(" 发布会 "));
    EXPECT_EQ(dialog.m_strRtmpUser, QStringLiteral(" pub "));
    EXPECT_EQ(dialog.m_strRtmpPwd, QStringLiteral(" s3cret "));
    EXPECT_TRUE(dialog.m_strRtmpPushAddr.isEmpty()); // the opener refuses it, not the dialog
}

TEST(UserDefineLiveDlgTest, ExistingPushKeepsItsNameAndCancelOrCloseKeepsEverything)
{
    for (const char* leave : {"cancel", "close"}) {
        // The constructor takes four strings in the order password, user, name, address. Swapping
        // two of them still compiles, so the checks below tie each value to its field. A non-empty
        // name is what locks the name field.
        ZVUserDefineLiveDlg dialog("pw-1", "user-1", QStringLiteral("晚会"), "rtmp://h/live/a");
        EXPECT_FALSE(dialog.m_LineRtmpPushName->isEnabled());
        EXPECT_EQ(dialog.m_LineRtmpPushName->text(), QStringLiteral("晚会"));
        EXPECT_EQ(dialog.m_LineRtmpPwd->text(), QStringLiteral("pw-1"));
        EXPECT_EQ(dialog.m_LineRtmpPwd->echoMode(), QLineEdit::Password); // shown masked
        const int result = RunDialog(dialog, [&] {
            // These edits reach the widgets only. The m_str members keep the constructor's values
            // until Apply copies the fields over, which is why both ways out must still show the
            // old ones.
            dialog.m_LineRtmpPushAddr->setText("rtmp://other/live/b");
            dialog.m_LineRtmpUser->setText("user-2");
            dialog.m_LineRtmpPwd->setText("pw-2");
            (QLatin1String(leave) == QLatin1String("cancel") ? dialog.m_pbCanle : dialog.userDefineLiveDlgClosePushButton)
                ->click();
        });
        EXPECT_EQ(result, QDialog::Rejected) << leave;
        EXPECT_EQ(dialog.m_strRtmpPushAddr, QStringLiteral("rtmp://h/live/a")) << leave;
        EXPECT_EQ(dialog.m_strRtmpUser, QStringLiteral("user-1")) << leave;
        EXPECT_EQ(dialog.m_strRtmpPwd, QStringLiteral("pw-1")) << leave;
        EXPECT_EQ(dialog.m_strRtmpPushName, QStringLiteral("晚会")) << leave;
    }
    // Applied, the disabled name is stored unchanged with the new address.
    ZVUserDefineLiveDlg dialog("pw-1", "user-1", QStringLiteral("晚会"), "rtmp://h/live/a");
    // Same starting values as in the loop, but left through Apply, so the edited address now
    // replaces the stored one.
    RunDialog(dialog, [&] {
        dialog.m_LineRtmpPushAddr->setText(" rtmp://other/live/b ");
        dialog.m_pbApply->click();
    });
    EXPECT_EQ(dialog.m_strRtmpPushName, QStringLiteral("晚会"));
    EXPECT_EQ(dialog.m_strRtmpPushAddr, QStringLiteral("rtmp://other/live/b"));
}

} // namespace
