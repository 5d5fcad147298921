#pragma once
// Mp4ConfigDialog: the modal dialog in which the operator defines one new encoder setting: a name,
// the encoder type, the H.264 picture size, bit rate, frame rate, key-frame interval, profile and
// zero-latency switch, and the AAC sample rate and bit rate.
//
//   Mp4ConfigDialog dialog(page);
//   if (dialog.exec() == QDialog::Accepted) use(dialog.m_setting);
//
// The dialog stores nothing: the encoder table page takes the result into a new row and saves it
// with the table. The result's internal name (codername) is the millisecond clock read when the
// dialog was built. Units of the result: bit/s, milliseconds, Hz, frames per second.
//
// GUI thread only.
#include "core/ZvEncoderSetting.h"
#include "shell/ZVBaseDlg.h"

#include <QPoint>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class Mp4ConfigDialog : public ZVBaseDlg
{
    Q_OBJECT

public:
    // The dialog for a new setting: type list from the encoder registry, presets selected.
    explicit Mp4ConfigDialog(QWidget* parent);
    // Filled from setting `index` of the project's encoder list (nothing happens for an index
    // outside it) and shown without a modal loop. Its type list stays empty.
    Mp4ConfigDialog(QWidget* parent, int index);
    ~Mp4ConfigDialog() override;

    // Checks the fields in form order and fills m_setting: 0, or the code of the first empty
    // field (-1 name, -2 width or height, -3 video bit rate, -4 frame rate, -5 key-frame interval,
    // -6 profile, -7 sample rate, -8 audio bit rate) after showing its message. A name already
    // taken gives -9, a width or height outside 1..kMaxSide -2.
    int SaveSetting();

    // The largest picture side an encoder setting may have.
    static constexpr int kMaxSide = 8192;
    // The display names a new setting may not take; the new-setting constructor starts with
    // those of the project's encoder list, the opener may put its own (unsaved) list instead.
    void SetTakenNames(const QStringList& names);

    // The result, complete after an accepted run.
    ZvEncoderSetting m_setting;

    // The form.
    QWidget* Mp4ConfigDlgChildWidget = nullptr;
    QLabel* label_16 = nullptr;
    QPushButton* Mp4ConfigDialogClosePushButton = nullptr;
    QLineEdit* m_leEncoderName = nullptr;
    QComboBox* m_pEncoderTypeCombox = nullptr;
    QGroupBox* groupBox = nullptr;
    QLineEdit* m_pstVideoWidth = nullptr;
    QLineEdit* m_pstVideoHeight = nullptr;
    QPushButton* m_pstTypicalResolutions = nullptr;
    QComboBox* m_pstComboBoxVideoBitrate = nullptr;
    QComboBox* m_pstComboFrameRate = nullptr;
    QComboBox* m_pstComboKeyFrameInterval = nullptr;
    QComboBox* m_pstComboH264Profile = nullptr;
    QCheckBox* m_pstZeroLatencyCheckBox = nullptr;
    QGroupBox* groupBox_4 = nullptr;
    QComboBox* m_pstComboBoxAudioSampleRate = nullptr;
    QComboBox* m_pstComboBoxAudioBitrate = nullptr;
    QPushButton* m_pstSaveButton = nullptr;
    QPushButton* m_bConcel = nullptr;

    // The twelve entries of the typical-size menu, in menu order.
    static const QStringList& TypicalResolutions();
    // Applies a menu entry: both numbers of "W x H ..." read and non-zero set the two fields.
    void ApplyResolutionEntry(const QString& entry);

public slots:
    void onClickTypicalResolutionsButton();
    void onClickSaveButton();
    void showResolutionMenu(QPoint pos);
    void onMp4ConfigComboChanged(QString text);

private:
    void BuildForm();
    void FillPresets();
    QComboBox* Combo(const char* name, const QStringList& entries, int selected);

    ZvVideoEncoderParam m_video;
    ZvAudioEncoderParam m_audio;
    QStringList m_takenNames;
};
