#pragma once
// ZVSimpleTitlebar: the title bar of the frameless picture-in-picture windows: the title, a
// close button that closes the window, and dragging of the window by the bar, also out of the
// maximised state (see TitleMouseMovePressState). The window is the bar's parent.
//
// Layout: margins 10, 0, 10, 0, spacing 10: title ("ZVSimpleTitlebar_m_title"), stretch, close
// button ("close", takes no keyboard focus). The look comes from the window's style sheet.
//
// GUI thread only.
#include <QFrame>
#include <QString>

class ITitleMouseMoveState;
class ZVButton;
class ZVLabel;

class ZVSimpleTitlebar : public QFrame
{
    Q_OBJECT

public:
    explicit ZVSimpleTitlebar(QWidget* parent);
    ~ZVSimpleTitlebar() override;

    void setTitle(QString text);

signals:
    void newScene();

public slots:
    void onClose();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ZVLabel* m_title;
    ZVButton* m_close;
    ITitleMouseMoveState* m_state; // one of the two process-wide states, not owned
};
