/*
 * Writes Qt values into gtest failure messages in readable form, with strings in plain double
 * quotes so that an empty one still shows.
 */
#include "tests/support/QtPrinters.h"

void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << " " << r.width() << "x" << r.height() << ")";
}

void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "QPoint(" << p.x() << ", " << p.y() << ")";
}

void PrintTo(const QSize& s, std::ostream* os)
{
    *os << "QSize(" << s.width() << "x" << s.height() << ")";
}

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "QColor(" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ")";
}

// A value that QVariant cannot convert to text, such as a QRect, shows its type name and nothing
// after the colon.
void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << "QVariant(" << v.typeName() << ": " << v.toString().toStdString() << ")";
}
