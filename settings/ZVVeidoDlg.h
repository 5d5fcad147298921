#pragma once
// ZVVeidoDlg: the recording page of the system settings. Three tabs over a page stack:
//  - "PGM录制": for the programme's main and sub stream (encoder configurations 0 and 1 of the
//    project), which encoder setting records it or "不开启", and the folder its MP4 files go to.
//    A stream is recorded when its recording-enabled flag and path-set flag are both set and its
//    folder is not empty (the main window checks this when "视频录制" starts).
//  - "通道录制" (hidden): the folder of the per-channel recordings (Media RecordPath).
//  - "音频录制": the folder and format ("mp3" or "aac") of audio recordings.
// The tabs are one form: what is changed on one tab stays while another tab (or another page of
// the settings window) is shown. Save on any tab stores the tab it stands on and every tab with
// changes, with the settings window's other pages (see ZvSettingsPage), and closes the window;
// Cancel closes it storing nothing. The window opened anew shows what was last loaded or stored.
//
// A folder is stored only when it exists or could be made; otherwise "设置路径失败" (or the
// message of the default folder) is shown on the tab that holds it and nothing is stored.
//
// GUI thread only. Encoder settings and configurations are copied under the project model's two
// locks; the Media fields are written under its project lock.
#include "core/ZvEncoderSetting.h"
#include "settings/ZvSettingsPage.h"

#include <QList>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

class ZVVeidoDlg : public ZvSettingsPage
{
    Q_OBJECT

public:
    explicit ZVVeidoDlg(QWidget* parent = nullptr);
    ~ZVVeidoDlg() override;

    // Clicks a tab as the operator would: 0 PGM, 1 channel, 2 audio; other values do nothing.
    void ClickRecordButton(int kind);

    QComboBox* MainStreamCombo() const { return m_pMainCombo; }
    QComboBox* SubStreamCombo() const { return m_pSubCombo; }
    bool HasEditsToStore() const override;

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
    void ShowStored() override;
    QString RefuseToStore(bool own) override;
    void StoreEdits(bool own) override;

private:
    // The tabs, in the order of their buttons and sub-pages.
    enum Tab { kPgmTab = 0, kChannelTab = 1, kAudioTab = 2, kTabCount };
    // What the form shows, tab by tab.
    struct Form {
        QString names[2];  // the encoder chosen for the main and the sub stream
        QString paths[2];  // their folders
        QString channel;   // the channel recording folder
        QString audio;     // the audio recording folder
        QString format;    // "mp3", "aac" or empty
        bool SameTab(const Form& o, int tab) const;
    };

    Form Shown() const;
    // Whether the tab's part of the form differs from what is stored.
    bool Edited(int tab) const;
    // Whether a save stores the tab: the tab whose Save was pressed (when the page's own button
    // saves), or a tab with changes.
    bool Storing(int tab, bool own) const;
    // Whether every folder of `tab` exists or could be made (a folder is made on the way).
    bool FoldersUsable(int tab) const;
    void StorePgm();
    void StoreChannelFolder();
    void StoreAudio();
    void SaveFromTab(int tab);
    void ShowTab(int tab);

    void BuildForm();
    QWidget* BuildPgmPage();
    QWidget* BuildChannelPage();
    QWidget* BuildAudioPage();
    void SetUpPage();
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
    QString m_strAudioPath;    // the audio folder last loaded or stored
    QString m_strAudioFormat;  // and its format
    Form m_stored;             // the form as last built, put back or stored
    int m_iSavingTab = kPgmTab;  // the tab whose Save button saves the window
    QStringList m_rememberedPaths;
    QStringList m_rememberedNames;
    QStringList m_loadedPaths;
    QString m_strComboStyle;
};
