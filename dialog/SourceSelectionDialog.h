#pragma once
// SourceSelectionDialog: the modal dialog in which the operator picks what a channel opened as a
// device shows: a video capture device with an audio capture device (both from the device
// catalogue), a DeckLink card (listed among the video devices as "Blackmagic <model>") or the
// stream of one of the parallel lives of the current live activity (the session's multi-live
// list, received through its "hdlUrl").
//
//   SourceSelectionDialog dlg(QStringLiteral("device"), strip);
//   if (dlg.exec() == QDialog::Accepted) {
//       if (dlg.HasVideoDevice()) ...            // a DeckLink card
//       else if (dlg.IsActivitySource()) ...     // dlg.GetVideoName() is the live's address
//       else ...                                  // a capture device and an audio device
//   }
//
// Kinds: "device" (the one the console uses), "file" (a media file chosen through "File
// Source..."), "image" (a picture chosen at once, before the dialog shows) and "url" (an
// address typed into the video box, trimmed on OK). Any other kind fills nothing.
//
// The lives are copied when the dialog is built, so a list the service replaces later does not
// reach an open dialog. Entries read "在线 -- <name>" (the live has an id) or "不在线 -- <name>";
// OK matches the video text against both marks of every live, first live first, whatever its
// id. The combo boxes are editable: a typed name is taken as it is.
//
// The dialog itself checks no name: whether a name opens is decided by the source the opener
// builds from it. GUI thread only.
#include "guest/Activity.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

class SourceSelectionDialog : public QDialog
{
    Q_OBJECT

public:
    SourceSelectionDialog(const QString& kind, QWidget* parent);
    ~SourceSelectionDialog() override;

    QString GetVideoName() const { return m_strVideoName; }
    QString GetAudioName() const { return m_strAudioName; }
    bool IsActivitySource() const { return m_bActivity; }
    quint64 GetActivityId() const { return m_ullActivityId; }
    // True when the chosen video name is a DeckLink card of the catalogue's video list.
    bool HasVideoDevice() const;

    // The texts of the two marks in front of a live's name.
    static QString OnlineEntry(const QString& name);
    static QString OfflineEntry(const QString& name);

    // The form.
    QWidget* SourceSelectionDialogChildWidget = nullptr;
    QLabel* label = nullptr;
    QPushButton* SourceSelectionDialogClosePushButton = nullptr;
    QWidget* m_pWidgetContent = nullptr;
    QLabel* m_pstVideoDevice = nullptr;
    QComboBox* m_pstVideoSourceCombo = nullptr;
    QLabel* m_pstAudioDevice = nullptr;
    QComboBox* m_pstAudioSourceCombo = nullptr;
    QPushButton* m_pstOkButton = nullptr;
    QPushButton* m_pstCancelButton = nullptr;

public slots:
    void videoActivated(const QString& text);
    void audioActivated(const QString& text);
    void onOk();
    void onCancel();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void BuildForm();
    void FillForKind();
    void FillDevices();
    // Runs the file chooser; a chosen file is added to both boxes and shown in both.
    void ChooseInto(const QString& caption, const QString& filter);
    // The first file chosen; empty when the chooser was cancelled. Updates the last folder.
    QString ChooseFile(const QString& caption, const QString& filter);

    QString m_strVideoName;
    QString m_strAudioName;
    bool m_bActivity = false;
    quint64 m_ullActivityId = 0;
    QList<Activity> m_lives;
    QString m_strKind;
    QPoint m_dragOffset;
    bool m_bDragging = false;
};
