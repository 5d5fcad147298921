#pragma once
// ZvCGSplash: the loading splash the CG settings store runs. The window library
// implements it and makes it through the registered ZvCGViewFactory.
//
// GUI thread only.
#include <QtGlobal>

class ZvCGSplash {
public:
    virtual ~ZvCGSplash() = default;

    // Starts the progress run and shows the splash.
    virtual void Start() = 0;
    // Keeps the application responsive until `ms` (-1: the minimum display time)
    // have passed since Start; returns the elapsed milliseconds.
    virtual qint64 WaitMinimumTime(int ms) = 0;
    // Ends the run, shows completion and closes the splash.
    virtual void Finish() = 0;
};
