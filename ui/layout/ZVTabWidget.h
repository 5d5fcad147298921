#pragma once
// ZVTabWidget: a tab widget made of a row of checkable buttons ("ZVTabWidget_buttonsFrame") over a
// stack of pages; button i shows page i. The buttons carry the style hooks
// "ZVTabWidget_button_first", "..._center" and "..._last" by their place in the row, so a style
// sheet can round the outer ends. The owner closes the row with addStretch once every page is in;
// selecting a page needs that stretch (the last item of the row is taken to be it).
//
// GUI thread only.
#include <QFrame>
#include <QString>

class QHBoxLayout;
class QStackedWidget;
class ZVButton;

class ZVTabWidget : public QFrame
{
    Q_OBJECT

public:
    explicit ZVTabWidget(QWidget* parent = nullptr);
    ~ZVTabWidget() override;

    // Adds a page with its button and returns the button.
    ZVButton* addTab(const QString& text, QWidget* page);
    void addStretch();
    // The buttons frame's "type" becomes "<its object name>_<suffix>".
    void setButtonsFrameType(const QString& suffix);
    void setCurrentIndex(int index);
    QWidget* currentWidget() const;
    int currentPageIndex() const;
    int count() const;
    ZVButton* button(int index) const;
    QFrame* buttonsFrame() const { return m_pButtonsFrame; }

signals:
    void currentIndex(int index);

public slots:
    void showWidget();

private:
    // Checks the button at `index` (or the one that is `clicked`), shows its page, unchecks the rest.
    void Select(int index, QObject* clicked);

    QFrame* m_pButtonsFrame;
    QHBoxLayout* m_pButtons;
    QStackedWidget* m_pStack;
};
