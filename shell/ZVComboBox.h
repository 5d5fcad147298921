#pragma once
// ZVComboBox: a combo box in the dark theme: white text on a transparent face, the console's
// drop-down arrow and a white pop-up list (a QListView, so items are 30 pixels high) with an
// orange selection. Setting the dynamic property "type" to
// "ZVPictureAndChannelSelectWidget_comboBox" (then re-polishing) gives the framed look of the
// picture-in-picture panel on top.
//
// GUI thread only.
#include <QComboBox>

class ZVComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ZVComboBox(QWidget* parent = nullptr);
    ~ZVComboBox() override;

    static const char* StyleSheet();
};
