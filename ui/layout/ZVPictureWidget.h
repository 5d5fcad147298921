#pragma once
// ZVPictureWidget: the thumbnail of one layout template, the base of the eight template classes.
// It sketches the template as one labelled cell per picture, shows whether it is checked, hovered
// or the published one (the "releated" mark) through the dynamic property "type" of itself and of
// its inline label, and carries a small set-up button.
//
// The same classes serve in the layout list (set-up allowed: the button shows while the thumbnail
// is checked, and a click on it asks the owner to open the settings window through
// removeWidget_s) and in the template chooser (set-up not allowed: the button never shows).
//
// State names: "normal", "hover", "checked"; "releated" wins over all of them while the mark is
// set. The cells show their role letter, or the channel text given by SetPictureText.
//
// GUI thread only.
#include <QLabel>
#include <QString>

#include <cstdint>

class ZVButton;
class ZVLabel;

using PictureInPictureStyle = int32_t;

class ZVPictureWidget : public QLabel
{
    Q_OBJECT

public:
    ZVPictureWidget(int setupAllowed, QWidget* parent = nullptr);
    ~ZVPictureWidget() override;

    void SetChecked(bool checked);
    void SetReleated(bool releated);
    bool IsChecked() const { return m_bChecked; }
    bool IsReleated() const { return m_bReleated; }
    PictureInPictureStyle GetStyle() const { return m_style; }

    // Writes `text` into the cell of `role` (1..5 for A..E); "NULL" shows the role's letter. A
    // role the template has no cell for is ignored.
    virtual void SetPictureText(int role, QString text);

    // Makes the template number known by its name to queued connections and signal spies.
    static void RegisterStyleType();

    ZVButton* SetupButton() const { return m_pSetupButton; }
    QLabel* InlineLabel() const { return m_pInlineLabel; }

signals:
    void select(ZVPictureWidget* pictureWidget);
    void removeWidget_s(ZVPictureWidget* pictureWidget);

public slots:
    // The set-up button was clicked: ask the owner to open the settings window.
    void removeWidget();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // Makes SetPictureText write role `role` (1..5) into `cell`, whose letter is `letter`.
    void ServeRole(int role, QLabel* cell, const QString& letter);
    // A cell of the sketch: a ZVLabel named `name` showing `letter`, centred, child of this.
    ZVLabel* MakeCell(const QString& name, const QString& letter, QSize size = QSize());
    // The text of a cell after SetPictureText: the role's letter for "NULL".
    static void ShowText(QLabel* cell, const QString& letter, const QString& text);

    PictureInPictureStyle m_style = 0;
    ZVButton* m_pSetupButton;
    QLabel* m_pInlineLabel;

private:
    // Writes the state (or "releated" while the mark is set) to the thumbnail and its inline label.
    void ApplyState(const QString& state);

    bool m_bChecked = false;
    bool m_bSetupAllowed;
    bool m_bReleated = false;
    struct Cell {
        QLabel* label = nullptr;
        QString letter;
    };
    Cell m_cells[5]; // by role - 1; a template fills the roles it has
};
