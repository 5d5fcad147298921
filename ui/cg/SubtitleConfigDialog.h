#pragma once
// SubtitleConfigDialog: the modal dialog in which the operator styles the subtitle overlay:
// family, point size, bold, italic, colour, and either one of six fixed places or a moving
// subtitle ("开启") with its travel time in seconds and a repeat count. It opens on the
// project's subtitle style; the opener sets the moving flag and repeat index from its own
// record (SetCurrentConfig). "确定" checks that nothing is empty, rewrites the project's
// subtitle style (other fields take their fresh values) and accepts; the opener then reads
// everything, moving flag and repeat index included, through the getters.
//
// GUI thread only; the project mutex is held only while the style is copied in or out.
#include "shell/ZVBaseDlg.h"

#include <QColor>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SubtitleConfigDialog : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit SubtitleConfigDialog(QWidget* parent = nullptr);
    ~SubtitleConfigDialog() override;

    // The six places: list texts and the keys the project stores, index = place index.
    static const QStringList& PlaceTexts();
    static const QStringList& PlaceKeys();

    void SetCurrentConfig(int alignment, int cycleIndex);

    QString GetFontName() const;
    int GetFontSize() const;
    bool IsFontBold() const;
    bool IsFontItalic() const;
    QColor GetFontColor() const;
    int GetAlignment() const;        // -1 moving, else 0..5
    double GetMoveSpeed() const;
    int GetCycleCountIndex() const;  // 0 endless, n = n repeats

    // The form.
    QWidget* subtitleConfigDlgChildWidget = nullptr;
    QPushButton* subtitleConfigDlgClosePushButton = nullptr;
    QComboBox* m_pstComboFontList = nullptr;
    QComboBox* m_pstComboFontSize = nullptr;
    QPushButton* m_pstColorButton = nullptr;
    QCheckBox* m_pstFontBoldCheckBox = nullptr;
    QCheckBox* m_pstFontItalicCheckBox = nullptr;
    QComboBox* m_pstComboAlignment = nullptr;
    QCheckBox* m_pSubtitleUseOrNotCheckBox = nullptr;
    QLineEdit* m_pstMoveSpeed = nullptr;
    QLabel* m_pSpeedLabel = nullptr;
    QComboBox* m_pCycleCountComboBox = nullptr;
    QPushButton* m_pstSaveButton = nullptr;
    QPushButton* m_pstCancelButton = nullptr;

public slots:
    void onClickSaveButton();
    void onClickColorButton();
    void SlotSubtitleUseOrNotCheckBox(int state);

private:
    void BuildForm();
    void LoadFromProject();
    void EnableMoving(bool moving);
    bool Refuse(const QString& text);
};
