#pragma once
// DeviceConfigDialog: the page of the input-format dialog for a channel whose source is a
// capture device. The operator chooses the capture size, the colour format and the audio sample
// rate, and can ask for the capture driver's own settings ("视频捕捉过滤器", which only emits
// SignalVedioCaptureFilter for the owner).
//
// The sizes are the device's own formats, read from the device catalogue when the page is
// built, each as "<w> x <h>(<aspect>)" after "自动" (the device's own size, 0 x 0). A device
// the catalogue does not know offers "自动" alone.
//
// OK confirms the three choices, sets m_bChanged and closes the owner (which takes the choices
// over and clears the flag); cancel closes the owner and confirms nothing. Once a choice was
// confirmed, each showing selects it again. Without an owner the buttons close the page itself.
//
// GUI thread only.
#include <QDialog>
#include <QMap>
#include <QPair>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class DeviceConfigDialog : public QDialog
{
    Q_OBJECT

public:
    DeviceConfigDialog(int channel, const QString& videoDevice, const QString& audioDevice, QWidget* owner,
                       QWidget* parent);
    ~DeviceConfigDialog() override;

    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    QString GetColorFormat() const { return m_strColorFormat; }
    QString GetSampleRate() const { return m_strSampleRate; }
    // Makes these the current choice and selects the matching entries (the chosen size text
    // stays as it was).
    void SetCurrentFormat(int width, int height, const QString& colorFormat, const QString& sampleRate);

    // "1920 x 1080(16:9)": the size with its aspect ratio reduced by the greatest common
    // divisor; a size that is not positive reads "(0:0)".
    static QString ResolutionText(int width, int height);

    // Set by OK; the owner reads and clears it.
    bool m_bChanged = false;

    // The form.
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QComboBox* m_pstResolutionList = nullptr;
    QComboBox* m_pstColorSpaceList = nullptr;
    QComboBox* m_pstSampleRateList = nullptr;
    QPushButton* m_pbFilter = nullptr;
    QFrame* line_2 = nullptr;
    QPushButton* m_pstStartButton = nullptr;
    QPushButton* m_pstCloseButton = nullptr;

signals:
    void SignalVedioCaptureFilter();

public slots:
    void onAccept();
    void onClose();

    // Escape: as cancel, so a page never leaves its owner's stack empty.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void FillResolutions();
    void CloseOwnerOrSelf();

    int m_iChannel;
    QString m_strVideoDevice;
    QString m_strAudioDevice;
    QString m_strResolution;
    int m_iWidth = 0;
    int m_iHeight = 0;
    QString m_strColorFormat;
    QString m_strSampleRate;
    QMap<QString, QPair<int, int>> m_resolutions;
    QWidget* m_pOwner;
};
