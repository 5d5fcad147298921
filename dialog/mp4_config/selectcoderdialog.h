#pragma once
// selectcoderdialog: the encoder choice of a live start. Lists the project's encoder settings by
// their shown names; accepting with a row chosen keeps a copy of that setting with both
// selection flags set.
//
// Threads: GUI thread.
#include "core/ZvEncoderSetting.h"

#include <QDialog>

class QListWidget;

class selectcoderdialog : public QDialog {
    Q_OBJECT
public:
    explicit selectcoderdialog(QWidget* parent = nullptr);

    // Chooses row `row` of the list (tests and keyboard use).
    void ChooseRow(int row);
    bool HasChosenSetting() const { return m_bChosen; }
    ZvEncoderSetting ChosenSetting() const { return m_chosen; }

private:
    void Confirm();

    QListWidget* m_list = nullptr;
    QList<ZvEncoderSetting> m_settings;
    ZvEncoderSetting m_chosen;
    bool m_bChosen = false;
};
