#pragma once
// ZVCGImage: the CG setting page that replaces the picture of a picture item: the picture's
// path with an upload button, add / delete / clean buttons and a list. Only the form: nothing
// opens it yet.
//
// GUI thread only.
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class ZVCGImage : public QWidget
{
    Q_OBJECT

public:
    explicit ZVCGImage(QWidget* parent);
    ~ZVCGImage() override;

    // The form.
    QLabel* label = nullptr;
    QLineEdit* imageDirLineEdit = nullptr;
    QPushButton* uploadPushButton = nullptr;
    QPushButton* addPushButton = nullptr;
    QPushButton* deletePushButton = nullptr;
    QPushButton* cleanPushButton = nullptr;
    QListWidget* listWidget = nullptr;
};
