/*
 * Shows a loading picture whose bar creeps through a sorted list of random values, driven by
 * single-shot timers that re-arm themselves. Start shows the first value, WaitMinimumTime pumps
 * events so that the later timers can fire, and Finish stops the run and closes the picture. The
 * position in the list and the time per percent are process-wide, so they outlive each object.
 */
#include "shell/ZVSplashScreen.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QSplashScreen>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kStepCount = 50;
constexpr int kLastShownStep = 48;

int g_stepCounter = 0;
// Negative means not yet computed. The first run that needs it fixes it for the process, so a
// later splash with another display time keeps the first pace.
int g_stepIntervalMs = -1;

} // namespace

ZVSplashScreen::ZVSplashScreen(int minimumDisplayMs)
    : m_minimumDisplayMs(minimumDisplayMs)
{
    const QPixmap picture(QStringLiteral(":/ZVLive_Studio/Resources/logo3.png"));
    m_splash = std::make_unique<QSplashScreen>(picture);
    auto* shadow = new QGraphicsDropShadowEffect(m_splash.get());
    shadow->setOffset(5, 5);
    shadow->setBlurRadius(8);
    m_splash->setGraphicsEffect(shadow);

    const int w = picture.width();
    const int h = picture.height();
    m_progress = new QProgressBar(m_splash.get());
    // Placed from the bottom edge: a 600 x 400 picture gets a bar 440 wide at (80, 310), with the
    // label ending 4 pixels above it.
    m_progress->setGeometry(80, h - 90, w - 160, 20);
    m_progress->setStyleSheet(QStringLiteral(
        "QProgressBar {color:rgb(255,255,255);font:12px;text-align:center; }"
        "QProgressBar::chunk {background-color: rgb(255, 114, 20);}"));
    m_progress->setRange(0, 100);

    m_label = new QLabel(QStringLiteral("正在加载中..."), m_splash.get());
    m_label->setGeometry(88, h - 114, 80, 20);
    m_label->setStyleSheet(QStringLiteral("color:rgb(255,255,255)"));

    // Seeded by the second of the day: two splashes made in the same second
    // creep alike.
    QRandomGenerator random(quint32(QTime(0, 0).secsTo(QTime::currentTime())));
    for (int i = 0; i < kStepCount; ++i)
        m_steps.append(int(random.generate() % 100));
    // Ascending order keeps the bar from moving back and the timer waits from going negative.
    // Duplicates are possible and give a wait of 0.
    std::sort(m_steps.begin(), m_steps.end());
}

// Defined here because the unique_ptr needs the complete QSplashScreen type to delete it; the bar
// and the label go with it as its children.
ZVSplashScreen::~ZVSplashScreen() = default;

int ZVSplashScreen::ProgressValue() const { return m_progress->value(); }
QString ZVSplashScreen::StatusText() const { return m_label->text(); }
bool ZVSplashScreen::IsShown() const { return m_splash->isVisible(); }
int ZVSplashScreen::StepCounter() { return g_stepCounter; }

void ZVSplashScreen::ResetProcessProgressForTesting()
{
    g_stepCounter = 0;
    g_stepIntervalMs = -1;
}

void ZVSplashScreen::Start()
{
    // Must precede the first step, which returns at once when no run is active.
    m_running = true;
    m_progress->setValue(0);
    slotUpdateProgress();
    m_splash->show();
    m_elapsed.restart();
}

qint64 ZVSplashScreen::WaitMinimumTime(int ms)
{
    const qint64 wanted = ms == -1 ? m_minimumDisplayMs : ms;
    if (!m_elapsed.isValid())
        m_elapsed.start();
    while (m_elapsed.elapsed() < wanted)
        QCoreApplication::processEvents();
    return m_elapsed.elapsed();
}

void ZVSplashScreen::Finish()
{
    QMutexLocker lock(&m_mutex);
    m_running = false;
    m_progress->setValue(m_steps.last());
    m_label->setText(QStringLiteral("加载完成!"));
    m_progress->setValue(100);
    // Blocks the GUI thread with the mutex held. A step timer still pending fires later, finds
    // m_running false and does nothing.
    QThread::msleep(500);
    m_splash->close();
}

void ZVSplashScreen::slotUpdateProgress()
{
    QMutexLocker lock(&m_mutex);
    if (!m_running)
        return;
    // The counter is never reset, so it can stand past the last step a run
    // shows; the bar then keeps its value.
    const int current = g_stepCounter;
    if (current < kStepCount)
        m_progress->setValue(m_steps.at(current));
    ++g_stepCounter;
    if (g_stepCounter >= kLastShownStep)
        return;
    if (g_stepIntervalMs < 0)
        g_stepIntervalMs = m_minimumDisplayMs / 100;
    // With a display time of 3000 ms the interval is 30 ms, so going from 12 to 15 percent waits
    // 90 ms.
    const int wait = g_stepIntervalMs * (m_steps.at(g_stepCounter) - m_steps.at(current));
    QTimer::singleShot(wait, this, &ZVSplashScreen::slotUpdateProgress);
}
