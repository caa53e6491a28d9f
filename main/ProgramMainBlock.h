#pragma once

namespace qm {

/// The program's entry routine: applies the single-instance rules, creates the start-up windows
/// in order and runs the event loop until the main window closes. Returns the exit code.
int ProgramMainBlock(int argc, char** argv);

} // namespace qm
