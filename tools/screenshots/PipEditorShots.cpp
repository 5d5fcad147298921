#include "tools/screenshots/PipEditorShots.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "ui/layout/ZVAddPictureWidget.h"
#include "ui/layout/ZVPictureAndChannelSelectWidget.h"
#include "ui/layout/ZVPictureInPictureParamWidget.h"
#include "ui/layout/ZVPictureInPictureSetWidget.h"
#include "ui/layout/ZVPictureInPictureWidget.h"
#include "ui/layout/ZVSlider.h"
#include "ui/layout/ZVTabWidget.h"
#include "ui/layout/ZvPIPModelRules.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextStream>

namespace {

// The application's style file, which the windows opened from the panel take from it.
QString PipStyle()
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/qss/default.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QTextStream(&file).readAll();
}

ZvMainConfiguration& Configuration()
{
    if (!main_configuration())
        new ZvMainConfiguration;
    return *main_configuration();
}

} // namespace

// The panel as in the main window: layout 2 (B at the top right, channel 2) checked and published.
std::unique_ptr<QWidget> PipPanelShot()
{
    Configuration();
    auto panel = std::make_unique<ZVPictureAndChannelSelectWidget>();
    panel->setStyleSheet(PipStyle());
    panel->resize(720, 200);
    panel->addWidget(7);
    QTest::mouseClick(panel->ModelList()->Thumbnail(1), Qt::LeftButton);
    ZvPIPModelRules::SetChannel(Configuration(), 1, 2, 2);
    emit EventManager::instance()->ChangeABCDText(1, 2, QStringLiteral("2"));
    panel->PublishButton()->click();
    return panel;
}

// Every template in the list, layout 5 checked (its set-up button shows) and layout 0 published.
std::unique_ptr<QWidget> PipModelListShot()
{
    Configuration();
    auto list = std::make_unique<ZVPictureInPictureWidget>();
    list->setStyleSheet(PipStyle() + QStringLiteral("QFrame#ZVPictureInPictureWidget{min-width:620px;}"));
    for (int style = 1; style <= 8; ++style)
        list->CreateModelThumbnail(style);
    list->LabelProgrammePictures();
    list->MarkPublished();
    list->SetPictureTextAt(0, 2, QStringLiteral("3"));
    QTest::mouseClick(list->Thumbnail(5), Qt::LeftButton);
    list->SetPictureTextAt(5, 1, QStringLiteral("1"));
    list->SetPictureTextAt(5, 2, QStringLiteral("2"));
    list->resize(640, 240);
    return list;
}

// The chooser with template 6 (three pictures in a row) picked.
std::unique_ptr<QWidget> PipTemplateChooserShot()
{
    auto chooser = std::make_unique<ZVAddPictureWidget>();
    chooser->setStyleSheet(PipStyle());
    QTest::mouseClick(chooser->Templates().at(5), Qt::LeftButton);
    return chooser;
}

// The settings window of a layout of template 5: picture B on channel 2, a little larger.
std::unique_ptr<QWidget> PipSettingsWindowShot()
{
    ZvMainConfiguration& cfg = Configuration();
    ZvPIPModelRules::RemoveAllModels(cfg);
    ZvPIPModelRules::AddModel(cfg, 5);
    ZvPIPModelRules::SetChannel(cfg, 0, 2, 2);
    ZvPIPModelRules::ValueChange(cfg, 0, QStringLiteral("B"), 0.5, 0.25, 0.48, 0.48, 0, 0, 1, 1);
    auto window = std::make_unique<ZVPictureInPictureSetWidget>(5, 0);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setStyleSheet(PipStyle());
    window->TabWidget()->setCurrentIndex(1);
    return window;
}
