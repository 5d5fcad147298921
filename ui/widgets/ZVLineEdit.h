#pragma once
// ZVLineEdit: the line edit of the console's own widget set; a plain QLineEdit, kept as a type
// of its own so style sheets can select the editors' fields ("ZVLineEdit[type=...]").
//
// GUI thread only.
#include <QLineEdit>

class ZVLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ZVLineEdit(QWidget* parent = nullptr);
    ~ZVLineEdit() override;
};
