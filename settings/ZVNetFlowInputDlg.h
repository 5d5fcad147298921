#pragma once
// ZVNetFlowInputDlg: asks for the address of a network stream, its stream type (0 quality,
// 1 speed) and its buffer time in ms (at least 500).
//
//   ZVNetFlowInputDlg dlg(strip);
//   dlg.SetUrl(url); dlg.SetStreamType(1); dlg.SetBufferTime(1500);
//   if (dlg.exec() == QDialog::Accepted) { dlg.GetUrl(); dlg.GetBufferTime(); dlg.GetStreamType(); }
//
// GUI thread only.
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QSpinBox;

class ZVNetFlowInputDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMinBufferMs = 500;

    explicit ZVNetFlowInputDlg(QWidget* parent);

    void SetUrl(const QString& url);
    // 0 quality, 1 speed; any other value selects 0.
    void SetStreamType(int type);
    void SetBufferTime(int ms);
    QString GetUrl() const;
    int GetStreamType() const;
    int GetBufferTime() const;

    QLineEdit* UrlEdit() const { return m_pUrl; }

private:
    QLineEdit* m_pUrl = nullptr;
    QComboBox* m_pType = nullptr;
    QSpinBox* m_pBuffer = nullptr;
};
