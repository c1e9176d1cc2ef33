#pragma once

// The job progress shown on the desktop's task bar button. Only Windows has one; there
// the window creates a platform object at its first show. Everywhere else the window
// holds none (a null pointer), exactly as on a Windows version without the feature, so
// the job code calls these through a null check and nothing happens.
class TaskbarProgress
{
public:
    virtual ~TaskbarProgress() = default;

    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setPaused(bool paused) = 0;
};
