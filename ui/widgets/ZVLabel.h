#pragma once
// ZVLabel: the label of the console's own widget set. A plain QLabel whose identifier (an
// object-name-like string chosen by the caller) becomes its object name, so style sheets and
// tests find it by that name.
//
// GUI thread only.
#include <QLabel>
#include <QString>

class ZVLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ZVLabel(const QString& name, QWidget* parent = nullptr);
    ~ZVLabel() override;
};
