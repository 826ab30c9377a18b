#pragma once
// Fixed engine frames in real time: the window adds the real time that passed since the last
// drawn frame, and the clock says how many fixed steps are due. A machine that falls behind
// (a stall, a window being dragged) runs at most maxSteps per drawn frame and lets the rest of
// the backlog go, so the game slows down instead of racing to catch up.
//
// The pacer keeps the window's presents on a steady beat of the display's refresh: each pass
// is due one period after the last one was due (not after it happened), so a late wake-up is
// made up by the next pass instead of adding up, and the wait runs to the due time itself, not
// to a whole millisecond short of it.

namespace app::window {

class FrameClock {
  public:
    FrameClock(double step, int maxSteps) : step_(step), maxSteps_(maxSteps) {}

    // Real seconds since the last call (negative counts as none); returns the steps to run now.
    int Advance(double realSeconds);
    double step() const { return step_; }
    // Real time owed that is less than a step.
    double backlog() const { return backlog_; }

  private:
    double step_;
    int maxSteps_;
    double backlog_ = 0.0;
};

class FramePacer {
  public:
    // Sleeps until the next pass is due, `period` seconds of the steady clock after the last
    // one was due; the first call only starts the beat. True when it slept.
    bool Wait(double period);

    // When the pass after one due at `lastDue` is due, seen at `now` (seconds): a period on,
    // or `now` itself to start (no last pass, no period) or after falling more than a period
    // behind, so a stall is not followed by a rush of frames.
    static double NextDue(double lastDue, double now, double period);

  private:
    double due_ = 0.0;
};

}  // namespace app::window
