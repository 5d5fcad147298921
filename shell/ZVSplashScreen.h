#pragma once
// ZVSplashScreen: the loading picture with a progress bar that creeps forward in
// random-sized steps over a minimum display time, then closes with a completion
// text. A plain QObject that owns its QSplashScreen; it is not a widget itself.
//
// The CG settings store owns the one instance and creates it (through the CG view
// factory) the first time one of its splash operations runs, on the GUI thread.
//
// Threads: GUI thread only (the widget, the single-shot step timers). m_mutex
// serialises a progress step against Finish; it is not recursive and neither
// operation calls the other. The step counter and the step interval belong to
// the process, not to one object: a second run continues where the first one
// stopped.
#include "cg/ZvCGSplash.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>

#include <memory>

class QLabel;
class QProgressBar;
class QSplashScreen;

class ZVSplashScreen : public QObject, public ZvCGSplash {
    Q_OBJECT
public:
    explicit ZVSplashScreen(int minimumDisplayMs);
    ~ZVSplashScreen() override;

    // Starts the progress run and shows the splash.
    void Start() override;
    // Keeps the application responsive until `ms` (-1: the minimum display time)
    // have passed since Start; returns the elapsed milliseconds.
    qint64 WaitMinimumTime(int ms) override;
    // Ends the run, shows completion for 500 ms and closes the splash.
    void Finish() override;

    // The 50 progress values drawn at construction, ascending.
    const QList<int>& ProgressSteps() const { return m_steps; }
    // What the splash shows: the bar's value, the status text, whether it is on screen.
    int ProgressValue() const;
    QString StatusText() const;
    bool IsShown() const;
    // The process-wide step counter.
    static int StepCounter();
    // Test hook: forgets the process's step counter and step interval, as at program start.
    static void ResetProcessProgressForTesting();

public slots:
    void slotUpdateProgress();

private:
    QProgressBar* m_progress = nullptr;
    QList<int> m_steps;
    int m_minimumDisplayMs;
    QMutex m_mutex;
    bool m_running = false;
    QElapsedTimer m_elapsed;
    std::unique_ptr<QSplashScreen> m_splash;
    QLabel* m_label = nullptr;
};
