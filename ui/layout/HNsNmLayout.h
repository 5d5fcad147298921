#pragma once
// HNsNmLayout: a horizontal box layout without spacing or margins, the building block of the
// layout thumbnails and the picture editors.
//
// GUI thread only.
#include <QHBoxLayout>

class HNsNmLayout : public QHBoxLayout
{
    Q_OBJECT

public:
    explicit HNsNmLayout(QWidget* parent = nullptr);
    ~HNsNmLayout() override;
};
