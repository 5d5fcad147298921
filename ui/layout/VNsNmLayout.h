#pragma once
// VNsNmLayout: a vertical box layout without spacing or margins, the building block of the
// layout thumbnails and the picture editors.
//
// GUI thread only.
#include <QVBoxLayout>

class VNsNmLayout : public QVBoxLayout
{
    Q_OBJECT

public:
    explicit VNsNmLayout(QWidget* parent = nullptr);
    ~VNsNmLayout() override;
};
