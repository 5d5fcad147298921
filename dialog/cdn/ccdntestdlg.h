#pragma once
// CCDNTestDlg: the push-line page "CDN线路设置". It lists the CDN push lines the live-platform
// service offers (kept in the service session), lets the operator choose the line live pushes go
// through, and measures how steadily each line takes the recorded test stream "detectfile.h264"
// from the program's folder: a smaller score is a steadier line, 10000 a line that failed.
//
// The page is built once at start-up and lives as long as the program, so that it fills its
// table and picks the first line as soon as a login brings the lines, whether or not it is
// shown; the system settings window shows it as one of its pages.
//
// The test button starts a run, or stops the run going on. A run tests every line in turn on a
// worker thread owned by the page. The worker reads the line list under the session's lock into
// a copy, tests the copy without the lock, and takes the lock again only to store each line's
// score and code, so a new line list arriving during a run never waits for it. A stop request
// sets the encoder registry's test stop flag: the line being tested ends at its next packet and
// every remaining line at once (code -100, previous score kept). A stream without frames fails
// every line with code -3 and score 10000, without connecting.
//
// Threads: the GUI thread runs the page and its slots. The worker reaches the table only through
// the event bus (inputUpdateCDNRate per line, inputUpdateCDNName after the run; delivered queued)
// and a queued reset of the button. The running state and the finished flag are atomics. Closing
// the page, or destroying it, stops a run and joins the worker.
#include <QDialog>
#include <QMetaObject>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

#include "dialog/cdn/DetectFileFrames.h"

class QButtonGroup;
class QCloseEvent;
class QLabel;
class QPushButton;
class QTableWidget;

class CCDNTestDlg : public QDialog {
    Q_OBJECT

public:
    explicit CCDNTestDlg(QWidget* parent = nullptr);
    ~CCDNTestDlg() override;

    // The score text of a line: the whole part of `rate` when tested, "未测试" otherwise.
    static QString ScoreText(double rate);
    // The test length a run uses for `seconds`: 2 to 30, rounded up to an even number.
    static int RunSeconds(int seconds);

    // Seconds each line is pushed (16 unless changed); read when a run starts.
    void SetTestDuration(int seconds) { m_iTestSeconds = seconds; }
    bool IsRunning() const { return m_iRunning.load() == 1; }
    bool IsFinished() const { return m_bFinished.load(); }
    const DetectFileFrames& TestStream() const { return m_frames; }

    QLabel* label = nullptr;
    QTableWidget* m_pCDNList = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* m_pLastCDNNameLable = nullptr;
    QPushButton* m_pTestCDNBTN = nullptr;
    QButtonGroup* m_pButtonGroup = nullptr;

public slots:
    void slotsCDNTest();
    void ShowCDNName();
    void slotsUpdateCDNInfo();
    void slotsUpdateCDNName(int row);
    void slotsinputGetCDNError();
    void UpdateDetectRsp(QString strCDNName, double dbRate);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void SetUpTable();
    void ChooseLine(const QString& name);
    void StopAndJoin();
    // Worker thread.
    void RunTest(int seconds);
    bool WaitForLines();
    void TestLine(int index, const QString& url, const QString& name, int seconds);
    void EndRun();

    DetectFileFrames m_frames;
    std::atomic<int> m_iRunning{0};      // 0 idle, 1 a run is going on
    std::atomic<bool> m_bFinished{true}; // no worker is running
    int m_iTestSeconds = 16;
    bool m_bLineError = false;           // the line list could not be fetched
    std::thread m_worker;
    std::vector<QMetaObject::Connection> m_connections;
};
