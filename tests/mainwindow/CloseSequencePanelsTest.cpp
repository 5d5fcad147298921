// The close sequence puts away the panels the operator left open (transition panel, live
// information, output delay, recording status) before it asks whether to save, so the question
// stands alone over the console as it goes; delayed live has ended with the outputs by then, and
// its button says so.
#include "mainwindow/ZVCorvanta.h"
#include "core/ZvDelaySaveType.h"
#include "core/ZvIniConfig.h"
#include "dialog/mp4_config/selectcoderdialog.h"
#include "mixing/ZVDelayChannel.h"
#include "platform/ZvInstanceMutex.h"
#include "settings/ZVMP4OutputConfigDlg.h"
#include "settings/ZVOutputDelayDlg.h"
#include "settings/ZVUserDefineLiveDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "ui/guest/ZvRtmpLiveInfo.h"
#include "ui/layout/ZVEffectsDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Calls `seen` with the text of every console message box as it is shown.
class BoxShowWatcher : public QObject
{
public:
    explicit BoxShowWatcher(std::function<void(const QString&)> seen) : m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }
    ~BoxShowWatcher() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<ZVMessageBoxDlg*>(watched))
                m_seen(box->m_pTextLabel->text());
        return false;
    }

private:
    std::function<void(const QString&)> m_seen;
};

TEST(CloseSequencePanelsTest, OpenPanelsAreHiddenBeforeTheSaveQuestion)
{
    zvtest::TempFolder program;
    SetExeDirectoryForTesting(program.Path().toStdString());
    QList<int> exits;
    ZVCorvanta::SetProcessExitForTesting([&exits](int code) { exits << code; });
    ZvInstanceMutex mutex(QStringLiteral("ZvCloseSequencePanelsTest"));
    {
        ZVCorvanta w(&mutex, 1280, 720, 25, program.FilePath("default.xml"));
        w.hide();
        w.InitChannels();
        w.effectsSlot();
        w.liveActivityMsgSlot();
        w.m_pOutputDelayDlg->show();
        w.m_pMP4OutputConfigDlg->show();
        const QList<QWidget*> panels = {w.m_pEffectsDlg, w.m_pRtmpLiveInfo, w.m_pOutputDelayDlg,
                                        w.m_pMP4OutputConfigDlg};
        for (QWidget* panel : panels)
            ASSERT_TRUE(panel->isVisible()) << panel->metaObject()->className();

        QStringList stillOpen;
        bool asked = false;
        BoxShowWatcher watcher([&](const QString& text) {
            if (text != QStringLiteral("是否需要保存当前配置"))
                return;
            asked = true;
            for (QWidget* panel : panels)
                if (panel->isVisible())
                    stillOpen << panel->metaObject()->className();
        });
        zvtest::MessageBoxAnswerer boxes({"Yes", "No"});
        w.close();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(stillOpen.isEmpty()) << stillOpen.join(", ").toStdString();
    }
    EXPECT_EQ(exits, QList<int>{0});
    ZVCorvanta::SetProcessExitForTesting(nullptr);
    SetExeDirectoryForTesting("");
}

// Delayed live runs until the close stops the outputs, alone, with the safe channel cut in, or
// behind a push to nginx: when the close asks whether to save, the delay has stopped and its
// button shows it off (it stayed checked over a delay left running), the safe-channel buttons
// are off with it, and no push runs.
TEST(CloseSequencePanelsTest, DelayedLiveIsOffWhenTheSaveQuestionIsAsked)
{
    struct Case {
        const char* what;
        bool emergency;  // the safe channel cut in
        bool push;       // a push to nginx runs
    };
    const Case cases[] = {
        {"delayed live on", false, false},
        {"the safe channel cut in", true, false},
        {"a push behind the delay", false, true},
    };
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    QList<int> exits;
    ZVCorvanta::SetProcessExitForTesting([&exits](int code) { exits << code; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::TempFolder program;
        SetExeDirectoryForTesting(program.Path().toStdString());
        ZvInstanceMutex mutex(QStringLiteral("ZvCloseSequencePanelsTest"));
        ZVCorvanta w(&mutex, 1280, 720, 25, program.FilePath("default.xml"));
        w.hide();
        w.InitChannels();
        if (c.push) {
            {
                zvtest::DialogAnswerer<ZVUserDefineLiveDlg> typed([&](ZVUserDefineLiveDlg* d) {
                    d->m_LineRtmpPushName->setText(QStringLiteral("自定义一"));
                    d->m_LineRtmpPushAddr->setText(nginx.RtmpUrl("live", "closing"));
                    d->m_pbApply->click();
                });
                w.ui.m_userDefineFlowConfigPushButton->click();
            }
            w.ui.selectLiveComboBox->setCurrentText(QStringLiteral("自定义一"));
            zvtest::DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) {
                d->ChooseRow(0);
                for (QPushButton* button : d->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("确定"))
                        button->click();
            });
            zvtest::MessageBoxAnswerer refusals;
            w.ui.m_pStartLiveButton->click();
            ASSERT_TRUE(w.m_bLiveRunning) << refusals.Texts().join('|').toStdString();
        }
        w.delayTypeAndTimeSlot(kDelaySaveMemory, 3000, QString());
        w.ui.m_pDelayButton->click();
        ASSERT_TRUE(w.m_pDelayChannel->IsDelaying());
        if (c.emergency) {
            w.ui.saftyChannelComboBox->setCurrentIndex(1);  // channel 2, off the programme
            w.ui.m_pSafeChannelButton->click();
            ASSERT_TRUE(w.ui.m_bStopDelayButton->isEnabled());
        }

        struct AtTheQuestion {
            bool asked = false;
            bool buttonOn = true;
            bool delaying = true;
            bool safeButtons = true;
            bool live = true;
        } seen;
        BoxShowWatcher watcher([&](const QString& text) {
            if (text != QStringLiteral("是否需要保存当前配置"))
                return;
            seen = {true, w.ui.m_pDelayButton->isChecked(), w.m_pDelayChannel->IsDelaying(),
                    w.ui.m_pSafeChannelButton->isEnabled() || w.ui.m_bStopDelayButton->isEnabled(), w.m_bLiveRunning};
        });
        zvtest::MessageBoxAnswerer boxes({"Yes", "No"});
        w.close();
        ASSERT_TRUE(seen.asked);
        EXPECT_FALSE(seen.buttonOn) << "the delay button shows the delay running";
        EXPECT_FALSE(seen.delaying) << "the delay runs on";
        EXPECT_FALSE(seen.safeButtons) << "the safe-channel buttons are on";
        EXPECT_FALSE(seen.live);
    }
    EXPECT_EQ(exits, (QList<int>{0, 0, 0}));
    ZVCorvanta::SetProcessExitForTesting(nullptr);
    SetExeDirectoryForTesting("");
}

} // namespace
