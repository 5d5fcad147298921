#pragma once
// Builders shared by the two live-activity dialogs (create and information): the dark frame, the
// label and field columns with the name field and the three time editors (start, end, expiry),
// the separator and the times' text forms. The expiry editor follows the end editor by three
// days; the dialogs connect that themselves, so the slot stays theirs.
//
// GUI thread only.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

class DefDateTimeEdit;
class QDialog;
class QFrame;
class QHBoxLayout;
class QPushButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace ZvActivityFormParts {

// The time text the service takes: local date-time "yyyy-MM-dd hh:mm:ss".
QString ServiceTimeText(const QDateTime& local);
// Milliseconds since 1970-01-01 UTC, as the service sends them, as a local date-time on whole
// seconds.
QDateTime LocalFromServiceMs(qint64 ms);
// How far the recording's expiry lies after the end unless the operator changes it.
constexpr qint64 kExpiryAfterEndSecs = 3 * 24 * 3600;

// Background #636363 with a 2-pixel #4d4d4d border, for a dialog of object name `name`.
void StyleFrame(QDialog* dialog, const QString& name);

// The two columns of an activity form: labels on the left, fields on the right (20 px apart).
struct Columns {
    QVBoxLayout* labels = nullptr;
    QVBoxLayout* fields = nullptr;
    QLineEdit* name = nullptr;
    DefDateTimeEdit* start = nullptr;
    DefDateTimeEdit* end = nullptr;
    DefDateTimeEdit* expiry = nullptr;
};

// The names of an activity dialog's frame.
struct FrameNames {
    QString dialog;      // object name of the dialog
    QString title;       // window title and title-bar text
    QString strip;       // title bar
    QString titleLabel;  // its label
    QString close;       // its close button
};

// Everything but the buttons and fields of its own: styles `dialog`, lays out the title bar, the
// columns with one label per caption (object name, text) and the name field `nameField` above
// the three time editors, the separator and the right-aligned button row. Widgets a dialog adds
// to `fields` go below the editors.
struct Frame {
    Columns columns;
    QHBoxLayout* buttons = nullptr;
    QPushButton* close = nullptr;
};
Frame BuildFrame(QDialog* dialog, const FrameNames& names, const QList<QPair<QString, QString>>& captions,
                 const QString& nameField);

// A label of the left column: 12 pt #cbcbcb, at least 60 x 32, right-aligned and centred.
QLabel* MakeRowLabel(QWidget* parent, const QString& name, const QString& text);
// The name field: white text on #3a3a3a, at least 84 x 32, no context menu.
QLineEdit* MakeNameEdit(QWidget* parent, const QString& name);
// Puts the three time editors into `c.fields` at positions 1, 2 and 3 (below the name field).
void AddTimeEditors(QWidget* parent, Columns& c);
// The horizontal sunken separator above the buttons.
QFrame* MakeSeparator(QWidget* parent);

} // namespace ZvActivityFormParts
