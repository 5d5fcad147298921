/*
 * Shows the keyboard's backlight switch, brightness slider and calibration button, and passes each
 * operation on at once; there is no separate save step. The constructor fills the controls from
 * ZvProjectModel and only then connects them. From there on, a change of the switch or slider is
 * first stored in the model and then announced by a signal, so a directly connected receiver that
 * reads the model finds the new value. Calibration is only announced, with nothing stored.
 */
#include "settings/ZVKeyboardSetDlg.h"

#include "core/ZvProjectModel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The m_uiBackgroundBtn and m_uiAdjust rules depend on the object names set in BuildForm. The
// groove is 5px high and the handle's margin of -8px lets it extend 8px above and below, giving 5
// + 16 = 21px for the image. The group box's top margin makes room for its title, which is placed
// in that margin.
const char kPageStyle[] =
    "QLabel{color:#cbcbcb;font:12pt \"宋体\";}"
    "QPushButton#m_uiBackgroundBtn{font:9pt \"宋体\";color:rgb(203,203,203);background-color:rgb(103,103,103);"
    "border:none;border-top-left-radius:3px;border-bottom-left-radius:3px;}"
    "QPushButton#m_uiBackgroundBtn:hover{background-color:rgb(115,115,115);}"
    "QPushButton#m_uiBackgroundBtn:pressed,QPushButton#m_uiBackgroundBtn:checked{background-color:rgb(58,58,58);}"
    "QSlider::groove:horizontal{height:5px;background:#3a3a3a;}"
    "QSlider::sub-page:horizontal{background:#cbcbcb;}"
    "QSlider::handle:horizontal{image:url(:/ZVCorvanta/Resources/studio418.png);margin:-8px 0px;}"
    "QGroupBox{color:#cbcbcb;font:12pt \"宋体\";border:1px solid #434343;border-radius:8px;margin-top:3ex;}"
    "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;left:20px;}"
    "QPushButton#m_uiAdjust{color:white;font:12pt \"宋体\";background-color:rgb(255,100,32);border:none;}";

QString BackgroundText(bool on)
{
    // The text names what the next click does.
    return on ? QStringLiteral("关闭") : QStringLiteral("开启");
}

} // namespace

// The model is used without a null check, so it must exist before this page is created.
ZVKeyboardSetDlg::ZVKeyboardSetDlg(QWidget* parent) : QDialog(parent)
{
    BuildForm();
    ZvProjectModel* model = ZvProjectModel::Instance();
    m_uiLuminosity->setRange(1, 9);
    // The slider clamps to its range of 1 to 9: a stored 12 shows as 9 and a stored 0 as 1. The
    // stored number itself is not corrected, because valueChanged is not connected yet.
    m_uiLuminosity->setValue(model->GetKeyboardLuminosity());
    m_uiBackgroundBtn->setChecked(model->GetKeyboardBackground());
    // The text has to be set by hand here, since the slot that normally updates it is not
    // connected until the next step.
    m_uiBackgroundBtn->setText(BackgroundText(model->GetKeyboardBackground()));
    // Connected after the values are set, so building the page touches neither the file nor the keyboard.
    connect(m_uiBackgroundBtn, &QPushButton::toggled, this, &ZVKeyboardSetDlg::slotOpenBackground);
    connect(m_uiAdjust, &QPushButton::clicked, this, &ZVKeyboardSetDlg::slotAdjust);
    connect(m_uiLuminosity, &QSlider::valueChanged, this, &ZVKeyboardSetDlg::slotChangeLuminosity);
}

ZVKeyboardSetDlg::~ZVKeyboardSetDlg() = default;

void ZVKeyboardSetDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVKeyboardSetDlg"));
    setWindowTitle(QStringLiteral("ZVKeyboardSetDlg"));
    resize(646, 486);
    setStyleSheet(QString::fromUtf8(kPageStyle));

    auto* top = new QVBoxLayout(this);
    top->setSpacing(20);
    top->setContentsMargins(15, 30, 15, 30);

    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->setContentsMargins(10, 10, 10, 10);
    label = new QLabel(QStringLiteral("蓝色背景灯："), this);
    label->setObjectName(QStringLiteral("label"));
    // A new checkable button starts unchecked, so the text for false fits until the constructor
    // loads the stored state.
    m_uiBackgroundBtn = new QPushButton(BackgroundText(false), this);
    m_uiBackgroundBtn->setObjectName(QStringLiteral("m_uiBackgroundBtn"));
    m_uiBackgroundBtn->setCheckable(true);
    m_uiBackgroundBtn->setFixedSize(62, 30);
    backgroundRow->addWidget(label);
    backgroundRow->addWidget(m_uiBackgroundBtn);
    backgroundRow->addStretch();
    top->addLayout(backgroundRow);

    auto* luminosityRow = new QHBoxLayout;
    luminosityRow->setContentsMargins(10, 20, 10, 20);
    label_2 = new QLabel(QStringLiteral("亮度调节："), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    m_uiLuminosity = new QSlider(Qt::Horizontal, this);
    m_uiLuminosity->setObjectName(QStringLiteral("m_uiLuminosity"));
    luminosityRow->addWidget(label_2);
    luminosityRow->addSpacing(20);
    luminosityRow->addWidget(m_uiLuminosity, 1);
    top->addLayout(luminosityRow);
    // This stretch and the one after the group box share the spare height, so the calibration box
    // sits between the slider row and the bottom edge.
    top->addStretch();

    groupBox = new QGroupBox(QStringLiteral("校准"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* groupLayout = new QVBoxLayout(groupBox);
    // The label asks the operator to pull the lever fully down and centre the joystick before
    // calibrating. Nothing on this page checks that; a click on the button goes straight to
    // slotAdjust.
    label_3 = new QLabel(QStringLiteral("校准的时候请把推杆拉到最下方，摇杆位于中心位置。"), groupBox);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setFixedHeight(32);
    groupLayout->addWidget(label_3);
    auto* adjustRow = new QHBoxLayout;
    adjustRow->addStretch();
    m_uiAdjust = new QPushButton(QStringLiteral("校准"), groupBox);
    m_uiAdjust->setObjectName(QStringLiteral("m_uiAdjust"));
    m_uiAdjust->setFixedSize(72, 30);
    adjustRow->addWidget(m_uiAdjust);
    groupLayout->addLayout(adjustRow);
    top->addWidget(groupBox);
    top->addStretch();
}

// Runs on toggled, so bOpen is the state just reached, and a setChecked call from code that
// changes the state would store and announce it as well.
void ZVKeyboardSetDlg::slotOpenBackground(bool bOpen)
{
    m_uiBackgroundBtn->setText(BackgroundText(bOpen));
    ZvProjectModel::Instance()->SetKeyboardBackground(bOpen);
    emit signalOpenBackground(bOpen);
}

void ZVKeyboardSetDlg::slotAdjust()
{
    emit signalAdjust();
}

// With the slider's default tracking, valueChanged fires during a drag and not just on release, so
// moving from 3 to 7 can store and announce several values. iValue stays within 1 to 9 through the
// slider's range.
void ZVKeyboardSetDlg::slotChangeLuminosity(int iValue)
{
    ZvProjectModel::Instance()->SetKeyboardLuminosity(iValue);
    emit signalChangeLuminosity(iValue);
}
