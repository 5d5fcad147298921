#include "tools/screenshots/ScreenshotCatalogue.h"

#include "mainwindow/ZVCorvantaClass.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZVMsgDlg.h"

#include <QMainWindow>

namespace {

// The main window's form on a bare window, until the main window itself can be shown here.
class FormWindow : public QMainWindow
{
public:
    FormWindow() { ui.setupUi(this); }
    Ui::ZVCorvantaClass ui;
};

template <class T, class... Args>
std::unique_ptr<QWidget> Make(Args... args)
{
    return std::make_unique<T>(args...);
}

} // namespace

const std::vector<ScreenshotEntry>& ScreenshotCatalogue()
{
    static const std::vector<ScreenshotEntry> catalogue = {
        {"main_window", [] { return Make<FormWindow>(); }},
        {"message_box", [] { return Make<ZVMessageBoxDlg>(nullptr, QStringLiteral("提示"), QStringLiteral("正在直播，确定要退出吗？"), QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes); }},
        {"cg_message_box", [] { return Make<ZVMsgDlg>(QStringLiteral("警告!原始素材大小超过限定大小(50M)."), 2); }},
    };
    return catalogue;
}
