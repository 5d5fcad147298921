#pragma once
// ZVVeidoDlg: the recording page of the system settings. Three tabs over a page stack:
//  - "PGM录制": for the programme's main and sub stream (encoder configurations 0 and 1 of the
//    project), which encoder setting records it or "不开启", and the folder its MP4 files go to.
//    A stream is recorded when its recording-enabled flag and path-set flag are both set and its
//    folder is not empty (the main window checks this when "视频录制" starts).
//  - "通道录制" (hidden): the folder of the per-channel recordings (Media RecordPath).
//  - "音频录制": the folder and format ("mp3" or "aac") of audio recordings.
// Save on a tab writes the project and closes the settings window (the page's grandparent: page,
// page stack, window); Cancel closes it without writing. Each showing puts back what was last
// loaded or saved.
//
// A folder is stored only when it exists or could be made; otherwise "设置路径失败" (or the
// message of the default folder) is shown and nothing is stored.
//
// GUI thread only. Encoder settings and configurations are copied under the project model's two
// locks; the Media fields are written under its project lock.
#include "config/ZvEncoderSetting.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

class ZVVeidoDlg : public QWidget
{
    Q_OBJECT

public:
    explicit ZVVeidoDlg(QWidget* parent = nullptr);
    ~ZVVeidoDlg() override;

    // Clicks a tab as the operator would: 0 PGM, 1 channel, 2 audio; other values do nothing.
    void ClickRecordButton(int kind);

    QComboBox* MainStreamCombo() const { return m_pMainCombo; }
    QComboBox* SubStreamCombo() const { return m_pSubCombo; }

    // The form.
    QWidget* widget = nullptr;
    QPushButton* m_PGMRecordingPushButton = nullptr;
    QPushButton* m_channelRecordingPushButton = nullptr;
    QPushButton* m_channelAudioRecordingPushButton = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* page = nullptr;
    QWidget* page_2 = nullptr;
    QWidget* page_3 = nullptr;
    QTableWidget* vedioTableWidget = nullptr;
    QPushButton* m_pstChangeSaveAddr = nullptr;
    QPushButton* m_SavePGMRecordingPushButton = nullptr;
    QPushButton* m_CancelPGMRecordingPushButton = nullptr;
    QLineEdit* m_labRecord = nullptr;
    QPushButton* m_pbRecordButton = nullptr;
    QPushButton* m_saveChannelRecordingPushButton = nullptr;
    QPushButton* m_cancelChannelRecordingPushButton = nullptr;
    QCheckBox* m_pSelectMp3CheckBox = nullptr;
    QCheckBox* m_pSelectAACCheckBox = nullptr;
    QLineEdit* m_labAudioRecord = nullptr;
    QPushButton* m_pbAudioRecordButton = nullptr;
    QPushButton* m_saveChannelAudioRecordingPushButton = nullptr;
    QPushButton* m_cancelChannelAudioRecordingPushButton = nullptr;

public slots:
    void FushEncoderName();
    void OnSave();
    void slotsChangeSaveAddr();
    void slotsPGMRecordingPushButton();
    void slotsChannelRecordingPushButton();
    void slotsPGMRecordingCancel();
    void slotsChannelRecordingCancel();
    void slotsRecordButton();
    void slotsChangeChannelRecordAddr();
    void slotsChannelAudioRecordingPushButton();
    void slotsChannelAudioRecordingCancel();
    void slotsAudioRecordButton();
    void slotsChangeChannelAudioRecordAddr();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildPgmPage();
    QWidget* BuildChannelPage();
    QWidget* BuildAudioPage();
    void SetUpPage();
    void CloseHub();
    // The program folder + `suffix` when `stored` is empty, made when missing; a folder that
    // cannot be made shows `failure` and sets *made false.
    QString FolderOrDefault(const QString& stored, const QString& suffix, const QString& failure, bool* made);
    void LoadChannelFolder();
    void LoadAudioFolder();
    void ShowPathCells(const QString& main, const QString& sub);
    // Asks for a folder and shows it in `field` once it exists or was made.
    void PickFolderInto(QLineEdit* field);

    QList<ZvEncoderSetting> m_encoderSettings;
    std::vector<ZvEncoderConfig> m_configs;
    QComboBox* m_pMainCombo = nullptr;
    QComboBox* m_pSubCombo = nullptr;
    QString m_strChannelPath;
    QStringList m_rememberedPaths;
    QStringList m_rememberedNames;
    QStringList m_loadedPaths;
    QString m_strComboStyle;
};
