#pragma once
// ZVNetFlowInputDlg: the small modal dialog in which the operator gives a channel a network
// stream: its address, a buffer time in milliseconds and a stream type, 0 "速度" (low latency)
// or 1 "质量" (keeps the buffer time). A fixed help text lists the address forms the console
// opens (the private stream, RTMP, HLS, HTTP-FLV).
//
//   ZVNetFlowInputDlg dlg(strip);
//   dlg.SetUrl(url); dlg.SetStreamType(mode); dlg.SetBufferTime(ms);   // a stream already on
//   if (dlg.exec() == QDialog::Accepted) { dlg.GetUrl(); dlg.m_iBufferTime; dlg.m_iStreamType; }
//
// The dialog only collects the values: the buffer field takes digits only, the address is
// trimmed, an empty address is accepted. A buffer beyond kLongestBufferMs (or too long for an int)
// is refused: "确定" leaves the dialog open and shows the range under the field. The results
// change only on an accepted "确定"; until then they hold 1500 ms and type 1 (or the previous
// accepted values of the same dialog). Whether an address may be opened is the opener's decision.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class ZVNetFlowInputDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVNetFlowInputDlg(QWidget* parent);
    ~ZVNetFlowInputDlg() override;

    void SetUrl(const QString& url);
    // Shows the value; below 500 it shows "500". The result is not changed.
    void SetBufferTime(int ms);
    // Selects 0 or 1; any other value selects 0. The result is not changed.
    void SetStreamType(int type);
    QString GetUrl() const { return m_strUrl; }

    // The longest buffer the dialog accepts: a network channel plays that far behind live, and
    // holds that much of the stream's pictures decoded.
    static constexpr int kLongestBufferMs = 10000;

    // The accepted results.
    QString m_strUrl;
    int m_iBufferTime = 1500;
    int m_iStreamType = 1;

    // The form.
    QWidget* netFlowInputChildWidget = nullptr;
    QLabel* label = nullptr;
    QPushButton* netFlowInputDlgClosePushButton = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* m_pInputLineEdit = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* m_pTimeLineEdit = nullptr;
    QLabel* m_pBufferRangeLabel = nullptr; // shown when a buffer was refused
    QLabel* label_5 = nullptr;
    QComboBox* m_ptypeComboBox = nullptr;
    QLabel* label_3 = nullptr;
    QTextEdit* textEdit = nullptr;
    QFrame* line = nullptr;
    QPushButton* m_pSureButton = nullptr;
    QPushButton* m_pCancleButton = nullptr;

public slots:
    void SlotAccept();
    void SlotCancle();

private:
    void BuildForm();
    void BuildFields(class QVBoxLayout* content);
    void BuildHelp(class QVBoxLayout* content);

    QMetaObject::Connection m_acceptConnection;
    QMetaObject::Connection m_cancelConnection;
};
