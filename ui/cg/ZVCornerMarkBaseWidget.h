#pragma once
// ZVCornerMarkBaseWidget: one corner-logo panel of the main window's overlay area (the console
// has four, numbered 1 to 4). It puts one picture over PGM, PVW or both, flush in a corner or at
// a place and scale picked in the position dialog. Pictures larger than 320 x 240 are shrunk to
// fit, keeping their shape. Panel n keeps its picture path in the project's corner-logo entry n.
// The panel draws nothing: it sends CLoaclCGInfo records (type 2, index n) on the event bus
// (InputLocalCGInfo) and the buses' overlay filters show, move or remove the picture.
//
// GUI thread only; the project mutex is held only while the panel's entry is read or written.
#include "core/events/InputEvents.h"

#include <QWidget>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class ZVCornerMarkBaseWidget : public QWidget
{
    Q_OBJECT

public:
    ZVCornerMarkBaseWidget(int index, QWidget* parent = nullptr);
    ~ZVCornerMarkBaseWidget() override;

    // Reloads the picture path from the project and takes the logo off both buses.
    void ResetState();
    // Writes the path field into the project's entry (an empty field clears it).
    void SavePicturePath();

    // A picture's size once fitted into 320 x 240 (unchanged when it fits already).
    static QSize FittedSize(const QSize& picture);

    InputEvents::CLoaclCGInfo Record() const { return m_stCGInfo; }

    // The form.
    QLabel* label = nullptr;
    QCheckBox* PGMcheckBox = nullptr;
    QCheckBox* PVMcheckBox = nullptr;
    QPushButton* m_pbChosePic = nullptr;
    QLineEdit* m_lePicPath = nullptr;
    QPushButton* left_topPushButton = nullptr;
    QPushButton* right_topPushButton = nullptr;
    QPushButton* left_bottomPushButton = nullptr;
    QPushButton* right_bottomPushButton = nullptr;
    QPushButton* user_definePushButton = nullptr;

public slots:
    void slotSuperScripit();
    void userDefinePositionSlot();
    void SlotChosePic();
    void SlotLeftTop();
    void SlotRightTop();
    void SlotLeftBottom();
    void SlotRightBottom();
    void slotinputChangeSize(const InputEvents::CChangeSizeInfo& info);
    void SlotPVMCheckBox(int state);
    void SlotPGMCheckBox(int state);

private:
    void BuildForm();
    void LoadFromProject();
    void LoadPicture();
    void PlaceLogo(int position);
    void PlaceCustom();
    void SendToTargets();
    void Send(bool programme, bool show);

    InputEvents::CLoaclCGInfo m_stCGInfo;
    int m_nIndex = 1;
    int m_nPosition = 0;
    double m_dbX = 0.0;
    double m_dbY = 0.0;
    double m_dbSize = 1.0;
    int m_nPicWidth = 0;
    int m_nPicHeight = 0;
    int m_nX = 0;
    int m_nY = 0;
    // The position dialog, owner pair (0, panel number); null where the console has none.
    QDialog* m_pLocationSetDlg = nullptr;
};
