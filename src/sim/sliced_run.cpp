// A long run in slices: the first steps recorded as run() records them, the rest without
// history, a checkpoint kept now and then; at the end the last steps are run again from a
// checkpoint with the history on, so that undo() takes them back. Reads and writes the
// machine.
#include "sim/sliced_run.hpp"

#include <algorithm>

namespace z7::sim {

namespace {

// Runs `m` on to step `target` (a run of this machine got there before), past any
// breakpoint that stops it on the way; false when it stops otherwise before it.
bool run_to(Machine& m, std::uint64_t target) {
  while (m.steps() < target) {
    const Stop s = m.run(target - m.steps());
    if (s != Stop::StepLimit && s != Stop::Breakpoint) return m.steps() == target;
  }
  return true;
}

bool same_place(const Machine& m, const Checkpoint& c) {
  return m.steps() == c.steps && m.pc() == c.pc && m.sp() == c.sp && m.registers() == c.registers &&
         m.outputs().size() == c.outputs;
}

}  // namespace

SlicedRun::SlicedRun(Machine& m, std::uint64_t max_steps, std::size_t history)
    : m_(m), left_(max_steps), history_(history), start_(m.checkpoint()) {}

Stop SlicedRun::slice(std::uint64_t steps) {
  if (left_ == 0) return Stop::StepLimit;
  std::uint64_t n = std::min(steps, left_);
  if (!fast_ && done_ < history_) return run_part(std::min<std::uint64_t>(n, history_ - done_));
  if (!fast_) {
    fast_ = true;
    m_.set_history(0);
    newer_ = m_.checkpoint();
  }
  // The fast part in pieces of an eighth of the slice (at least the history's length), a
  // checkpoint before each: the replay at the end runs at most one piece and the history
  // again, whatever the slices' size.
  const std::uint64_t piece = std::max<std::uint64_t>(history_, n / kPiecesPerSlice);
  while (n > 0) {
    if (m_.steps() - newer_->steps >= history_) {
      older_ = std::move(newer_);
      newer_ = m_.checkpoint();
    }
    const std::uint64_t part = std::min(piece, n);
    const Stop s = run_part(part);
    if (s != Stop::None) return s;
    n -= part;
  }
  return Stop::None;
}

Stop SlicedRun::run_part(std::uint64_t n) {
  const std::uint64_t before = m_.steps();
  const Stop s = m_.run(n, done_ > 0);
  const std::uint64_t ran = m_.steps() - before;
  done_ += ran;
  left_ -= std::min(left_, ran);
  if (s != Stop::StepLimit) return s;
  return left_ == 0 ? Stop::StepLimit : Stop::None;
}

void SlicedRun::finish() {
  if (!fast_ || history_ == 0) return;  // every step it keeps is in the machine's own history
  const Checkpoint end = m_.checkpoint();
  const std::uint64_t target = end.steps - std::min<std::uint64_t>(end.steps, history_);
  const Checkpoint* from = &start_;
  if (newer_ && newer_->steps <= target) {
    from = &*newer_;
  } else if (older_ && older_->steps <= target) {
    from = &*older_;
  }
  m_.restore(*from);
  m_.set_history(0);
  bool same = run_to(m_, target);
  m_.set_history(history_);
  same = same && run_to(m_, end.steps) && same_place(m_, end);
  // The same steps give the same machine; if they did not, it stands where the run ended,
  // without history, rather than anywhere else.
  m_.restore(end, same);
}

}  // namespace z7::sim
