/*
 * Builds project data that gives each solid-colour file its own channel, then drives the window's
 * own widgets to start a push: one dialog stores the target, the combo box picks it by name, and
 * the start button's encoder dialog is answered.
 */
#include "tests/e2e/WindowOnAir.h"

#include "dialog/mp4_config/selectcoderdialog.h"
#include "mainwindow/ZVCorvanta.h"
#include "settings/ZVUserDefineLiveDlg.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QPushButton>

namespace zve2e {

ZvProjectData SolidChannelsProject(const QStringList& files, int width, int height, int fps)
{
    ZvProjectData data;
    data.InitNewProject(4, 2, width, height, fps);
    // Files past the fourth are ignored; with two files, channels 2 and 3 (counted from 0) keep
    // what InitNewProject gave them.
    for (int i = 0; i < files.size() && i < 4; ++i) {
        ZvChannelSlot& slot = data.GetChannels()[i];
        slot.Type = 2;
        slot.VideoName = files[i];
        slot.VideoList = QStringList{files[i]};
        slot.AudioList = slot.VideoList;
    }
    data.GetChannels()[0].SetRole("PGM");
    return data;
}

::testing::AssertionResult StartUserDefinedPush(ZVCorvanta& window, const QString& name, const QString& url)
{
    {
        zvtest::DialogAnswerer<ZVUserDefineLiveDlg> typed([&](ZVUserDefineLiveDlg* d) {
            d->m_LineRtmpPushName->setText(name);
            d->m_LineRtmpPushAddr->setText(url);
            d->m_pbApply->click();
        });
        window.SlotUserDefineFlowConfig();
    }
    // A non-editable combo box ignores text it does not list, so the dialog above must have added
    // the name first.
    window.ui.selectLiveComboBox->setCurrentText(name);
    zvtest::DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) {
        d->ChooseRow(0);
        for (QPushButton* button : d->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("确定"))
                button->click();
    });
    // Declared before the click to catch its boxes, and still alive when the failure message reads
    // their texts.
    zvtest::MessageBoxAnswerer boxes;
    window.ui.m_pStartLiveButton->click();
    if (!window.m_bLiveRunning)
        return ::testing::AssertionFailure() << "the push did not start: " << boxes.Texts().join('|').toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace zve2e
