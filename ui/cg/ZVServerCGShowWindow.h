#pragma once
// ZVServerCGShowWindow: the thumbnail of one CG page in the CG page window, a flat
// checkable 160 x 90 button showing the page's picture (fitted into 120 x 80).
// Its background and frame tell where the page is on air: red on PGM (whether or
// not also on PVW), green on PVW only, plain on neither; the checked thumbnail
// (the current page) has a wider frame.
//
// GUI thread only.
#include <QPixmap>
#include <QPushButton>
#include <QString>

class ZVServerCGShowWindow : public QPushButton
{
    Q_OBJECT

public:
    enum class Look { None, OnPGM, OnPVM };

    ZVServerCGShowWindow(const QString& source, const QString& name, const QPixmap& picture, QWidget* parent = nullptr);

    QString GetSource() const { return m_source; }
    QString GetName() const { return m_name; }
    Look GetLook() const { return m_look; }

    void SetShowState(bool onPGM, bool onPVM);

signals:
    void signalDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString m_source;
    QString m_name;
    Look m_look = Look::None;
};
