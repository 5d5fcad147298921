/*
 * Shows a transition as a checkable button with an animated icon and records it as the chosen one
 * when clicked. The table below links a panel position, a (type, index) pair and a display name;
 * TableEntry reads it by position and NameOf by pair. A movie feeds its frames to the icon through
 * inconChangedSlot, and a click both stores the pair and starts the movie.
 */
#include "ui/layout/EffectButton.h"

#include "config/ZvMainConfiguration.h"

#include <QMovie>

namespace {

struct Effect {
    const char* name;
    int type;
    int index;
};

// In panel order. The wipes' indexes do not follow their IDs (index 0 is the left wipe, 102).
const Effect kEffects[EffectButton::kEffectCount] = {
    {"右擦除(ID:101)", 3, 1},       {"左擦除(ID:102)", 3, 0},         {"下擦除(ID:103)", 3, 3},
    {"上擦除(ID:104)", 3, 2},       {"右下擦除(ID:105)", 3, 7},       {"左下擦除(ID:106)", 3, 6},
    {"右上擦除(ID:107)", 3, 5},     {"左上擦除(ID:108)", 3, 4},       {"右滑行(ID:201)", 2, 0},
    {"左滑行(ID:202)", 2, 1},       {"下滑行(ID:203)", 2, 2},         {"上滑行(ID:204)", 2, 3},
    {"右下滑行(ID:205)", 2, 4},     {"左下滑行(ID:206)", 2, 5},       {"右上滑行(ID:207)", 2, 6},
    {"左上滑行(ID:208)", 2, 7},     {"淡入(ID:301)", 4, 0},           {"淡出(ID:302)", 4, 1},
    {"淡入淡出(ID:303)", 4, 2},     {"交叉淡出淡入(ID:304)", 4, 3},   {"圆形渐变扩张(ID:305)", 4, 4},
    {"圆形渐变收缩(ID:306)", 4, 5}, {"圆形渐变旋转收缩(ID:307)", 4, 6}, {"水平拉伸扩张(ID:308)", 4, 7},
    {"右交叉伸展(ID:401)", 1, 0},   {"左交叉伸展(ID:402)", 1, 1},     {"下交叉伸展(ID:403)", 1, 2},
    {"上交叉伸展(ID:404)", 1, 3},   {"伸缩(ID:405)", 1, 4},           {"扩张(ID:406)", 1, 5},
    {"横向拉伸(ID:407)", 1, 6},     {"竖向拉伸(ID:408)", 1, 7},
};

// The 2 px border on both sides plus the 60 px icon fills the fixed 64 px square.
const char* const kLook = "QPushButton{border: 2px solid white;}QPushButton:pressed{border: 2px solid red;}"
                          "QPushButton:checked{border: 2px solid red;}";

} // namespace

EffectButton::EffectButton(QString iconPath, int type, int index, QWidget* parent)
    : QPushButton(parent), m_nType(type), m_nIndex(index), m_strName(NameOf(type, index))
{
    if (!m_strName.isEmpty())
        setToolTip(TipOf(m_strName));
    m_bFirstFrame = true;
    setStyleSheet(QLatin1String(kLook));
    setCheckable(true);
    setFixedSize(64, 64);
    setIconSize(QSize(60, 60));
    connect(this, &QPushButton::clicked, this, &EffectButton::SlotClick);
    if (iconPath.isEmpty())
        return;
    m_pMovie = new QMovie(iconPath, QByteArray(), this);
    // Must be connected before start(), which delivers the first frame at once; that frame sets
    // the icon and stops the movie again.
    connect(m_pMovie, &QMovie::frameChanged, this, &EffectButton::inconChangedSlot);
    connect(this, &QPushButton::clicked, m_pMovie, &QMovie::start);
    m_pMovie->start();
}

EffectButton::~EffectButton()
{
    // Connections are cut first so that stopping and deleting the movie cannot call back into a
    // button being destroyed. Deleting the movie here also takes it out of the button's children,
    // so it is not deleted twice.
    disconnect(this, nullptr, nullptr, nullptr);
    if (m_pMovie) {
        disconnect(m_pMovie, nullptr, this, nullptr);
        m_pMovie->stop();
        delete m_pMovie;
    }
}

// On false, type and index are left untouched.
bool EffectButton::TableEntry(int pos, int& type, int& index)
{
    if (pos < 0 || pos >= kEffectCount)
        return false;
    type = kEffects[pos].type;
    index = kEffects[pos].index;
    return true;
}

QString EffectButton::NameOf(int type, int index)
{
    // The pairs in the table are unique, so the first match is the sole one.
    for (const Effect& e : kEffects) {
        if (e.type == type && e.index == index)
            return QString::fromUtf8(e.name);
    }
    return QString();
}

QString EffectButton::TipOf(const QString& name)
{
    const int open = name.indexOf(QLatin1Char('('));
    // A name without a parenthesis is returned whole.
    return open < 0 ? name : name.left(open);
}

void EffectButton::SlotClick()
{
    // Without a configuration the click still checks the button and starts the movie, but stores
    // nothing.
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg)
        return;
    cfg->m_effectType = m_nType;
    cfg->m_effectIndex = m_nIndex;
}

void EffectButton::inconChangedSlot(int frame)
{
    // A new button shows its first frame still; after that the icon follows the animation.
    if (m_bFirstFrame) {
        m_bFirstFrame = false;
        if (frame == 0)
            m_pMovie->stop();
    }
    // Runs for the stopped first frame too, since the movie keeps its current pixmap after stop().
    setIcon(QIcon(m_pMovie->currentPixmap()));
}
