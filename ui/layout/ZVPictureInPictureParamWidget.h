#pragma once
// ZVPictureInPictureParamWidget: one page of the picture-in-picture settings window. It edits one
// picture (role letter "A".."E") of one layout of the switcher state: the channel it shows, its
// size (two sliders that a lock keeps equal) and its position, each slider with a "复位" button
// back to the template's value. A crop group with four sliders is built as well but kept off the
// page; its values still travel with every update.
//
// Every slider change emits SignalUpdateData with all eight values of the page (x, y, x size,
// y size, crop left, top, right, bottom); the window's opener writes them into the layout. The
// channel choice is written here, under the layout lock (ZvPIPModelRules::SetChannel), and
// announced on the event bus (ChangeABCDText, then NotifyPIPValueChange(1)).
//
// With the lock on a size change moves the other size slider too, so one move emits the page's
// values more than once; the last emission carries both sizes equal.
//
// GUI thread only.
#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class ZVButton;
class ZVComboBox;
class ZVSlider;

class ZVPictureInPictureParamWidget : public QWidget
{
    Q_OBJECT

public:
    ZVPictureInPictureParamWidget(QString role, int modelIndex, int style, QWidget* parent = nullptr);
    ~ZVPictureInPictureParamWidget() override;

    // Every slider back to its template value (each change emits as a move would).
    void ResetToDefaults();

    QString Role() const { return m_role; }
    ZVSlider* XSlider() const { return m_pX; }
    ZVSlider* YSlider() const { return m_pY; }
    ZVSlider* XSizeSlider() const { return m_pXSize; }
    ZVSlider* YSizeSlider() const { return m_pYSize; }
    ZVSlider* CropLeftSlider() const { return m_pCropLeft; }
    ZVSlider* CropRightSlider() const { return m_pCropRight; }
    ZVSlider* CropTopSlider() const { return m_pCropTop; }
    ZVSlider* CropBottomSlider() const { return m_pCropBottom; }
    ZVButton* LockButton() const { return m_pLock; }
    QComboBox* ChannelCombo() const;
    // The reset buttons in the order x size, y size, x, y.
    QList<ZVButton*> ResetButtons() const { return m_resetButtons; }

signals:
    void SignalUpdateData(QString role, double x, double y, double xsize, double ysize, double x1, double y1,
                          double x2, double y2);

public slots:
    void Slot_X_Changed(double value);
    void Slot_Y_Changed(double value);
    void Slot_XSize_Changed(double value);
    void Slot_YSize_Changed(double value);
    void Slot_X1_Changed(double value);
    void Slot_X2_Changed(double value);
    void Slot_Y1_Changed(double value);
    void Slot_Y2_Changed(double value);
    void slotLock(bool checked);
    void SlotChannelChange(int index);

private:
    struct Defaults {
        float x = 0, y = 0, xsize = 1, ysize = 1;
        float cropLeft = 0, cropRight = 1, cropTop = 0, cropBottom = 1;
    };

    void InitDefaults();
    void LoadFromModel();
    void EmitUpdate();
    int RoleNumber() const;

    QLayout* BuildChannelRow();
    QGroupBox* BuildSizeGroup();
    QGroupBox* BuildPositionGroup();
    QGroupBox* BuildCropGroup();
    // A slider with the page's validator; `innerName` names its slider part.
    ZVSlider* MakeSlider(int minimum, int maximum, const QString& innerName, bool position);
    // A "复位" button that puts `slider` back to `value`.
    ZVButton* MakeReset(ZVSlider* slider, float value);
    QLabel* MakeLabel(const QString& name, const QString& text);
    void ConnectSliders();

    QString m_role;
    int m_modelIndex;
    int m_style;
    bool m_bLock = false;
    bool m_bXSizeGuard = false;
    bool m_bYSizeGuard = false;
    Defaults m_defaults;

    ZVSlider* m_pXSize = nullptr;
    ZVSlider* m_pYSize = nullptr;
    ZVSlider* m_pX = nullptr;
    ZVSlider* m_pY = nullptr;
    ZVSlider* m_pCropLeft = nullptr;
    ZVSlider* m_pCropRight = nullptr;
    ZVSlider* m_pCropTop = nullptr;
    ZVSlider* m_pCropBottom = nullptr;
    ZVButton* m_pLock = nullptr;
    ZVComboBox* m_pChannel = nullptr;
    QGroupBox* m_pCropGroup = nullptr;
    QList<ZVButton*> m_resetButtons;
};
