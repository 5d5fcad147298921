// The logger end to end: "config.ini" in a temporary program folder, InitLogging,
// statements through the macros, and the files read back from its "log" folder.
#include "core/JW_ServerConfiguration.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"

#include <glog/logging.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

// A writable array because argv takes char*, which a string literal does not convert to. Its last
// path part, ZVCorvanta, begins the names of the WARNING and ERROR files.
char kProgramPath[] = "/opt/zv/ZVCorvanta";

// The program folder of one test: its own config.ini and log folder.
class LoggingTest : public ::testing::Test
{
protected:
    // The folder override must be in place before Init(), which takes both config.ini and the log
    // folder from it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetExeDirectoryForTesting(m_dir.path().toStdString());
    }
    // Runs before m_dir is destroyed, so the flush still has a folder to write to. The glog flags
    // and the folder override belong to the whole process and would otherwise carry over into the
    // next test.
    void TearDown() override
    {
        // Later statements in this process go to stderr, not into the removed folder.
        ZvFlushLogs();
        FLAGS_logtostderr = true;
        FLAGS_minloglevel = 0;
        FLAGS_v = 0;
        SetExeDirectoryForTesting(std::string());
    }

    // Opening with WriteOnly truncates, so each call replaces the whole config. It takes effect at
    // the next Init().
    void WriteConfig(const QByteArray& text)
    {
        QFile file(m_dir.filePath("config.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // May run several times in one test; each run reads the current config.ini again.
    void Init()
    {
        char* argv[] = {kProgramPath, nullptr};
        InitLogging(1, argv);
    }

    QString LogFolder() const { return m_dir.filePath("log"); }
    QStringList LogFiles() const { return QDir(LogFolder()).entryList(QDir::Files, QDir::Name); }

    // Every line of the current file of `severity`, after a flush.
    QStringList Lines(int severity) const
    {
        // INFO lines may wait in the buffer for up to 900 seconds, so without this the count could
        // come up short.
        ZvFlushLogs();
        QFile file(QString::fromStdString(ZvLogFilePath(severity)));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        // Drops the final newline so that split() does not add an empty last entry. An empty file
        // still gives one empty line, while a file that can't be opened gives an empty list.
        if (text.endsWith('\n'))
            text.chop(1);
        return text.split('\n');
    }

    QTemporaryDir m_dir;
};

// A class whose method logs, so the operation name comes from a real signature.
struct LogProbe {
    int Emit(const char* text) const
    {
        // The + 1 names the line of the statement just below; the two lines must stay adjacent or
        // the returned number is wrong.
        const int line = __LINE__ + 1;
        ZVLOG_WARNING("have the filter : %s", text);
        return line;
    }
};

// The kernel's id of the calling thread, right-aligned to five columns: 742 becomes two spaces and
// "742". It must be called on the thread whose lines are compared.
QString ThreadIdColumn() { return QString::asprintf("%5ld", long(syscall(SYS_gettid))); }

// Captures 1 severity, 2 and 3 month and day, 4 to 6 the time, 7 microseconds and 8 the
// five-character thread column. A group appended by a test is therefore number 9. There is no "$",
// so it also matches just the start of a line.
const QString kPrefix = QStringLiteral("^([IWEF])(\\d\\d)(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d{6}) (.{5}) ");

TEST_F(LoggingTest, LineCarriesSeverityDateTimeThreadSourceOperationAndLine)
{
    WriteConfig("[config]\nmin_log_level=info\n");
    Init();

    const int line = LogProbe().Emit("PGM-0");
    // Calls the function directly to fix source, operation and line number; the folder before the
    // backslash must not show in the log line.
    ZvLogStatement(ZV_LOG_INFO, "framework\\ZvTotalFilterMap", "ZvTotalFilterMap::AddFilter", 33,
                   "have the filter : %s", "input-1");
    std::string otherThreadId;
    // The thread is joined before anything is read, which makes its line the third and its write
    // to otherThreadId visible here.
    std::thread([&] {
        otherThreadId = QString::asprintf("%5ld", long(syscall(SYS_gettid))).toStdString();
        ZVLOG_ERROR("from %s", "a worker");
    }).join();

    const QStringList lines = Lines(ZV_LOG_INFO);
    // The INFO file also receives the warning and the error, so all three statements are in it.
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();

    const QRegularExpression first(kPrefix + "LoggingTest:LogProbe::Emit:" + QString::number(line) +
                                   "\\] have the filter : PGM-0$");
    const QRegularExpressionMatch m = first.match(lines[0]);
    ASSERT_TRUE(m.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(m.captured(1), "W");
    EXPECT_EQ(m.captured(8), ThreadIdColumn());
    const int month = m.captured(2).toInt(), day = m.captured(3).toInt();
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31);
    EXPECT_LE(m.captured(4).toInt(), 23);
    EXPECT_LE(m.captured(5).toInt(), 59);
    // 60 is allowed because struct tm seconds can include a leap second.
    EXPECT_LE(m.captured(6).toInt(), 60);

    const QRegularExpressionMatch second =
        QRegularExpression(kPrefix + "ZvTotalFilterMap:ZvTotalFilterMap::AddFilter:33\\] have the filter : input-1$")
            .match(lines[1]);
    ASSERT_TRUE(second.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(second.captured(1), "I");

    const QRegularExpressionMatch third = QRegularExpression(kPrefix + "(.*)$").match(lines[2]);
    ASSERT_TRUE(third.hasMatch()) << lines[2].toStdString();
    EXPECT_EQ(third.captured(1), "E");
    EXPECT_EQ(third.captured(8).toStdString(), otherThreadId);
    EXPECT_TRUE(third.captured(9).endsWith("] from a worker")) << lines[2].toStdString();
}

TEST_F(LoggingTest, SourceNameShowsWithoutFolderOrExtension)
{
    WriteConfig("[config]\nmin_log_level=info\n");
    Init();
    // Folders end at either slash. Only a source extension is dropped: .cpp and .h go, .txt stays,
    // and "name.with.dots.cpp" loses just its last part.
    const struct {
        const char* source;
        const char* shown;
    } cases[] = {
        {"utils\\ZvDisk", "ZvDisk"},
        {"/work/main/framework/ZvFilter.cpp", "ZvFilter"},
        {"a/b\\c.h", "c"},
        {"ZvPlain", "ZvPlain"},
        {"dir/name.with.dots.cpp", "name.with.dots"},
        {"dir/notes.txt", "notes.txt"},
    };
    // One line per case in table order, so line i below belongs to case i.
    for (const auto& c : cases)
        ZvLogStatement(ZV_LOG_WARNING, c.source, "Owner::Call", 7, "x");
    const QStringList lines = Lines(ZV_LOG_INFO);
    ASSERT_EQ(lines.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString expected = QString(" %1:Owner::Call:7] x").arg(cases[i].shown);
        EXPECT_TRUE(lines[int(i)].endsWith(expected)) << cases[i].source << " -> " << lines[int(i)].toStdString();
    }
}

TEST_F(LoggingTest, MessageLongerThan4095CharactersIsLoggedEmpty)
{
    WriteConfig("[config]\nmin_log_level=info\n");
    Init();
    // The longest message that fits. At 4096 characters the text is dropped whole rather than cut,
    // but the line is still written with its prefix, as the two longer cases show.
    const std::string fits(4095, 'a');
    const std::string tooLong(5000, 'b');
    const std::string justOver(4096, 'c');
    ZvLogStatement(ZV_LOG_WARNING, "core/Long.cpp", "Long::Fits", 1, "%s", fits.c_str());
    ZvLogStatement(ZV_LOG_WARNING, "core/Long.cpp", "Long::TooLong", 2, "%s", tooLong.c_str());
    ZvLogStatement(ZV_LOG_WARNING, "core/Long.cpp", "Long::JustOver", 3, "%s", justOver.c_str());
    const QStringList lines = Lines(ZV_LOG_INFO);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("Long:Long::Fits:1] " + QString::fromStdString(fits)));
    EXPECT_TRUE(lines[1].endsWith("Long:Long::TooLong:2] ")) << lines[1].toStdString();
    // Prints only the tail on failure, as the line could be thousands of characters long.
    EXPECT_TRUE(lines[2].endsWith("Long:Long::JustOver:3] ")) << lines[2].right(40).toStdString();
}

TEST_F(LoggingTest, MinimumLevelComesFromTheExactLevelText)
{
    // The text must match exactly: "Warning" and the quoted " warning" fall back to info. "debug"
    // is no severity of its own; it keeps the minimum at 0 and sets the verbose level to 1.
    const struct {
        const char* config;
        int minLevel;
        int verbose;
    } cases[] = {
        {"[config]\nmin_log_level=info\n", 0, 0},
        {"[config]\nmin_log_level=warning\n", 1, 0},
        {"[config]\nmin_log_level=Warning\n", 0, 0},
        {"[config]\nmin_log_level= warning\n", 1, 0}, // the INI reader trims the value
        {"[config]\nmin_log_level=\" warning\"\n", 0, 0},
        {"[config]\nmin_log_level=error\n", 2, 0},
        {"[config]\nmin_log_level=fatal\n", 3, 0},
        {"[config]\nmin_log_level=debug\n", 0, 1},
        {"[config]\nmin_log_level=DEBUG\n", 0, 0},
        {"[config]\nmin_log_level=\n", 0, 0},
        {"[config]\nenable_console_log=true\n", 0, 0},
        {"[CONFIG]\nMin_Log_Level=error\n", 2, 0}, // group and key match without case
        {"[other]\nmin_log_level=error\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        WriteConfig(c.config);
        // The cases share one process, so each start must also undo the last: after "fatal" left
        // 3, "debug" has to bring the minimum back to 0, and "DEBUG" then the verbose level from 1
        // to 0.
        Init();
        EXPECT_EQ(FLAGS_minloglevel, c.minLevel);
        EXPECT_EQ(FLAGS_v, c.verbose);
        // A severity is enabled when it is at or above the minimum: with 1, INFO is off and the
        // other two are on; with 3, all three are off.
        EXPECT_EQ(ZvLogEnabled(ZV_LOG_INFO), c.minLevel <= 0);
        EXPECT_EQ(ZvLogEnabled(ZV_LOG_WARNING), c.minLevel <= 1);
        EXPECT_EQ(ZvLogEnabled(ZV_LOG_ERROR), c.minLevel <= 2);
    }
}

TEST_F(LoggingTest, SuppressedStatementsAreNeitherFormattedNorWritten)
{
    WriteConfig("[config]\nmin_log_level=warning\n");
    Init();
    int evaluated = 0;
    // The macro tests the level before it evaluates its arguments, so the increment must not
    // happen; the warning below then prints 1, not 2.
    ZVLOG_INFO("never %d", ++evaluated);
    // This call goes past the macro's own check, so the function has to drop the statement itself.
    ZvLogStatement(ZV_LOG_INFO, "core/X.cpp", "X::Y", 1, "direct %s", "info");
    ZVLOG_WARNING("kept %d", ++evaluated);
    EXPECT_EQ(evaluated, 1);
    const QStringList lines = Lines(ZV_LOG_INFO);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith('W'));
    EXPECT_TRUE(lines[0].endsWith("] kept 1"));
}

TEST_F(LoggingTest, MissingConfigReportsOnStderrAndLogsAtInfo)
{
    // Starting at level 2 makes the later 0 meaningful: it can't be a default that was never
    // changed.
    WriteConfig("[config]\nmin_log_level=error\n");
    Init();
    ASSERT_EQ(FLAGS_minloglevel, 2);

    ASSERT_TRUE(QFile::remove(m_dir.filePath("config.ini")));
    testing::internal::CaptureStderr();
    Init();
    const std::string errors = testing::internal::GetCapturedStderr();
    // An exact comparison, so the second start may print this one message and nothing else to
    // stderr.
    EXPECT_EQ(errors, "JW_ServerConfiguration, reader.ParseError!\n");
    EXPECT_EQ(FLAGS_minloglevel, 0); // the defaults, not the earlier file's level
    EXPECT_EQ(FLAGS_v, 0);
    // The shared configuration object must be cleared as well, not only the glog flags.
    EXPECT_EQ(JW_ServerConfiguration::instance()->min_log_level, "");
    EXPECT_EQ(JW_ServerConfiguration().LoadConfig(), -1);

    ZVLOG_INFO("still logging");
    const QStringList lines = Lines(ZV_LOG_INFO);
    ASSERT_FALSE(lines.isEmpty());
    // Only the last line is checked, so the test does not depend on what else the file holds.
    EXPECT_TRUE(lines.last().endsWith("] still logging"));
}

TEST_F(LoggingTest, SyntaxErrorInConfigStillUsesTheValuesRead)
{
    WriteConfig("[config]\nmin_log_level=warning\nthis line is not a key\n");
    JW_ServerConfiguration config;
    // The third line has neither "=" nor ":", which inih records as an error while reading on.
    // LoadConfig returns 0 here and keeps -1 for a file it could not read.
    EXPECT_EQ(config.LoadConfig(), 0);
    EXPECT_EQ(config.min_log_level, "warning");
    EXPECT_FALSE(config.enable_console_log);
    Init();
    EXPECT_EQ(FLAGS_minloglevel, 1);
}

TEST_F(LoggingTest, FilesAreNamedAndFilledPerSeverity)
{
    WriteConfig("[config]\nmin_log_level=info\n");
    // Capturing starts before Init() so that the start itself is covered too; even the ERROR line
    // must not be copied to the console.
    testing::internal::CaptureStderr();
    Init();
    ZVLOG_INFO("an info line");
    ZVLOG_WARNING("a warning line");
    ZVLOG_ERROR("an error line");
    ZvFlushLogs();
    const std::string copiedToStderr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(copiedToStderr, "");

    // The folder is created beside the program.
    EXPECT_TRUE(QFileInfo(LogFolder()).isDir());

    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    const char* envUser = getenv("USER");
    // Expects the login name from USER and, when that is unset or empty, the account name of the
    // effective user id.
    const std::string user = envUser && *envUser ? envUser : getpwuid(geteuid())->pw_name;
    const QString pid = QString::number(getpid());
    // Six captures from year to second; the process id and ".log" follow as literal text.
    const QString time = "(\\d{4})_(\\d\\d)_(\\d\\d)-(\\d\\d)_(\\d\\d)_(\\d\\d)\\." + pid + "\\.log";
    // Escaped because host and user names may contain dots, which a pattern would take as any
    // character.
    const QString other = QRegularExpression::escape(
        QString("ZVCorvanta.%1.%2.log.").arg(names.nodename, QString::fromStdString(user)));

    const QStringList files = LogFiles();
    ASSERT_EQ(files.size(), 3) << files.join(' ').toStdString();
    const QString infoPath = QString::fromStdString(ZvLogFilePath(0));
    // The INFO file's name is the time part alone, without the program, host and user that begin
    // the other two.
    const QRegularExpressionMatch info =
        QRegularExpression("^" + time + "$").match(QFileInfo(infoPath).fileName());
    ASSERT_TRUE(info.hasMatch()) << infoPath.toStdString();
    EXPECT_EQ(QFileInfo(infoPath).absolutePath(), QDir(LogFolder()).absolutePath());
    EXPECT_TRUE(QRegularExpression("^" + other + "WARNING\\." + time + "$")
                    .match(QFileInfo(QString::fromStdString(ZvLogFilePath(1))).fileName()).hasMatch())
        << ZvLogFilePath(1);
    EXPECT_TRUE(QRegularExpression("^" + other + "ERROR\\." + time + "$")
                    .match(QFileInfo(QString::fromStdString(ZvLogFilePath(2))).fileName()).hasMatch())
        << ZvLogFilePath(2);
    EXPECT_EQ(ZvLogFilePath(3), ""); // nothing logged as FATAL, so no file

    // Each file holds its own severity and the ones above; the INFO file all.
    const QStringList infoLines = Lines(0), warningLines = Lines(1), errorLines = Lines(2);
    // Three statements give 3, 2 and 1 lines: the INFO file has all of them, the WARNING file the
    // upper two and the ERROR file one.
    ASSERT_EQ(infoLines.size(), 3);
    ASSERT_EQ(warningLines.size(), 2);
    ASSERT_EQ(errorLines.size(), 1);
    EXPECT_TRUE(infoLines[0].endsWith("] an info line"));
    EXPECT_TRUE(warningLines[0].endsWith("] a warning line"));
    EXPECT_TRUE(warningLines[1].endsWith("] an error line"));
    EXPECT_TRUE(errorLines[0].endsWith("] an error line"));

    // The INFO file is named by the time of its first line.
    const QRegularExpressionMatch line = QRegularExpression(kPrefix).match(infoLines[0]);
    ASSERT_TRUE(line.hasMatch());
    // The group numbers line up although the patterns differ: group 1 is the year in the file name
    // and the severity in the line, so month to second are 2 to 6 in both.
    EXPECT_EQ(info.captured(2) + info.captured(3), line.captured(2) + line.captured(3));
    EXPECT_EQ(info.captured(4) + ":" + info.captured(5) + ":" + info.captured(6),
              line.captured(4) + ":" + line.captured(5) + ":" + line.captured(6));

    EXPECT_EQ(FLAGS_max_log_size, 10u);
    EXPECT_EQ(FLAGS_logbufsecs, 900);
    // 0 is INFO, the highest severity that is buffered; WARNING and above reach their files at
    // once.
    EXPECT_EQ(FLAGS_logbuflevel, 0);
    // One above FATAL (3), so no severity is copied to stderr.
    EXPECT_EQ(FLAGS_stderrthreshold, 4);
    EXPECT_FALSE(FLAGS_logtostderr);
}

TEST_F(LoggingTest, WarningFileIsWrittenAtOnceWhileTheInfoFileBuffers)
{
    WriteConfig("[config]\nmin_log_level=info\n");
    Init();
    ZVLOG_WARNING("visible at once");
    // Reads without flushing, unlike Lines(), which would hide the difference this test is about.
    auto read = [](int severity) {
        QFile file(QString::fromStdString(ZvLogFilePath(severity)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(read(1).endsWith("] visible at once\n"));
    // The same warning also goes to the INFO file, but there it waits in the buffer, so the file
    // exists and is still empty.
    EXPECT_EQ(read(0), ""); // buffered for up to 900 s
    ZvFlushLogs();
    EXPECT_TRUE(read(0).endsWith("] visible at once\n"));
}

// Real signatures from the compiler, and what the log line names.
namespace probe {
// Each member hands out its own __PRETTY_FUNCTION__. Constructor and destructor can't return a
// value, so the first stores the text in a member and the second writes it through a pointer the
// test supplies.
struct Widget {
    Widget() { ctor = __PRETTY_FUNCTION__; }
    ~Widget()
    {
        // Null unless a test sets it, so other Widgets are destroyed without writing. The text has
        // static storage and outlives the object.
        if (dtorOut != nullptr)
            *dtorOut = __PRETTY_FUNCTION__;
    }
    const char* Method(int, const char*) const { return __PRETTY_FUNCTION__; }
    static const char* Static() { return __PRETTY_FUNCTION__; }
    const char* operator()(int) { return __PRETTY_FUNCTION__; }
    const char* operator<(const Widget&) const { return __PRETTY_FUNCTION__; }
    const char* operator->() { return __PRETTY_FUNCTION__; }
    const char* Lambda()
    {
        // The lambda is called on the spot, so the text is the signature of its call operator
        // inside Lambda(); the log should name the enclosing method.
        return [] { return __PRETTY_FUNCTION__; }();
    }
    const char* ctor = nullptr;
    const char** dtorOut = nullptr;
};
template <typename T> struct Holder {
    const char* Get(T) { return __PRETTY_FUNCTION__; }
};
const char* FreeFunction(int) { return __PRETTY_FUNCTION__; }
} // namespace probe

TEST(ZvOperationNameTest, NamesClassAndMethodOfCompilerSignatures)
{
    probe::Widget w;
    const char* dtor = nullptr;
    {
        // The inner scope ends the object's life here, so dtor is filled before the table below
        // copies it.
        probe::Widget inner;
        inner.dtorOut = &dtor;
    }
    // The last class and method remain, with outer namespaces, return type and parameters removed;
    // a free function keeps its namespace instead. "Holder<T>" follows GCC, which spells the
    // parameter and gives its value afterwards. In "std::map<int, int> Cache::Table() const" the
    // space and "::" of the return type must not be taken for the name's.
    const struct {
        const char* signature;
        const char* name;
    } cases[] = {
        {w.Method(1, "x"), "Widget::Method"},
        {probe::Widget::Static(), "Widget::Static"},
        {w.ctor, "Widget::Widget"},
        {dtor, "Widget::~Widget"},
        {w(1), "Widget::operator()"},
        {w < w, "Widget::operator<"},
        {w.operator->(), "Widget::operator->"},
        {w.Lambda(), "Widget::Lambda"},
        {probe::Holder<int>().Get(1), "Holder<T>::Get"},
        {probe::FreeFunction(1), "probe::FreeFunction"},
        {"int main(int, char**)", "main"},
        {"ZvTotalFilterMap::AddFilter", "ZvTotalFilterMap::AddFilter"},
        {"void ns::ZvTotalFilterMap::AddFilter(const QString&, ZvFilter*)", "ZvTotalFilterMap::AddFilter"},
        {"std::map<int, int> Cache::Table() const", "Cache::Table"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[256];
        const size_t n = ZvOperationName(c.signature, out, sizeof out);
        EXPECT_STREQ(out, c.name) << c.signature;
        EXPECT_EQ(n, strlen(c.name));
    }
    char tiny[5];
    // Five bytes hold four characters and the terminator. The result is the length stored, not the
    // 14 the full name needs, unlike format_text below.
    EXPECT_EQ(ZvOperationName("Widget::Method", tiny, sizeof tiny), 4u);
    EXPECT_STREQ(tiny, "Widg");
}

TEST(FormatTextTest, FitsOrLeavesAnEmptyBufferAndTellsTheNeededLength)
{
    char buffer[8];
    EXPECT_EQ(format_text(buffer, sizeof buffer, "%s-%d", "ab", 12), 5);
    EXPECT_STREQ(buffer, "ab-12");
    // Seven characters and the terminator fill the eight bytes exactly.
    EXPECT_EQ(format_text(buffer, sizeof buffer, "%s", "1234567"), 7);
    EXPECT_STREQ(buffer, "1234567");
    // Eight characters would need nine bytes: the buffer is left empty instead of cut, and the
    // result 8 tells the caller the length required.
    EXPECT_EQ(format_log_line(buffer, sizeof buffer, "%s", "12345678"), 8);
    EXPECT_STREQ(buffer, "");
    // "%2$s" takes the second argument "a" and "%1$s" the first, "b", which gives "ab".
    EXPECT_EQ(format_text(buffer, sizeof buffer, "%2$s%1$s", "b", "a"), 2); // positional arguments
    EXPECT_STREQ(buffer, "ab");
    // With size 0 there is no room even for a terminator, so the call only measures.
    EXPECT_EQ(format_text(buffer, 0, "%s", "abc"), 3);
}

} // namespace
