#pragma once

// The sweep of the fault build's calls (ToolTest::sweep_faults): where its runs leave their
// files, and what it runs over.

#include <string>
#include <utility>
#include <vector>

namespace vornak_test {

struct Outcome;

/// Files of a place: name and contents, in the order they are written.
using Contents = std::vector<std::pair<std::string, std::string>>;

/// Where the runs of a fault sweep leave their files: the case's folder, or a disk image.
class Place {
 public:
  virtual ~Place() = default;
  /// Empties the place and writes `files` into it, in this order.
  virtual void fill(const Contents& files) = 0;
  /// The contents of `name`, or "(missing)".
  virtual std::string contents(const std::string& name) = 0;
  /// Every name in the place.
  virtual std::vector<std::string> names() = 0;
  /// Expects the place sound after a run: its file system checked, where it has one of its own.
  virtual void expect_sound() {}
  /// What a run's environment needs to work in the place.
  virtual std::vector<std::string> env() { return {}; }
};

/// One sweep of the fault build's calls: where it runs, and over what.
struct Sweep {
  Place* place = nullptr;             ///< where the runs work; the case's folder when null
  bool old_files = true;              ///< four old outputs before each run, or none
  std::vector<std::string> env = {};  ///< added to every run's environment, such as VORNAK_LACKS
  unsigned calls_at_most = 2000;      ///< the case fails when the seam has not run out of calls by then
  std::vector<std::string> options = {};  ///< given before the list, such as -C
  bool from_input = false;            ///< the list given as "-", standard input, rather than by its name
};

/// The name of the call that the test build's seam failed in this run ("open", "rename", ...), or "" when the run made fewer calls than VORNAK_FAIL_CALL named.
std::string faulted_call(const Outcome& outcome);

}  // namespace vornak_test
