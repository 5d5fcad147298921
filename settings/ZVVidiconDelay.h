#pragma once
// ZVVidiconDelay: a stand-alone page with the fields of the delayed broadcast: memory or disk
// delay (one of the two), the delay time of each with its maximum beside it, the disk buffer's
// folder and a confirm / cancel row. It is only the form: nothing opens it yet, and it checks,
// reads and writes nothing; the working delay settings are the system settings' delay page.
//
// GUI thread only.
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class ZVVidiconDelay : public QWidget
{
    Q_OBJECT

public:
    explicit ZVVidiconDelay(QWidget* parent = nullptr);
    ~ZVVidiconDelay() override;

    // The form.
    QCheckBox* memoryCheckBox = nullptr;
    QCheckBox* diskCheckBox = nullptr;
    QLineEdit* memoryDelayTimeLineEdit = nullptr;
    QLineEdit* diskDelayTimeLineEdit = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* m_labSSDMaxTime = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* m_pstDiskPathEdit = nullptr;
    QPushButton* diskDirPushButton = nullptr;
    QFrame* line_2 = nullptr;
    QPushButton* m_pstStartButton = nullptr;
    QPushButton* m_pstCloseButton = nullptr;

private:
    QLayout* BuildSettings();
    QLayout* BuildFolder();
    QLayout* BuildButtons();
    QCheckBox* DelayKind(const char* name, const QString& text, bool checked);
    QLineEdit* Field(const char* name, const QString& text);
    QLabel* Caption(const char* name, const QString& text);
};
