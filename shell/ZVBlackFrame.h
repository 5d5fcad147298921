#pragma once
// ZVBlackFrame: the black-frame page of the system settings. It chooses what the programme shows
// while black screen is on: solid black, the colour-bar picture or a picture file. Its confirm
// button announces the choice on the event bus (EventManager::SetBlackScreen), where the
// programme mixer picks it up, and closes the settings container the page sits in. Nothing is
// stored: the page keeps its choice and path for the rest of the run.
//
// GUI thread only.
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ZVBlackFrame : public QWidget
{
    Q_OBJECT

public:
    explicit ZVBlackFrame(QWidget* parent = nullptr);
    ~ZVBlackFrame() override;

    QGroupBox* groupBox = nullptr;
    QCheckBox* m_pPureColorCheckBox = nullptr;
    QLabel* label = nullptr;
    QCheckBox* m_pColorBarCheckBox = nullptr;
    QLabel* label_2 = nullptr;
    QCheckBox* m_pUserDefineCheckBox = nullptr;
    QLineEdit* m_pstPathEdit = nullptr;
    QPushButton* m_pDirPushButton = nullptr;
    QPushButton* m_pBlackFrameConfirmButton = nullptr;

public slots:
    // Lets the operator pick a picture file into the path field; the choice of option stays.
    void openImageSlot();
    // Announces the checked option and closes the settings container.
    void confirmSlot();

private:
    void SetupUi();
};
