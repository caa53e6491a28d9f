#pragma once

// The program's printer with its settings kept in the program settings file.

class QPrinter;

namespace qm {

/// The one printer (kit::Printing), its choice of printer, paper, orientation and margins kept in
/// the program settings file. Every print command, the preview and the printer setup use it.
QPrinter& ProgramPrinter();

} // namespace qm
