// Draws the console's images into resources/ and writes the resource file that lists them:
//   zv_make_assets <resources folder>
// scripts/make-assets builds and runs it; what it writes is committed. To add an image, add a
// line to one of the tables below (or a call in Main) and run the script again.
#include "tools/assets/GifWriter.h"
#include "tools/assets/IconPainter.h"
#include "tools/assets/TransitionFrames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QLinearGradient>
#include <QPainterPath>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <initializer_list>

using namespace IconPainter;

namespace {

const QColor kNormal(0xcb, 0xcb, 0xcb);
const QColor kHover(0xff, 0xff, 0xff);
const QColor kPressed(255, 100, 32);
const QColor kDisabled(0x8a, 0x8a, 0x8a);
// On the red programme header: light, white under the pointer, yellow when pressed or checked.
const QColor kBusNormal(255, 255, 255, 170);
const QColor kBusPressed(0xff, 0xd0, 0x40);

class AssetWriter
{
public:
    explicit AssetWriter(const QString& root) : m_root(root) {}

    // `path` below the resource root, for example "ZVCorvanta/Resources/studio83.png".
    void Png(const QString& path, const QImage& image)
    {
        const QString file = Prepare(path);
        if (image.isNull() || !image.save(file, "PNG"))
            Fail(path);
    }

    void Gif(const QString& path, const QVector<QImage>& frames, int delayCs)
    {
        if (frames.isEmpty() || !GifWriter::Write(Prepare(path), frames, delayCs))
            Fail(path);
    }

    // Three states of one glyph: normal, hover, pressed (and checked).
    void States(const QString& folder, const QStringList& names, QSize size, qreal side, const Glyph& glyph,
                const QColor& normal, const QColor& hover, const QColor& pressed)
    {
        const QColor colours[] = {normal, hover, pressed};
        for (int i = 0; i < 3; ++i)
            Png(folder + names[i], Draw(size, side, glyph, colours[i]));
    }

    bool WriteResourceFile(const QString& name)
    {
        m_files.sort();
        QFile file(QDir(m_root).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return false;
        QTextStream out(&file);
        out << "<!DOCTYPE RCC>\n<!-- Written by scripts/make-assets: edit tools/assets, not this file. -->\n"
            << "<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
        for (const QString& f : m_files)
            out << "    <file>" << f << "</file>\n";
        out << "</qresource>\n</RCC>\n";
        return out.status() == QTextStream::Ok;
    }

    int Count() const { return m_files.size(); }
    bool Failed() const { return m_failed; }

private:
    QString Prepare(const QString& path)
    {
        const QString file = QDir(m_root).filePath(path);
        QDir().mkpath(QFileInfo(file).path());
        m_files << path;
        return file;
    }
    void Fail(const QString& path)
    {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        m_failed = true;
    }

    QString m_root;
    QStringList m_files;
    bool m_failed = false;
};

// The product mark: an orange tile with a white play triangle.
QImage Mark(int side)
{
    return Paint(QSize(side, side), [side](QPainter& p) {
        QPainterPath tile;
        tile.addRoundedRect(QRectF(0, 0, side, side), side * 0.2, side * 0.2);
        p.fillPath(tile, kPressed);
        Play(p, QRectF(side * 0.15, side * 0.15, side * 0.7, side * 0.7), Qt::white);
    });
}

// The letters Z and V drawn as strokes of `width` in the boxes `z` and `v`.
void Letters(QPainter& p, qreal width, const QRectF& z, const QRectF& v)
{
    QPen pen(Qt::white, width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({z.topLeft(), z.topRight(), z.bottomLeft(), z.bottomRight()}));
    p.drawPolyline(QPolygonF({v.topLeft(), QPointF(v.center().x(), v.bottom()), v.topRight()}));
}

// The logo of the top bar, 72 x 32: the mark and the letters Z and V.
QImage Logo()
{
    return Paint(QSize(72, 32), [](QPainter& p) {
        p.drawImage(QPointF(2, 3), Mark(26));
        Letters(p, 3.2, QRectF(35, 8, 14, 16), QRectF(53, 8, 14, 16));
    });
}

// The loading picture of the splash screen, 600 x 360: a dark panel with the mark and the letters
// Z and V large, and room at the bottom for the status text and the progress bar.
QImage SplashPicture()
{
    return Paint(QSize(600, 360), [](QPainter& p) {
        QLinearGradient shade(0, 0, 0, 360);
        shade.setColorAt(0, QColor(0x4a, 0x4a, 0x4a));
        shade.setColorAt(1, QColor(0x2a, 0x2a, 0x2a));
        p.fillRect(QRect(0, 0, 600, 360), shade);
        p.setPen(QPen(QColor(0x63, 0x63, 0x63), 2));
        p.drawRect(QRectF(1, 1, 598, 358));
        p.drawImage(QPointF(150, 70), Mark(112));
        Letters(p, 12, QRectF(290, 90, 60, 72), QRectF(370, 90, 60, 72));
        p.fillRect(QRectF(150, 205, 280, 4), kPressed);
    });
}

// The scale beside a slider's track: `marks` + 1 lines from `top`, `gap` apart, the long ones
// (every `longEvery`-th) `longLength` and the others `shortLength` long, ending at `leftEnd` on the
// left and starting at `rightStart` on the right.
struct Scale {
    int marks;
    qreal top;
    qreal gap;
    int longEvery;
    qreal longLength;
    qreal shortLength;
    qreal leftEnd;
    qreal rightStart;
};

// A slider's track: a dark rounded slot with its scale on both sides.
void Groove(QPainter& p, const QRectF& slotRect, const Scale& scale)
{
    QPainterPath slot;
    slot.addRoundedRect(slotRect, 4, 4);
    p.fillPath(slot, QColor(0x2a, 0x2a, 0x2a));
    p.setPen(QPen(QColor(0x43, 0x43, 0x43), 1));
    p.drawPath(slot);
    p.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 1));
    for (int i = 0; i <= scale.marks; ++i) {
        const qreal y = scale.top + i * scale.gap;
        const qreal len = (i % scale.longEvery == 0) ? scale.longLength : scale.shortLength;
        p.drawLine(QPointF(scale.leftEnd - len, y), QPointF(scale.leftEnd, y));
        p.drawLine(QPointF(scale.rightStart, y), QPointF(scale.rightStart + len, y));
    }
}

// A slider's handle of `size`: a grey `face` shaded from `light` at the top to `dark` at the
// bottom, with an orange `line` across.
QImage Handle(QSize size, const QColor& light, const QColor& dark, const QRectF& face, qreal radius,
              const QRectF& line)
{
    return Paint(size, [&](QPainter& p) {
        QLinearGradient shade(0, 0, 0, size.height());
        shade.setColorAt(0, light);
        shade.setColorAt(1, dark);
        QPainterPath outline;
        outline.addRoundedRect(face, radius, radius);
        p.fillPath(outline, shade);
        p.setPen(QPen(QColor(0x2d, 0x2d, 0x2d), 1));
        p.drawPath(outline);
        p.fillRect(line, kPressed);
    });
}

// The T-bar's track, 70 x 108: a dark slot with scale marks on both sides.
QImage TBarGroove()
{
    return Paint(QSize(70, 108), [](QPainter& p) {
        Groove(p, QRectF(29, 4, 12, 100), {10, 8, 9.2, 5, 12, 7, 24, 46});
    });
}

// The T-bar's handle, 70 x 38: a grey bar with an orange line across.
QImage TBarHandle()
{
    return Handle(QSize(70, 38), QColor(0xa8, 0xa8, 0xa8), QColor(0x60, 0x60, 0x60), QRectF(1, 3, 68, 32), 5,
                  QRectF(6, 17.5, 58, 3));
}

// The audio console fader's track, 136 x 216: a dark slot with a dB-style scale on both sides.
QImage FaderGroove()
{
    return Paint(QSize(136, 216), [](QPainter& p) {
        Groove(p, QRectF(63, 10, 10, 196), {14, 12, 192.0 / 14, 2, 14, 8, 56, 80});
        // Unity gain (fader 0) sits at two sevenths from the top of the -50..20 range.
        p.setPen(QPen(kPressed, 2));
        const qreal unity = 12 + 192.0 * 20 / 70;
        p.drawLine(QPointF(34, unity), QPointF(56, unity));
    });
}

// The fader's knob, 40 x 40: a grey cap with an orange line across.
QImage FaderHandle()
{
    return Handle(QSize(40, 40), QColor(0xb0, 0xb0, 0xb0), QColor(0x5c, 0x5c, 0x5c), QRectF(2, 8, 36, 24), 4,
                  QRectF(6, 18.5, 28, 3));
}

// The colour-bar picture shown for the black screen: 75 % bars, a reverse strip, a grey ramp and
// a white circle with a cross in the middle.
QImage ColourBars()
{
    const int w = 1280, h = 720;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor top[] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                          {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    const QColor strip[] = {{0, 0, 191}, {19, 19, 19}, {191, 0, 191}, {19, 19, 19},
                            {0, 191, 191}, {19, 19, 19}, {191, 191, 191}};
    for (int i = 0; i < 7; ++i) {
        const int x0 = w * i / 7, x1 = w * (i + 1) / 7;
        p.fillRect(x0, 0, x1 - x0, h * 2 / 3, top[i]);
        p.fillRect(x0, h * 2 / 3, x1 - x0, h / 12, strip[i]);
    }
    const int rampTop = h * 2 / 3 + h / 12;
    for (int i = 0; i < 8; ++i) {
        const int level = i * 255 / 7;
        p.fillRect(w * i / 8, rampTop, w / 8 + 1, h - rampTop, QColor(level, level, level));
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(w / 2.0, h / 2.0), h * 0.4, h * 0.4);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(QPointF(w / 2.0 - h * 0.4, h / 2.0), QPointF(w / 2.0 + h * 0.4, h / 2.0));
    p.drawLine(QPointF(w / 2.0, h * 0.1), QPointF(w / 2.0, h * 0.9));
    p.end();
    return image;
}

// The close button of the CG dialogs, one image per state: normal, hover, pressed. Their style
// sheet gives pixel offsets that Qt's background-position does not take, so each image shows
// its own state from its top-left corner.
QImage CloseImage(const QColor& colour)
{
    return Draw(QSize(26, 26), 18, Cross, colour);
}

// The emergency-cut animation: a bolt on the button face that flares and fades.
QVector<QImage> EmergencyFrames()
{
    const QColor colours[] = {{0xff, 0x33, 0x00}, {0xff, 0xcc, 0x00}, {0xff, 0xff, 0xff},
                              {0xff, 0xcc, 0x00}, {0xff, 0x33, 0x00}, {0x99, 0x33, 0x00}};
    QVector<QImage> frames;
    for (const QColor& c : colours) {
        QImage frame(30, 30, QImage::Format_RGB32);
        frame.fill(QColor(0x66, 0x66, 0x66));
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        Bolt(p, QRectF(3, 3, 24, 24), c);
        p.end();
        frames << frame;
    }
    return frames;
}

// A row of three-state buttons: each glyph (in a square of 18) under its normal, hover and
// pressed names, white under the pointer.
struct StateIcon {
    QStringList names;
    Glyph glyph;
};

void StateIcons(AssetWriter& out, const QString& folder, QSize size, const QColor& normal, const QColor& pressed,
                std::initializer_list<StateIcon> icons)
{
    for (const StateIcon& icon : icons)
        out.States(folder, icon.names, size, 18, icon.glyph, normal, kHover, pressed);
}

void NavigationIcons(AssetWriter& out)
{
    StateIcons(out, QStringLiteral("ZVCorvanta/Resources/navigationbaricon/"), QSize(26, 26), kNormal, kPressed,
               {
                   {{"studio8.png", "studio9.png", "studio7.png"}, Gear},
                   {{"studio252.png", "studio222.png", "studio269.png"}, Minus},
                   {{"studio210.png", "studio170.png", "studio183.png"}, Cross},
                   {{"studio5.png", "studio6.png", "studio4.png"}, Handset},
                   {{"studio2081.png", "studio193.png", "studio219.png"}, Sparkle},
                   {{"studio271.png", "studio296.png", "studio315.png"}, Bubble},
               });
}

// Pictograms of the keying panel.
void DashedBox(QPainter& p, const QRectF& r, const QColor& c)
{
    QPen pen(c, r.width() / 10, Qt::DashLine);
    p.setPen(pen);
    p.drawRect(r.adjusted(r.width() / 8, r.height() / 8, -r.width() / 8, -r.height() / 8));
}

void Eyedropper(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, r.width() / 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + r.width() * 0.15, r.bottom() - r.height() * 0.15),
               QPointF(r.left() + r.width() * 0.65, r.top() + r.height() * 0.35));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.28), r.width() * 0.18, r.height() * 0.18);
}

void Crosshair(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, r.width() / 10));
    p.drawEllipse(r.center(), r.width() * 0.3, r.height() * 0.3);
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}

void Landscape(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, r.width() / 12));
    const QRectF frame = r.adjusted(1, r.height() * 0.15, -1, -r.height() * 0.15);
    p.drawRect(frame);
    p.setBrush(c);
    QPolygonF hills;
    hills << QPointF(frame.left(), frame.bottom()) << QPointF(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.4)
          << QPointF(frame.left() + frame.width() * 0.6, frame.bottom() - frame.height() * 0.25)
          << QPointF(frame.left() + frame.width() * 0.75, frame.top() + frame.height() * 0.55)
          << QPointF(frame.right(), frame.bottom());
    p.drawPolygon(hills);
}

void Knob(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(QColor(0x3a, 0x3a, 0x3a), 1));
    p.setBrush(c);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
}

// Scene n of the keying panel: the keyed picture full, beside, or in a corner.
Glyph Scene(int n)
{
    return [n](QPainter& p, const QRectF& r, const QColor& c) {
        const QRectF frame(r.center().x() - r.width() * 0.7, r.top() + r.height() * 0.15, r.width() * 1.4, r.height() * 0.7);
        p.setPen(QPen(c, 1.2));
        p.drawRect(frame);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        if (n == 1)
            p.drawRect(frame.adjusted(frame.width() * 0.3, frame.height() * 0.25, -frame.width() * 0.3, 0));
        else if (n == 2)
            p.drawRect(frame.adjusted(frame.width() * 0.1, frame.height() * 0.35, -frame.width() * 0.55, 0));
        else
            p.drawRect(frame.adjusted(frame.width() * 0.6, frame.height() * 0.5, 0, 0));
    };
}

void BusIcons(AssetWriter& out)
{
    const QString folder = QStringLiteral("ZVCorvanta/Resources/channel/");
    StateIcons(out, folder, QSize(24, 24), kBusNormal, kBusPressed,
               {
                   {{"studio212.png", "studio21.png", "studio33.png"}, LevelBars},
                   {{"studio222.png", "studio22.png", "studio34.png"}, Speaker},
                   {{"studio232.png", "studio23.png", "studio35.png"}, Connector},
                   {{"studio242.png", "studio24.png", "studio36.png"}, GraphicsCard},
                   {{"studio252.png", "studio25.png", "studio37.png"}, TwoScreens},
                   {{"studio262.png", "studio26.png", "studio38.png"}, Gear},
               });
    out.Png(folder + "studio4603.png", Draw(QSize(14, 14), 12, Person, kNormal));
    const char* const scenes[3][2] = {{"model1_normal.png", "model1_ckecked.png"},
                                      {"model2_mormal.png", "model2_checked.png"},
                                      {"model3_normal.png", "model3_checked.png"}};
    for (int n = 0; n < 3; ++n) {
        out.Png(QStringLiteral("ZVCorvanta/Resources/") + scenes[n][0], Draw(QSize(31, 22), 16, Scene(n + 1), kNormal));
        out.Png(QStringLiteral("ZVCorvanta/Resources/") + scenes[n][1], Draw(QSize(31, 22), 16, Scene(n + 1), kPressed));
    }
}

void SingleIcons(AssetWriter& out)
{
    const QString folder = QStringLiteral("ZVCorvanta/Resources/");
    struct Icon { const char* name; int size; qreal side; Glyph glyph; QColor colour; };
    const Icon icons[] = {
        {"studio163.png", 16, 14, Bell, kNormal},
        {"studio69.png", 20, 16, Play, kHover},
        {"studio74.png", 20, 16, StopSquare, kPressed},
        {"studio73.png", 20, 16, StopSquare, QColor(0xff, 0x25, 0x25)},
        {"studio17107.png", 20, 18, ListLines, kNormal},
        {"studio83.png", 20, 18, Gear, kNormal},
        {"channel_open_source_icon_normal.png", 26, 20, Plus, kNormal},
        {"select_box.png", 18, 16, DashedBox, kNormal},
        {"inhaler_color.png", 22, 18, Eyedropper, kNormal},
        {"inhaler1.png", 17, 16, Eyedropper, kHover},
        {"reset1.png", 22, 18, Refresh, kNormal},
        {"sudio_define_position.png", 20, 18, Crosshair, kNormal},
        {"background.png", 22, 20, Landscape, kNormal},
        {"studio418.png", 14, 14, Knob, kNormal},
        {"studio471.png", 20, 18, Clock, kNormal},
        {"studio78.png", 22, 20, Bolt, kPressed},
        {"sudio_enable3.png", 22, 20, Bolt, kDisabled},
        {"studio86.png", 22, 18, Restore, kNormal},
        {"studio_enable4.png", 22, 18, Restore, kDisabled},
        {"studio125.png", 32, 22, Plus, kNormal},
        {"studio112.png", 32, 22, Refresh, kNormal},
        {"studio1051.png", 14, 10, ArrowUp, kNormal},
        {"studio1031.png", 14, 10, ArrowDown, kNormal},
        {"studio103.png", 14, 10, ArrowLeft, kNormal},
        {"studio105.png", 14, 10, ArrowRight, kNormal},
        {"studio260.png", 12, 10, ArrowDown, kHover},
        {"studio_messageBox.png", 40, 38, Notice, kPressed},
        {"studio171.png", 20, 16, Folder, kNormal},
        {"studio473.png", 24, 18, Person, kNormal},
        {"studio476.png", 24, 18, Padlock, kNormal},
        {"studio155.png", 16, 14, BoxEmpty, kNormal},
        {"studio152.png", 16, 14, BoxTicked, kPressed},
        {"studio180.png", 15, 13, BoxEmpty, kNormal},
        {"studio182.png", 15, 13, BoxTicked, kPressed},
        {"studio150.png", 15, 13, BoxTicked, kPressed},
        {"studio115.png", 32, 22, Sparkle, kNormal},
        {"studio91.png", 32, 22, Gear, kNormal},
        {"studio126.png", 32, 22, Minus, kNormal},
        {"studio75.png", 32, 22, Cross, kNormal},
        {"studio123.png", 20, 16, ArrowLeft, kNormal},
        {"studio71.png", 20, 16, StopSquare, kNormal},
        {"studio121.png", 20, 16, ArrowRight, kNormal},
        {"studio_cycle.png", 32, 22, Refresh, kPressed},
        // The calendar's blue bar: year and month steps, the lists' drop-down arrow.
        {"ar.png", 20, 14, ArrowLeft, kHover},
        {"al.png", 20, 14, ArrowRight, kHover},
        {"studio_03.png", 12, 10, ArrowDown, kHover},
    };
    for (const Icon& icon : icons)
        out.Png(folder + icon.name, Draw(QSize(icon.size, icon.size), icon.side, icon.glyph, icon.colour));
    out.Png(folder + "main_logo.png", Mark(64));
    out.Png(folder + "logo.png", Mark(22));
    out.Png(folder + "studio338.png", Logo());
    out.Png(folder + "studio4071.png", TBarGroove());
    out.Png(folder + "studio410.png", TBarHandle());
    out.Png(folder + "tv_ball.png", ColourBars());
    out.Png(folder + "tune/studio144.png", Draw(QSize(22, 22), 20, Handset, kNormal));
    out.Png(folder + "tune/tune_Big.png", FaderGroove());
    out.Png(folder + "tune/studioSliding_Big.png", FaderHandle());
    out.Gif(folder + "stuido_781.gif", EmergencyFrames(), 12);
    const QString common = QStringLiteral("ZVLive_Studio/Resources/common/");
    out.Png(common + "Close_1.png", CloseImage(QColor(0xb7, 0xb7, 0xb7)));
    out.Png(common + "Close_2.png", CloseImage(kHover));
    out.Png(common + "Close_3.png", CloseImage(kPressed));
    out.Png(QStringLiteral("ZVLive_Studio/Resources/logo3.png"), SplashPicture());
}

// The channel strip's title row: play and pause, the source menu's arrow, the record button's
// four looks and the dark field behind the play time.
void StripIcons(AssetWriter& out)
{
    const QString folder = QStringLiteral("ZVCorvanta/Resources/channel/");
    const Glyph pause = [](QPainter& p, const QRectF& r, const QColor& c) {
        const qreal w = r.width() * 0.2;
        p.fillRect(QRectF(r.left() + r.width() * 0.24, r.top() + r.height() * 0.18, w, r.height() * 0.64), c);
        p.fillRect(QRectF(r.left() + r.width() * 0.56, r.top() + r.height() * 0.18, w, r.height() * 0.64), c);
    };
    out.Png(folder + "studio70.png", Draw(QSize(20, 20), 14, Play, kNormal));
    out.Png(folder + "studio71.png", Draw(QSize(20, 20), 14, pause, kPressed));
    out.States(folder, {"studio69.png", "studio51.png", "studio80.png"}, QSize(20, 20), 12, ArrowDown, kNormal,
               kHover, kPressed);

    // The record button: a dot, red when it can record, grey when not, ringed under the pointer
    // and while recording.
    auto record = [](const QColor& dot, const QColor& ring) {
        return Paint(QSize(20, 20), [&](QPainter& p) {
            if (ring.isValid()) {
                p.setPen(QPen(ring, 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(QPointF(10, 10), 8, 8);
            }
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(QPointF(10, 10), 5, 5);
        });
    };
    const QColor red(0xe0, 0x30, 0x30);
    out.Png(folder + "studio45.png", record(red, QColor()));
    out.Png(folder + "studio4623.png", record(QColor(0xff, 0x50, 0x50), kHover));
    out.Png(folder + "studio461.png", record(red, kPressed));
    out.Png(folder + "studio46.png", record(kDisabled, QColor()));

    const QImage field = Paint(QSize(62, 20), [](QPainter& p) {
        p.setPen(QPen(QColor(0x5e, 0x5e, 0x5e), 1));
        p.setBrush(QColor(0x26, 0x26, 0x26));
        p.drawRoundedRect(QRectF(0.5, 1.5, 61, 17), 3, 3);
    });
    out.Png(folder + "studio53.png", field);
}

// The transition panel's icons, by the effect folders' names.
void EffectIcons(AssetWriter& out)
{
    const QString folder = QStringLiteral("ZVCorvanta/Resources/effect/");
    const char* const directions[] = {"right", "left", "down", "up", "right_down", "left_down", "right_up", "left_up"};
    QStringList effects;
    for (const char* d : directions)
        effects << QStringLiteral("erase/") + d;
    for (const char* d : directions)
        effects << QStringLiteral("slide/") + d;
    for (const char* n : {"input", "output", "input_output", "switch_input_outpu", "extension", "shrink",
                          "rotation_shrink", "horizontal_stretch"})
        effects << QStringLiteral("dissolve/") + n;
    for (const char* n : {"right_switch_stretch", "left_switch_extension", "down_switch_stretch",
                          "up_switch_stretch", "stretch", "extension", "horizontal_extension", "vertical_extension"})
        effects << QStringLiteral("stretch/") + n;
    for (const QString& effect : effects)
        out.Gif(folder + effect + ".gif", TransitionFrames::Frames(effect), 10);
    for (const char* corner : {"left_down", "right_down", "left_up", "right_up"})
        out.Png(folder + "PIP/" + corner + ".png", TransitionFrames::PipCorner(corner));
}

// The split-mode buttons of the display dialog, 124 x 93: a screen divided into its cells, grey
// (normal, "...1.png") or orange (checked, "...2.png"); the off mode shows a crossed-out screen.
void MultiviewIcons(AssetWriter& out)
{
    const QString folder = QStringLiteral("ZVCorvanta/Resources/multiview/");
    // Cells as fractions of the screen: x, y, width, height.
    using Cells = QVector<QRectF>;
    auto grid = [](int columns, int rows, qreal top, qreal height) {
        Cells cells;
        for (int i = 0; i < columns; ++i)
            for (int j = 0; j < rows; ++j)
                cells << QRectF(qreal(i) / columns, top + height * j / rows, 1.0 / columns, height / rows);
        return cells;
    };
    Cells ten = grid(2, 1, 0, 0.5) + grid(4, 2, 0.5, 0.5);
    Cells thirteen{QRectF(0.5, 0, 0.5, 0.5)};
    for (const QRectF& c : grid(4, 4, 0, 1))
        if (!(c.left() >= 0.5 && c.top() < 0.5))
            thirteen << c;
    const struct {
        const char* name;
        Cells cells;
    } modes[] = {{"studio381", {}},       {"studio379", grid(1, 1, 0, 1)}, {"studio383", grid(2, 2, 0, 1)},
                 {"studio385", ten},      {"studio387", thirteen},         {"studio389", grid(4, 4, 0, 1)}};
    for (const auto& mode : modes) {
        for (int checked = 0; checked < 2; ++checked) {
            const QColor line = checked ? kPressed : kNormal;
            out.Png(folder + mode.name + (checked ? "2.png" : "1.png"), Paint(QSize(124, 93), [&](QPainter& p) {
                p.fillRect(QRectF(0, 0, 124, 93), QColor(0x4d, 0x4d, 0x4d));
                const QRectF screen(10, 8, 104, 77);
                p.fillRect(screen, QColor(0x2a, 0x2a, 0x2a));
                p.setPen(QPen(line, 1.5));
                p.setBrush(checked ? QColor(255, 100, 32, 60) : QColor(0x4e, 0x9d, 0xef, 70));
                for (const QRectF& c : mode.cells)
                    p.drawRect(QRectF(screen.left() + c.left() * screen.width() + 1.5,
                                      screen.top() + c.top() * screen.height() + 1.5, c.width() * screen.width() - 3,
                                      c.height() * screen.height() - 3));
                if (mode.cells.isEmpty()) {
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(screen.adjusted(1.5, 1.5, -1.5, -1.5));
                    p.drawLine(screen.topLeft() + QPointF(6, 6), screen.bottomRight() - QPointF(6, 6));
                    p.drawLine(screen.bottomLeft() + QPointF(6, -6), screen.topRight() + QPointF(-6, 6));
                }
            }));
        }
    }
}

// The start page's three large buttons: a round tile with the choice's pictogram. The button
// takes the picture's size and is clipped to the round tile.
QImage StartButton(const Glyph& glyph, const QColor& tile)
{
    return Paint(QSize(160, 160), [&](QPainter& p) {
        p.setPen(QPen(QColor(0x43, 0x43, 0x43), 3));
        p.setBrush(tile);
        p.drawEllipse(QRectF(4, 4, 152, 152));
        glyph(p, QRectF(40, 40, 80, 80), Qt::white);
    });
}

// A power symbol: a ring open at the top with a bar through the gap.
void Power(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, r.width() * 0.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(r.adjusted(r.width() * 0.12, r.height() * 0.16, -r.width() * 0.12, -r.height() * 0.08), 125 * 16,
              290 * 16);
    p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.05), QPointF(r.center().x(), r.center().y()));
}

// A pencil lying from bottom left to top right.
void Pencil(QPainter& p, const QRectF& r, const QColor& c)
{
    const auto at = [&r](qreal x, qreal y) { return QPointF(r.left() + x * r.width(), r.top() + y * r.height()); };
    QPainterPath body;
    body.moveTo(at(0.15, 0.85));
    body.lineTo(at(0.2, 0.62));
    body.lineTo(at(0.68, 0.14));
    body.lineTo(at(0.86, 0.32));
    body.lineTo(at(0.38, 0.8));
    body.closeSubpath();
    p.fillPath(body, c);
}

// A bus button of the subtitle page, 72 x 30: the bus's name on its colour and the action's sign.
QImage BusButton(const QString& bus, const QColor& colour, const Glyph& sign)
{
    return Paint(QSize(72, 30), [&](QPainter& p) {
        QPainterPath face;
        face.addRoundedRect(QRectF(0.5, 0.5, 71, 29), 4, 4);
        p.fillPath(face, colour);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(6, 0, 40, 30), Qt::AlignVCenter | Qt::AlignLeft, bus);
        sign(p, QRectF(48, 7, 16, 16), Qt::white);
    });
}

// The start page, the new-project dialog's drop-down arrow and the subtitle page's buttons.
void StartAndSubtitleIcons(AssetWriter& out)
{
    const QColor tile(0x4d, 0x4d, 0x4d);
    out.Png(QStringLiteral("images/open_click.png"), StartButton(Folder, tile));
    out.Png(QStringLiteral("images/new_click.png"), StartButton(Plus, tile));
    out.Png(QStringLiteral("images/shutdown_click.png"), StartButton(Power, QColor(0xa0, 0x30, 0x30)));
    out.Png(QStringLiteral("images/drop_down.png"), Draw(QSize(12, 10), 10, ArrowDown, QColor(0x43, 0x43, 0x43)));

    const QString folder = QStringLiteral("ZVCorvanta/Resources/");
    out.Png(folder + "studio110.png", Draw(QSize(20, 18), 16, Folder, kNormal));
    out.Png(folder + "studio118.png", Draw(QSize(20, 18), 16, Pencil, kNormal));
    out.Png(folder + "studio17103.png", Draw(QSize(20, 18), 16, Minus, kNormal));
    const QColor programme(0xc8, 0x32, 0x32);
    const QColor preview(0x2e, 0x8b, 0x3e);
    out.Png(folder + "PVM_PGM/studio475.png", BusButton(QStringLiteral("PGM"), programme, Play));
    out.Png(folder + "PVM_PGM/studio477.png", BusButton(QStringLiteral("PGM"), programme, Cross));
    out.Png(folder + "PVM_PGM/studio4701.png", BusButton(QStringLiteral("PVW"), preview, Play));
    out.Png(folder + "PVM_PGM/studio473.png", BusButton(QStringLiteral("PVW"), preview, Cross));
    // Pressed and checked: the same buttons, darker.
    out.Png(folder + "PVM_PGM/studio485.png", BusButton(QStringLiteral("PGM"), programme.darker(170), Play));
    out.Png(folder + "PVM_PGM/studio487.png", BusButton(QStringLiteral("PGM"), programme.darker(170), Cross));
    out.Png(folder + "PVM_PGM/studio480.png", BusButton(QStringLiteral("PVW"), preview.darker(170), Play));
    out.Png(folder + "PVM_PGM/studio482.png", BusButton(QStringLiteral("PVW"), preview.darker(170), Cross));
    // Backgrounds of the CG page thumbnails: off air, on PGM, on PVW only.
    const auto thumbnailTile = [](const QColor& tint) {
        return Paint(QSize(160, 90), [&](QPainter& p) {
            QLinearGradient shade(0, 0, 0, 90);
            shade.setColorAt(0, tint.lighter(115));
            shade.setColorAt(1, tint);
            p.fillRect(QRect(0, 0, 160, 90), shade);
        });
    };
    out.Png(folder + "backgroud.png", thumbnailTile(QColor(0x2a, 0x2a, 0x2a)));
    out.Png(folder + "backgroud_pgm.png", thumbnailTile(QColor(0x3a, 0x24, 0x24)));
    out.Png(folder + "backgroud_pvw.png", thumbnailTile(QColor(0x26, 0x34, 0x22)));
}

// A chain link: two rounded links side by side, for "关联画中画到PIP通道".
void ChainLink(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, r.width() * 0.1));
    p.setBrush(Qt::NoBrush);
    const qreal h = r.height() * 0.36;
    p.drawRoundedRect(QRectF(r.left() + r.width() * 0.05, r.center().y() - h / 2, r.width() * 0.5, h), h / 2, h / 2);
    p.drawRoundedRect(QRectF(r.left() + r.width() * 0.45, r.center().y() - h / 2, r.width() * 0.5, h), h / 2, h / 2);
}

// Two arrows passing each other, for "A/B画面切换".
void Swap(QPainter& p, const QRectF& r, const QColor& c)
{
    ArrowRight(p, QRectF(r.left() + r.width() * 0.5, r.top(), r.width() * 0.5, r.height() * 0.5), c);
    ArrowLeft(p, QRectF(r.left(), r.top() + r.height() * 0.5, r.width() * 0.5, r.height() * 0.5), c);
    p.fillRect(QRectF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.2, r.width() * 0.45, r.height() * 0.1), c);
    p.fillRect(QRectF(r.left() + r.width() * 0.45, r.top() + r.height() * 0.7, r.width() * 0.45, r.height() * 0.1), c);
}

// The picture-in-picture panel's tool buttons (normal and hover), the small set-up button of the
// layout thumbnails, the size lock of the picture editor and its "全部重置" button.
void PipEditorIcons(AssetWriter& out)
{
    const QString folder = QStringLiteral("ZVCorvanta/Resources/pip/");
    const struct {
        const char* name;
        Glyph glyph;
    } tools[] = {{"add", Plus}, {"subtract", Minus}, {"clear", Cross}, {"setup", Gear}, {"ab", Swap},
                 {"relate", ChainLink}};
    for (const auto& tool : tools) {
        out.Png(folder + tool.name + "_normal.png", Draw(QSize(20, 20), 14, tool.glyph, kNormal));
        out.Png(folder + tool.name + "_hover.png", Draw(QSize(20, 20), 14, tool.glyph, kPressed));
    }
    out.Png(folder + "thumbnail_setup.png", Draw(QSize(18, 18), 14, Gear, kHover));
    out.Png(folder + "thumbnail_setup_hover.png", Draw(QSize(18, 18), 14, Gear, kPressed));
    out.Png(folder + "lock_on.png", Draw(QSize(24, 24), 18, Padlock, kPressed));
    out.Png(folder + "lock_off.png", Draw(QSize(24, 24), 18, Padlock, kNormal));
    out.Png(QStringLiteral("playlist/Resources/playlist/resetAll.png"), Draw(QSize(16, 16), 14, Refresh, kNormal));
}

// The guest-link panel's pictures: the volume slider grooves (a dark bar down the middle), the
// level scale beside the meters, the mute bar on a light tile and the slider switch's knob.
void GuestPanelImages(AssetWriter& out)
{
    const QString folder = QStringLiteral("ZVCorvanta/Resources/");
    const QColor bar(0x1e, 0x1e, 0x1e);
    const auto groove = [&](QSize size) {
        return Paint(size, [&, size](QPainter& p) {
            p.fillRect(QRectF(size.width() / 2.0 - 2, 4, 4, size.height() - 8), bar);
        });
    };
    out.Png(folder + "tune1.png", groove(QSize(20, 216)));
    out.Png(folder + "studio128.png", groove(QSize(44, 216)));
    out.Png(folder + "studio13503.png", Paint(QSize(19, 200), [](QPainter& p) {
        p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 1));
        p.drawLine(QPointF(2.5, 2), QPointF(2.5, 198));
        for (int i = 0; i <= 16; ++i) {
            const qreal y = 2.5 + i * (195.0 / 16);
            p.drawLine(QPointF(2.5, y), QPointF(i % 4 == 0 ? 14 : 9, y));
        }
    }));
    out.Png(folder + "studio176.png", Paint(QSize(32, 32), [](QPainter& p) {
        p.setPen(QPen(QColor(0xb4, 0xb4, 0xb4), 1));
        p.setBrush(QColor(0xdc, 0xdc, 0xdc));
        p.drawRoundedRect(QRectF(1.5, 8.5, 29, 15), 2, 2);
        p.fillRect(QRectF(4, 15, 24, 2), QColor(0xe8, 0x5a, 0x3c));
    }));
    out.Png(folder + "studio325.png", Paint(QSize(22, 22), [](QPainter& p) {
        p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1));
        p.setBrush(QColor(0xc8, 0xc8, 0xc8));
        p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
    }));
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zv_make_assets <resources folder>\n");
        return 2;
    }
    AssetWriter out(args[1]);
    NavigationIcons(out);
    BusIcons(out);
    SingleIcons(out);
    StripIcons(out);
    EffectIcons(out);
    MultiviewIcons(out);
    StartAndSubtitleIcons(out);
    PipEditorIcons(out);
    GuestPanelImages(out);
    if (out.Failed() || !out.WriteResourceFile(QStringLiteral("ZVCorvanta.qrc"))) {
        std::fprintf(stderr, "zv_make_assets: failed\n");
        return 1;
    }
    std::printf("zv_make_assets: %d images in %s\n", out.Count(), qPrintable(args[1]));
    return 0;
}
