/*
 * Shows the open project's settings in a fixed form. The constructor first calls BuildForm, which
 * creates the value widgets and stores them in the members, then copies size, frame rate and path
 * from the project model and writes them in. AspectText derives the ratio from the size, while
 * scan mode and audio format are fixed texts that do not depend on the project. Without a model
 * the starting zeros are shown, as "0 X 0", "1:1" and "0", with an empty path.
 */
#include "shell/ZVProjectAttributeDlg.h"

#include "core/ZvProjectModel.h"
#include "shell/ZvDialogParts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The scroll bar arrows need no images: a box of zero size whose 4 px borders meet forms a
// triangle, with two sides in the background colour and one dark. The 12 px margins at both ends
// leave room for the 10 px end buttons.
const char kDialogStyle[] =
    "QWidget#ZVProjectAttributeDlg{background-color:#636363;border:2px solid #4d4d4d;}"
    "QScrollBar:horizontal{height:10px;background:#636363;margin:0px 12px 0px 12px;}"
    "QScrollBar:vertical{width:10px;background:#636363;margin:12px 0px 12px 0px;}"
    "QScrollBar::handle{background:#393939;border-radius:5px;}"
    "QScrollBar::handle:horizontal{min-width:10px;}"
    "QScrollBar::handle:vertical{min-height:10px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{background:#636363;width:10px;height:10px;}"
    "QScrollBar::up-arrow{border-left:4px solid #636363;border-right:4px solid #636363;"
    "border-bottom:4px solid #393939;width:0px;height:0px;}"
    "QScrollBar::down-arrow{border-left:4px solid #636363;border-right:4px solid #636363;"
    "border-top:4px solid #393939;width:0px;height:0px;}"
    "QScrollBar::left-arrow{border-top:4px solid #636363;border-bottom:4px solid #636363;"
    "border-right:4px solid #393939;width:0px;height:0px;}"
    "QScrollBar::right-arrow{border-top:4px solid #636363;border-bottom:4px solid #636363;"
    "border-left:4px solid #393939;width:0px;height:0px;}"
    "QScrollBar::add-page,QScrollBar::sub-page{border:1px solid #393939;background:#636363;}";

const char kHeadingStyle[] = "color:#cbcbcb;font:bold 16px \"宋体\";";
const char kFieldStyle[] = "color:#cbcbcb;font:12pt \"宋体\";max-width:\u300090px;";
const char kValueStyle[] = "color:#cbcbcb;font:12pt \"宋体\";";

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const char* style, bool fixedHeight = true)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QString::fromUtf8(style));
    if (fixedHeight)
        label->setFixedHeight(32);
    return label;
}

QFrame* MakeLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("background-color:#636363;"));
    return line;
}

// Euclid's method: each pass replaces the pair by the divisor and the remainder until nothing
// remains. 1920 and 1080 leave 840, 240, 120 and then 0, so the result is 120. b must not be 0,
// because the first step divides by it.
int GreatestCommonDivisor(int a, int b)
{
    while ((a %= b) != 0)
        std::swap(a, b);
    return b;
}

} // namespace

ZVProjectAttributeDlg::ZVProjectAttributeDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    BuildForm();
    int width = 0, height = 0, fps = 0;
    QString path;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        width = model->GetMedia().Width;
        height = model->GetMedia().Height;
        fps = model->GetMedia().Fps;
        path = model->GetProjectPath();
    }
    m_labmedia->setText(QStringLiteral("%1 X %2").arg(width).arg(height));
    m_labratio->setText(AspectText(width, height));
    m_labfps->setText(QString::number(fps));
    m_labcxsx->setText(QStringLiteral("逐行"));
    m_labaudio->setText(QStringLiteral("48kHz stereo 16bits"));
    m_filenameplainTextEdit->setPlainText(path);
}

QString ZVProjectAttributeDlg::AspectText(int width, int height)
{
    // Keeps a zero away from the remainder step in GreatestCommonDivisor, where it would be
    // undefined behaviour.
    if (width <= 0 || height <= 0)
        return QStringLiteral("1:1");
    // Both divisions below are exact. 1920 by 1080 has the divisor 120 and gives "16 : 9"; 720 by
    // 576 has 144 and gives "5 : 4".
    const int divisor = GreatestCommonDivisor(width, height);
    return QStringLiteral("%1 : %2").arg(width / divisor).arg(height / divisor);
}

void ZVProjectAttributeDlg::SlotSure()
{
    accept();
}

void ZVProjectAttributeDlg::BuildForm()
{
    // The background and border rule in kDialogStyle selects by this name; a name that is already
    // set is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVProjectAttributeDlg"));
    setWindowTitle(QStringLiteral("ZVProjectAttributeDlg"));
    resize(385, 460);
    // The width cannot grow past its starting 385 px, the height only to 523. The expanding spacer
    // at the end of the form takes the extra height, so the rows stay together.
    setMaximumSize(385, 523);
    // Lets the style sheet paint the background and border of a custom widget class.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QString::fromUtf8(kDialogStyle));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("projectAttributeDlgChildWidget"), 30, QStringLiteral("label_16"),
        QStringLiteral("工程属性"), QStringLiteral("projectAttributeDlgClosePushButton"));
    title.layout->setContentsMargins(14, 0, 14, 0);
    title.strip->setStyleSheet(QStringLiteral("QWidget#projectAttributeDlgChildWidget{background-color:#535353;"
                                              "border:2px solid #535353;border-bottom:none;}"));
    title.title->setFixedHeight(32);
    outer->addWidget(title.strip);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 4, 20, 0);
    outer->addLayout(body);

    body->addWidget(MakeLabel(this, "label", QStringLiteral("视频设置"), kHeadingStyle));
    auto* video = new QGridLayout;
    video->setContentsMargins(10, 0, 0, 0);
    // The four arrays run in parallel: one index gives the caption's name, its text, the member to
    // fill and the value's object name. A new row needs an entry in each, in the same place, and a
    // higher loop limit.
    const char* fieldNames[] = {"label_2", "label_3", "label_4", "label_5"};
    const QString fieldTexts[] = {QStringLiteral("视频大小："), QStringLiteral("像素宽高比："),
                                  QStringLiteral("视频帧率："), QStringLiteral("场行属性：")};
    QLabel** values[] = {&m_labmedia, &m_labratio, &m_labfps, &m_labcxsx};
    const char* valueNames[] = {"m_labmedia", "m_labratio", "m_labfps", "m_labcxsx"};
    for (int row = 0; row < 4; ++row) {
        video->addWidget(MakeLabel(this, fieldNames[row], fieldTexts[row], kFieldStyle), row, 0);
        *values[row] = MakeLabel(this, valueNames[row], QString(), kValueStyle);
        video->addWidget(*values[row], row, 1);
    }
    body->addLayout(video);
    body->addWidget(MakeLine(this, "line"));

    body->addWidget(MakeLabel(this, "label_6", QStringLiteral("音频设置"), kHeadingStyle));
    auto* audio = new QHBoxLayout;
    audio->setContentsMargins(10, 0, 0, 0);
    audio->addWidget(MakeLabel(this, "label_7", QStringLiteral("音频格式："), kFieldStyle));
    m_labaudio = MakeLabel(this, "m_labaudio", QString(), kValueStyle);
    audio->addWidget(m_labaudio);
    body->addLayout(audio);
    body->addWidget(MakeLine(this, "line_2"));

    body->addWidget(MakeLabel(this, "label_8", QStringLiteral("工程设置"), kHeadingStyle));
    auto* project = new QHBoxLayout;
    project->setContentsMargins(10, 0, 0, 0);
    auto* pathColumn = new QVBoxLayout;
    QLabel* pathLabel = MakeLabel(this, "label_9", QStringLiteral("工程路径："), kFieldStyle, false);
    pathLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pathColumn->addWidget(pathLabel);
    // The fixed 30 px under the caption hold it towards the top of the path box, which can be 64
    // px high.
    pathColumn->addSpacerItem(new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Fixed));
    project->addLayout(pathColumn);
    m_filenameplainTextEdit = new QPlainTextEdit(this);
    m_filenameplainTextEdit->setObjectName(QStringLiteral("m_filenameplainTextEdit"));
    m_filenameplainTextEdit->setReadOnly(true);
    // Has to follow setReadOnly, which sets the interaction flags itself and would allow selection
    // with the mouse again. The flags bind only the user, so setPlainText in the constructor still
    // works.
    m_filenameplainTextEdit->setTextInteractionFlags(Qt::NoTextInteraction);
    m_filenameplainTextEdit->setCursorWidth(0);
    m_filenameplainTextEdit->setOverwriteMode(false);
    m_filenameplainTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_filenameplainTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A path too long for this height scrolls inside the box instead of stretching the dialog.
    m_filenameplainTextEdit->setMaximumHeight(64);
    m_filenameplainTextEdit->setStyleSheet(
        QStringLiteral("QPlainTextEdit{color:#cbcbcb;font:12pt \"宋体\";border:none;background:transparent;}"));
    project->addWidget(m_filenameplainTextEdit);
    body->addLayout(project);

    outer->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}
