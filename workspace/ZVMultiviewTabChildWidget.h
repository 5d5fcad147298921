#pragma once
// ZVMultiviewTabChildWidget: a tab page for setting up a multiview monitor. It offers a monitor
// picker, six split modes (none, 1, 4, 10, 13 and 16 windows) and, for the chosen mode, the window
// layout with a picker in every window listing "1" to N and "保留". The choices stay in the
// page's own controls: it emits nothing and touches no project data or configuration.
//
// GUI thread only.
#include <QStringList>
#include <QWidget>

class QComboBox;
class QPushButton;
class QScrollArea;
class QStackedWidget;

class ZVMultiviewTabChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVMultiviewTabChildWidget(int N, QWidget* parent = nullptr);

private slots:
    void noneSplitScreenPushButtonSlot();
    void oneSplitScreenPushButtonSlot();
    void fourSplitScreenPushButtonSlot();
    void tenSplitScreenPushButtonSlot();
    void thirteenSplitScreenPushButtonSlot();
    void sixteenSplitScreenPushButtonSlot();

private:
    enum class CellSize { Large, Medium, Small };

    void BuildForm();
    QPushButton* NewSplitButton(const QString& name, const QString& image, const QString& checkedImage);
    QWidget* NewCell(int widgetNumber, CellSize size, const QString& pickerName);
    QWidget* NewBlock(const QList<QWidget*>& cells);
    QWidget* NewPage(const QString& name, QWidget* arrangement);
    void BuildPages();
    void ShowPage(int index);

    QComboBox* monitorComboBox = nullptr;
    QScrollArea* scrollArea = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QPushButton* noneSplitScreenPushButton = nullptr;
    QPushButton* oneSplitScreenPushButton = nullptr;
    QPushButton* fourSplitScreenPushButton = nullptr;
    QPushButton* tenSplitScreenPushButton = nullptr;
    QPushButton* thirteenSplitScreenPushButton = nullptr;
    QPushButton* sixteenSplitScreenPushButton = nullptr;
    QList<QComboBox*> m_windowPickers;

    int m_N;
    QStringList m_entries;
};
