#pragma once
// SourceSelectionDialog: the modal dialog in which the operator picks what a channel opened as a
// device shows: a video capture device with an audio capture device (both from the device
// catalogue), a DeckLink card (listed among the video devices) or, later, a live activity.
//
//   SourceSelectionDialog dlg(QStringLiteral("device"), strip);
//   if (dlg.exec() == QDialog::Accepted) { dlg.GetVideoName(); dlg.GetAudioName(); ... }
//
// This is the smallest form of the dialog: two lists and OK/Cancel. The lists come from the
// device catalogue as it stands when the dialog is built; live activities are not offered yet.
//
// GUI thread only.
#include <QDialog>
#include <QString>

class QComboBox;

class SourceSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    SourceSelectionDialog(const QString& kind, QWidget* parent);

    QString GetVideoName() const { return m_strVideoName; }
    QString GetAudioName() const { return m_strAudioName; }
    // True when the chosen video device is a DeckLink card of the catalogue.
    bool HasVideoDevice() const;
    bool IsActivitySource() const { return m_bActivity; }
    qint64 GetActivityId() const { return m_llActivityId; }

    QComboBox* VideoList() const { return m_pVideo; }
    QComboBox* AudioList() const { return m_pAudio; }

public slots:
    void accept() override;

private:
    QString m_strKind;
    QString m_strVideoName;
    QString m_strAudioName;
    bool m_bActivity = false;
    qint64 m_llActivityId = 0;
    QComboBox* m_pVideo = nullptr;
    QComboBox* m_pAudio = nullptr;
};
