#pragma once
// ZVButton: the push button of the console's own widget set. A plain QPushButton; `name` becomes
// the object name, so style sheets reach it by name ("ZVButton#close") as well as by the dynamic
// property "type" that editors write into it.
//
// GUI thread only.
#include <QPushButton>
#include <QString>

class ZVButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ZVButton(QWidget* parent = nullptr);
    ZVButton(const QString& name, QWidget* parent = nullptr);
    ~ZVButton() override;
};
