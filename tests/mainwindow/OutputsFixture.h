#pragma once
// The main window with its outputs, for the output tests: a window on a program folder of its own,
// its recording lines and sound recording set up as the buttons do, and the recordings the disk
// tests run.
#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "output/ZvAACFilter.h"
#include "output/ZvMp3Filter.h"
#include "platform/ZvClock.h"
#include "platform/ZvInstanceMutex.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/EventCatch.h"
#include "tests/support/ProgrammeFeed.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace outputstest {


template <typename T> using Catch = zvtest::EventCatch<T>;

template <typename T> using DialogAnswerer = zvtest::DialogAnswerer<T>;

using zvtest::FeedProgramme;

// The names of the filters `name` delivers to.
inline QStringList NextNames(const QString& name)
{
    QStringList names;
    if (ZvFilter* f = ZvTotalFilterMap::GetInstance()->GetFilter(name))
        if (auto nexts = f->GetNextSnapshot())
            for (ZvFilter* next : *nexts)
                names << next->GetName();
    return names;
}

inline void ClickOk(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("确定"))
            button->click();
}

class OutputsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        ZVCorvanta::SetProcessExitForTesting([](int) {});
        servicetest::ResetSession();
    }
    void TearDown() override
    {
        ZVCorvanta::SetFreeSpaceProbeForTesting(nullptr);
        m_window.reset();
        servicetest::ResetSession();
        ZVCorvanta::SetProcessExitForTesting(nullptr);
        SetExeDirectoryForTesting("");
    }
    ZVCorvanta& Start()
    {
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, 1280, 720, 25, m_program.FilePath("default.xml"));
        m_window->hide();
        m_window->InitChannels();
        return *m_window;
    }
    // Output record `line` records with setting `name` into `folder`.
    void SetRecordLine(size_t line, const QString& name, const QString& folder)
    {
        std::vector<ZvEncoderConfig> records = CopyOutputRecords(ZvProjectModel::Instance());
        records.resize(std::max(records.size(), line + 1));
        QList<ZvEncoderSetting> settings;
        {
            QMutexLocker lock(&ZvProjectModel::Instance()->EncoderSettingsMutex());
            settings = ZvProjectModel::Instance()->GetEncoderSettings();
        }
        for (const ZvEncoderSetting& s : settings)
            if (s.codername == name)
                records[line].recordSetting = ZvEncoderSetting(s);
        records[line].recordSetting.bEnableA = records[line].recordSetting.bEnableB = true;
        records[line].recordSetting.target = folder;
        ReplaceOutputRecords(ZvProjectModel::Instance(), records);
    }

    // Channel 2's sound recording into `folder` as `format` ("aac", "mp3"), started as its button
    // starts it (channel 2 being empty here).
    void StartSoundRecording(const QString& folder, const char* format)
    {
        {
            QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordPath(folder);
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordFormat(format);
        }
        m_window->ui.m_selectAudioRecordPushButton->setText(QStringLiteral("通道2"));
        m_window->ui.m_selectAudioRecordPushButton->setToolTip(QStringLiteral("通道2"));
        m_soundAsked = platform::timeGetTime();
        m_window->m_bAudioRecording = m_window->StartAudioRecord();
        // The channel's player releases its sound once the recording is linked after it: the
        // first block fed is stamped no earlier than the file's start, however long the start took.
        m_soundStart = platform::timeGetTime();
        m_soundSamples = 0;
    }
    // The next second of tone into the running sound recording, as channel 2's player releases
    // it: stamped with the times it plays at from the recording's start on, handed over at once.
    void FeedSoundRecording()
    {
        ZvFilter* writer = m_window->m_outputs.aac ? static_cast<ZvFilter*>(m_window->m_outputs.aac)
                                                   : static_cast<ZvFilter*>(m_window->m_outputs.mp3);
        for (int i = 0; i < 50 && writer; ++i, m_soundSamples += 960) {
            ZvFrameHolder pcm = zvtest::TonePcm(1000, 48000, 2, m_soundSamples, 960,
                                                m_soundStart + uint32_t(m_soundSamples / 48), 8000);
            writer->InputData(pcm);
        }
    }

    // A recording the disk tests run: how it starts into a folder, a second of what it records,
    // and whether it is shown as running.
    struct RecordingKind {
        const char* name;
        std::function<void(const QString&)> start;
        std::function<void()> feed;
        std::function<bool()> running;
    };
    // The programme recording (output line 0 with setting "2"), channel 2's sound as AAC and as MP3.
    std::vector<RecordingKind> RecordingKinds()
    {
        ZVCorvanta& w = *m_window;
        auto sound = [this](const char* format) {
            return RecordingKind{format, [this, format](const QString& folder) { StartSoundRecording(folder, format); },
                                 [this] { FeedSoundRecording(); }, [this] { return m_window->m_bAudioRecording; }};
        };
        const RecordingKind programme{"programme",
                                      [this, &w](const QString& folder) {
                                          zvtest::TakeProgrammeFeed();  // its first picture is the first one fed
                                          SetRecordLine(0, QStringLiteral("2"), folder);
                                          w.ui.m_pStartRecordingPushButton->click();
                                      },
                                      [] { FeedProgramme(1.0); }, [this] { return m_window->m_bRecording; }};
        return {programme, sound("aac"), sound("mp3")};
    }
    // Feeds a started recording a second at a time, for at most `seconds`, until it stops by
    // itself; true once it is no longer shown as running. Between seconds the window's pending
    // events run (its status tick ends a recording whose file failed); the stop itself is waited
    // for after the last second, however long the machine takes to write what was fed.
    static bool FeedUntilItStops(const RecordingKind& kind, int seconds)
    {
        for (int second = 0; second < seconds && kind.running(); ++second) {
            kind.feed();
            QCoreApplication::processEvents();
        }
        return zvtest::WaitFor([&] { return !kind.running(); }, 20000);
    }

    uint32_t m_soundAsked = 0;  // the clock when the sound recording was asked to start
    uint32_t m_soundStart = 0;  // the clock when it had started: the first block fed plays then
    int64_t m_soundSamples = 0;
    zvtest::TempFolder m_program;
    ZvInstanceMutex m_mutex{QStringLiteral("ZvOutputsTest")};
    std::unique_ptr<ZVCorvanta> m_window;
};

} // namespace outputstest
