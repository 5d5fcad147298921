// The close sequence puts away the panels the operator left open (transition panel, live
// information, output delay, recording status) before it asks whether to save, so the question
// stands alone over the console as it goes.
#include "mainwindow/ZVCorvanta.h"
#include "core/ZvIniConfig.h"
#include "platform/ZvInstanceMutex.h"
#include "settings/ZVMP4OutputConfigDlg.h"
#include "settings/ZVOutputDelayDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "ui/guest/ZvRtmpLiveInfo.h"
#include "ui/layout/ZVEffectsDlg.h"

#include <QApplication>
#include <QLabel>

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

} // namespace
