#pragma once
// Animated icons of the transition effects: a 60 x 60 picture A (slate with a white square)
// turning into a picture B (orange with a white circle) the way the effect does it.
//
// Frames start half-way through the transition, so the still first frame that a button shows
// already tells the effects apart, then run to the end and round again.
#include <QImage>
#include <QString>
#include <QVector>

namespace TransitionFrames {

constexpr int kSide = 60;
constexpr int kFrameCount = 12;

// Effect names as the effect folders call them, for example "erase/right" or
// "dissolve/switch_input_outpu". An unknown name gives no frames.
QVector<QImage> Frames(const QString& effect);

// The still corner icon of a picture-in-picture preset: "left_down", "right_down", "left_up",
// "right_up".
QImage PipCorner(const QString& corner);

QImage PictureA();
QImage PictureB();

} // namespace TransitionFrames
