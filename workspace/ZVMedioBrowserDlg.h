#pragma once
// ZVMedioBrowserDlg: the media browser form: a title bar "媒体浏览器" with a close button, a
// media tree with an empty area beside it, and the buttons "浏览", "修改", "删除", "确定" and
// "取消". Only the close button acts; the tree is not filled yet.
//
// GUI thread only.
#include <QWidget>

class QPushButton;

class ZVMedioBrowserDlg : public QWidget
{
    Q_OBJECT

public:
    explicit ZVMedioBrowserDlg(QWidget* parent = nullptr);

private:
    void BuildForm();
    QWidget* BuildTitleBar();

    QPushButton* medioBrowerDlgClosePushButton = nullptr;
};
