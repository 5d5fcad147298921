#pragma once
// ZvTypicalResolutions: the pop-up menu of the new-project dialog listing the usual picture sizes,
// each written "<width> x <height> (<aspect or device>)". Entries() gives the texts in menu order;
// Parse() reads the two numbers of one ("%d x %d") and refuses a text that does not start with two
// non-zero numbers.
//
// GUI thread only.
#include <QMenu>
#include <QSize>
#include <QStringList>

class ZvTypicalResolutions : public QMenu
{
    Q_OBJECT

public:
    explicit ZvTypicalResolutions(QWidget* parent = nullptr);

    static QStringList Entries();
    // The size an entry names; invalid when either number is missing or zero.
    static QSize Parse(const QString& entry);
};
