#pragma once
// ZVCornerMarkTabChildWidget: a bare corner-logo page: a dark page holding one resizable scroll
// area with an empty content widget. It has no logic of its own; the console's corner-logo page
// is built from ZVCornerMarkBaseWidget panels instead, and nothing opens this one yet.
//
// GUI thread only.
#include <QWidget>

class QScrollArea;

class ZVCornerMarkTabChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVCornerMarkTabChildWidget(QWidget* parent = nullptr);
    ~ZVCornerMarkTabChildWidget() override;

    // The form.
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
};
