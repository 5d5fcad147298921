// zv_screenshots: shows the console's windows on the current X display and writes a PNG of each.
//
//   zv_screenshots --out <folder> [name...]     every window of the catalogue, or the named ones
//   zv_screenshots --list                       the catalogue's names
//   zv_screenshots --out <folder> --report a,b name
//        also prints "object <objectName> <x> <y> <w> <h>" for the named objects, in the
//        window's coordinates (tests find a label's box in the picture with it)
//   zv_screenshots --out <folder> --texts [name...]
//        also prints, after each "wrote", "text <x> <y> <w> <h> <text>" for every shown label and
//        button with a text, its visible part in the window's coordinates, of no size when nothing
//        of it shows (moved off its window, covered; one only scrolled out of view is left out);
//        tests check that each picture shows its own window's texts
//   zv_screenshots --show <name>
//        shows one window at (100, 100), prints "ready <x> <y> <w> <h>" once it is on screen and
//        "geometry <x> <y> <w> <h>" whenever it moves or resizes, and runs until it is closed,
//        killed, or its standard input ends (tests drive it with xdotool)
//
// scripts/screenshots runs it under a private Xvfb. Exit code 0 when every picture was written.
#include "encoder/ZvEncoderInterfaceBuilder.h"
#include "shell/ZvUiEnvironment.h"
#include "tools/screenshots/ScreenshotCatalogue.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

const ScreenshotEntry* Find(const QString& name)
{
    for (const ScreenshotEntry& entry : ScreenshotCatalogue()) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

void Print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString Box(const QRect& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool ShowAndWait(QWidget* window, const QPoint& at)
{
    window->move(at);
    window->show();
    if (!QTest::qWaitForWindowExposed(window, 10000))
        return false;
    window->raise();
    window->activateWindow();
    QCoreApplication::processEvents();
    window->repaint();
    return true;
}

// What the X server shows of the window; the widget's own rendering when that fails.
QPixmap Picture(QWidget* window)
{
    QScreen* screen = window->windowHandle() ? window->windowHandle()->screen() : QGuiApplication::primaryScreen();
    QPixmap picture = screen ? screen->grabWindow(window->winId()) : QPixmap();
    if (picture.isNull() || picture.size() != window->size())
        picture = window->grab();
    return picture;
}

// Whether `w`, of which nothing shows, lies in the content of a scroll area and inside its
// parents up to that content: it is then only scrolled out of view.
bool OnlyScrolledAway(const QWidget* w, const QWidget* window)
{
    QRect inside = w->rect();
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        inside &= p->rect();
        if (inside.isEmpty())
            return false;
        const QWidget* parent = p->parentWidget();
        const auto* area = parent ? qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
        if (area && area->viewport() == parent)
            return true;
        inside.translate(p->pos());
    }
    return false;
}

// The shown labels and buttons of `window` that carry a text, with the visible part of each.
// One shown with nothing visible (off its window or its parent, of no size, covered) is listed
// too, at its place and of no size, as a text not drawn; one only scrolled out of view is not.
void PrintTexts(QWidget* window)
{
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        if (text.trimmed().isEmpty() || !w->isVisibleTo(window))
            continue;
        QRect visible = w->visibleRegion().boundingRect();
        if (visible.isEmpty()) {
            if (OnlyScrolledAway(w, window))
                continue;
            visible = QRect(0, 0, 0, 0);
        }
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        Print(QStringLiteral("text %1 %2").arg(Box(visible.translated(w->mapTo(window, QPoint(0, 0)))), text));
    }
}

int Shoot(const QStringList& names, const QString& folder, const QStringList& report, bool texts)
{
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 1;
    }
    int failures = 0;
    for (const QString& name : names) {
        const ScreenshotEntry* entry = Find(name);
        if (!entry) {
            std::fprintf(stderr, "no window named %s (see --list)\n", qPrintable(name));
            ++failures;
            continue;
        }
        std::unique_ptr<QWidget> window = entry->make();
        if (!ShowAndWait(window.get(), QPoint(0, 0))) {
            std::fprintf(stderr, "%s never appeared on screen\n", qPrintable(name));
            ++failures;
            continue;
        }
        if (entry->settleMs > 0) {
            QTest::qWait(entry->settleMs);
            window->repaint();
        }
        const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
        const QPixmap picture = entry->photograph ? entry->photograph(window.get()) : Picture(window.get());
        if (picture.isNull() || !picture.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
            continue;
        }
        Print(QStringLiteral("wrote %1").arg(file));
        if (texts)
            PrintTexts(window.get());
        for (const QString& objectName : report) {
            QWidget* w = window->findChild<QWidget*>(objectName);
            if (w)
                Print(QStringLiteral("object %1 %2").arg(objectName, Box(QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()))));
        }
    }
    return failures == 0 ? 0 : 1;
}

// Reports every move and resize of the shown window.
class GeometryReporter : public QObject
{
public:
    explicit GeometryReporter(QWidget* window) : m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            Print(QStringLiteral("geometry %1").arg(Box(m_window->frameGeometry())));
        return false;
    }

private:
    QWidget* m_window;
};

int Show(const QString& name)
{
    const ScreenshotEntry* entry = Find(name);
    if (!entry) {
        std::fprintf(stderr, "no window named %s (see --list)\n", qPrintable(name));
        return 1;
    }
    std::unique_ptr<QWidget> window = entry->make();
    if (!ShowAndWait(window.get(), QPoint(100, 100))) {
        std::fprintf(stderr, "%s never appeared on screen\n", qPrintable(name));
        return 1;
    }
    GeometryReporter reporter(window.get());
    Print(QStringLiteral("ready %1").arg(Box(window->frameGeometry())));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            QCoreApplication::quit();
    });
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    ZvUiEnvironment::Install();
    ZvEncoderInterfaceBuilder::Register();  // as the console does before it makes the encoder registry

    QStringList args = app.arguments().mid(1);
    QString folder = QStringLiteral(".");
    QStringList report;
    QStringList names;
    bool texts = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--list")) {
            for (const ScreenshotEntry& entry : ScreenshotCatalogue())
                Print(QLatin1String(entry.name));
            return 0;
        }
        if (a == QLatin1String("--show") && i + 1 < args.size())
            return Show(args[i + 1]);
        if (a == QLatin1String("--out") && i + 1 < args.size())
            folder = args[++i];
        else if (a == QLatin1String("--report") && i + 1 < args.size())
            report = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == QLatin1String("--texts"))
            texts = true;
        else if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        } else
            names << a;
    }
    if (names.isEmpty()) {
        for (const ScreenshotEntry& entry : ScreenshotCatalogue())
            names << QLatin1String(entry.name);
    }
    return Shoot(names, folder, report, texts);
}
