#pragma once
// The channel strip as a player on the real graph, as the channel playback tests drive it: the
// strip of channel 1 in a small project, with taps on its player and the answerers of its dialogs.
// Shared by the tests of files, captures and recordings and by those of network streams.
#include "BusEnd.h"
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"
#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "PictureTap.h"
#include "SmallProject.h"
#include "core/events/ActivityEvents.h"
#include "core/events/PlayControlEvents.h"
#include "dialog/SourceSelectionDialog.h"
#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "mixing/ZVPlayerFilter.h"
#include "dialog/BlackMagicConfigDialog.h"
#include "dialog/DeviceConfigDialog.h"
#include "dialog/InputSourceConfigDialog.h"
#include "service/ZvActivityOp.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvLogin.h"
#include "settings/ZVInputFormatSetDlg.h"
#include "settings/ZVNetFlowInputDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "tests/input/LiveStreams.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/FakeDeckLinkCard.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/NoticeLine.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualCaptureDevices.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVChannel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

using zvtest::WaitFor;

// A named namespace: gtest takes a fixture for one class only when both files see the same one.
namespace channeltest {

// Counts the pictures a player passes on.
class PictureTap : public ZvFilter
{
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame->m_iMediaType == ZV_MEDIA_VIDEO) {
            width = frame->m_iWidth;
            height = frame->m_iHeight;
            deinterlace = frame->m_bDeinterlace;
            ++pictures;
        } else if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
            soundBytes += frame->m_iLength;
        }
        return 0;
    }
    std::atomic<int> pictures{0};
    std::atomic<qint64> soundBytes{0};  // of the sound passed on
    // The latest picture's size and deinterlace mark.
    std::atomic<int> width{0};
    std::atomic<int> height{0};
    std::atomic<bool> deinterlace{false};
};

// Answers the next modal dialog the strip opens: a file dialog with a path, the network dialog
// with an address, the device dialog with a device name; an empty answer cancels.
class DialogAnswerer : public QObject
{
public:
    explicit DialogAnswerer(QString answer) : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start(20);
    }
    bool Answered() const { return m_answered; }

private:
    void Poll()
    {
        // A dialog that is still open after an answer (a file dialog still reading its folder
        // may refuse the first one) is answered again.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || (m_answered && dialog != m_dialog))
            return;
        m_answered = true;
        m_dialog = dialog;
        if (m_answer.isEmpty()) {
            dialog->reject();
        } else if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            // The typed name is what the dialog answers with, whatever its folder view holds.
            zvtest::ChooseInFileDialog(files, m_answer);
            static_cast<QDialog*>(files)->done(QDialog::Accepted);
        } else if (auto* net = qobject_cast<ZVNetFlowInputDlg*>(dialog)) {
            net->SetUrl(m_answer);
            net->m_pSureButton->click();
        } else if (auto* device = qobject_cast<SourceSelectionDialog*>(dialog)) {
            device->m_pstVideoSourceCombo->setCurrentText(m_answer);
            device->m_pstOkButton->click();
        } else {
            dialog->reject();
        }
    }
    QString m_answer;
    bool m_answered = false;
    QPointer<QDialog> m_dialog;
    QTimer m_timer;
};

// What the strip tells the clip player, in order.
struct ClipPlayerLog : QObject {
    ClipPlayerLog()
    {
        EventManager* bus = EventManager::instance();
        connect(bus, &EventManager::NotifyDDR, this, [this](qlonglong c, bool play, int type) {
            log << QStringLiteral("ddr %1 %2 %3").arg(c).arg(play).arg(type);
        });
        connect(bus, &EventManager::NotifyDDRPlayFileName, this, [this](qlonglong c, const QString& f, int i) {
            log << QStringLiteral("file %1 %2 %3").arg(c).arg(QFileInfo(f).fileName()).arg(i);
        });
        connect(bus, &EventManager::inputPlayProcess, this, [this](qlonglong c, qlonglong pos, qlonglong third) {
            if (pos < 0)
                log << QStringLiteral("process %1 %2 %3").arg(c).arg(pos).arg(third);
        });
        connect(bus, &EventManager::inputSetChannelType, this, [this](const PlayControlEvents::SetControlType& t) {
            log << QStringLiteral("type %1 %2 %3").arg(t.nChannel).arg(QFileInfo(t.strName).fileName()).arg(t.nSourceType);
        });
    }
    bool Has(const QString& line) const { return log.contains(line); }
    QStringList log;
};

class ChannelPlayback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        channeltest::UseSmallProject(m_records.Path());
        m_ends = std::make_unique<BusEnds>();
        main_configuration()->m_audioFollowVideo = true;
        m_strip = std::make_unique<ZVChannel>(1);
        m_strip->InitFilterGraph();
        ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("player"), 1, &m_tap);
    }
    void TearDown() override
    {
        ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("player"), 1, &m_tap);
        m_strip.reset();
        m_ends.reset();
    }

    QString Clip(const QString& name, double seconds, int toneHz = 1000)
    {
        zvtest::MediaFixtures::VideoParams params;
        params.seconds = seconds;
        params.toneHz = toneHz;
        params.width = 160;
        params.height = 90;
        params.gop = 25; // a key frame every second, so a seek lands where it aims
        return m_media.Video(name, params);
    }
    // Runs a menu entry (0 device ... 6 clear) with the dialog it opens answered.
    void RunMenu(int entry, const QString& answer)
    {
        DialogAnswerer answerer(answer);
        QList<QAction*> actions;
        for (QAction* a : m_strip->SourceMenu()->actions())
            if (!a->isSeparator())
                actions << a;
        actions.at(entry)->trigger();
        EXPECT_TRUE(answerer.Answered());
    }
    // Runs a menu entry and hands the first modal dialog it opens (message boxes aside) to `answer`.
    void RunMenuWith(int entry, const std::function<void(QWidget*)>& answer)
    {
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || answered || qobject_cast<ZVMessageBoxDlg*>(modal))
                return;
            answered = true;
            answer(modal);
        });
        poll.start(20);
        QList<QAction*> actions;
        for (QAction* a : m_strip->SourceMenu()->actions())
            if (!a->isSeparator())
                actions << a;
        actions.at(entry)->trigger();
        EXPECT_TRUE(answered) << "no dialog was answered";
    }
    bool PicturesFlow(int timeoutMs = 8000)
    {
        const int before = m_tap.pictures;
        return WaitFor([&] { return m_tap.pictures > before + 5; }, timeoutMs);
    }
    void Command(int type, const std::function<void(PlayControlEvents::PlayControl&)>& fill = {})
    {
        PlayControlEvents::PlayControl c;
        c.nChannel = 1;
        c.nType = type;
        if (fill)
            fill(c);
        emit EventManager::instance()->signalChannelPlayStatus(c);
    }

    zvtest::TempFolder m_records;
    zvtest::MediaFixtures m_media;
    std::unique_ptr<BusEnds> m_ends;
    PictureTap m_tap;
    std::unique_ptr<ZVChannel> m_strip;
};

} // namespace channeltest
