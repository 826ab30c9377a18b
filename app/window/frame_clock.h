#pragma once
// Fixed engine frames in real time: the window adds the real time that passed since the last
// drawn frame, and the clock says how many fixed steps are due. A machine that falls behind
// (a stall, a window being dragged) runs at most maxSteps per drawn frame and lets the rest of
// the backlog go, so the game slows down instead of racing to catch up.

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

}  // namespace app::window
