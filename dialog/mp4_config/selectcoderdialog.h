#pragma once
// selectcoderdialog: the encoder choice of a live start. Lists the project's encoder settings by
// their shown names (the first setting of a name stands for it); OK reads the project's list again
// and keeps a copy of the setting of that name with both readiness flags set, so the push starts
// with what the project holds at that moment. OK accepts even when no setting matched; the close
// button rejects.
//
//   selectcoderdialog dialog;
//   if (dialog.exec() == QDialog::Accepted && dialog.HasChosenSetting()) use(dialog.ChosenSetting());
//
// Threads: GUI thread.
#include "config/ZvEncoderSetting.h"
#include "shell/ZVBaseDlg.h"

#include <QMap>

class QComboBox;
class QLabel;
class QPushButton;

class selectcoderdialog : public ZVBaseDlg {
    Q_OBJECT
public:
    explicit selectcoderdialog(QWidget* parent = nullptr);
    ~selectcoderdialog() override;

    // Makes item `row` of the combo box current (keyboard use and tests).
    void ChooseRow(int row);
    bool HasChosenSetting() const { return m_bChosen; }
    ZvEncoderSetting ChosenSetting() const { return m_chosen; }

    QLabel* m_pTitleLabel = nullptr;
    QPushButton* m_pClosePushButton = nullptr;
    QLabel* m_pPromptLabel = nullptr;
    QComboBox* m_pCoderComboBox = nullptr;
    QPushButton* m_pOkPushButton = nullptr;

public slots:
    void slotsSelectCoder();

private:
    ZvEncoderSetting m_chosen;
    bool m_bChosen = false;
    QMap<QString, QString> m_names;  // shown name -> internal name, the first setting of a name
};
