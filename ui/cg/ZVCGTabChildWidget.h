#pragma once
// ZVCGTabChildWidget: a CG tool page: a scroll area above a bar of four icon buttons and two
// groups of picture buttons (pushButton_7 toggles). Only the form: nothing opens it yet.
//
// GUI thread only.
#include <QWidget>

#include <array>

class QPushButton;
class QScrollArea;

class ZVCGTabChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVCGTabChildWidget(QWidget* parent);
    ~ZVCGTabChildWidget() override;

    // The form. buttons[i] is "pushButton" (i = 0) or "pushButton_<i + 1>".
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QWidget* widget_2 = nullptr;
    QWidget* widget = nullptr;
    QWidget* widget_3 = nullptr;
    std::array<QPushButton*, 8> buttons{};

private:
    // A transparent group holding two picture buttons (indexes `first` and `first + 1`).
    QWidget* PictureGroup(const char* name, int first, const char* firstImage, const char* secondImage,
                          bool firstCheckable);
};
