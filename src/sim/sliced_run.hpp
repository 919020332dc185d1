// A run of any length in slices, so that its caller (the page, between two slices) can show
// its progress or stop it: its first steps keep their history as a run() does, the rest go
// at full speed without it, and once the run ends the history holds its last steps all the
// same, replayed from a checkpoint. Reads and writes the machine it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sim/simulator.hpp"

namespace z7::sim {

class SlicedRun {
 public:
  // A run of at most `max_steps` on `m` as it stands, keeping the last `history` steps (with
  // 0, none: the machine is then left without history).
  SlicedRun(Machine& m, std::uint64_t max_steps, std::size_t history);

  // Up to `steps` more steps: Stop::None while the run has steps left and did not stop, else
  // its stop (Stop::StepLimit once it did `max_steps`). The machine's history is not to be
  // read until finish().
  Stop slice(std::uint64_t steps);
  // Ends the run where it stands (at its stop, or where its caller stops it): the machine's
  // history then holds its last `history` steps, or every step since the run began.
  void finish();

  std::uint64_t done() const { return done_; }

 private:
  static constexpr std::uint64_t kPiecesPerSlice = 8;

  // `n` steps or fewer (a stop): Stop::None when they were all done and the run goes on.
  Stop run_part(std::uint64_t n);

  Machine& m_;
  std::uint64_t left_;
  std::size_t history_;
  std::uint64_t done_ = 0;
  bool fast_ = false;  // past the steps kept with their history: checkpoints are kept
  // The run's start, and two checkpoints of its fast part at least `history_` steps apart,
  // the later one not after the machine, so that one of them is `history_` steps before
  // wherever it stops.
  Checkpoint start_;
  std::optional<Checkpoint> older_;
  std::optional<Checkpoint> newer_;
};

}  // namespace z7::sim
